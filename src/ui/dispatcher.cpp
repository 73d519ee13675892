#include "ui/dispatcher.h"

#include "core/config.h"
#include "core/handoffs.h"
#include "core/numbers.h"
#include "core/screen_areas.h"
#include "files/backup.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "link/transmit.h"
#include "map/grid_show.h"
#include "map/select_menu.h"
#include "map/show.h"
#include "messages/messages.h"
#include "stations/tables.h"
#include "ui/quit.h"

namespace kova {

namespace {

constexpr char ctrl(char letter) { return char(letter - '@'); }
// The scan code as the upper-case conversion leaves it.
constexpr unsigned char upper_scan(unsigned char s) { return s >= 'a' && s <= 'z' ? s - 32 : s; }

void flip_with_refresh(App& app, double& sw) {
    sw = flip(sw);
    app.core.panel_refresh = kTrue;
}

// ---- commands of the single-key table

void cmd_control_panel(App& app) { control_panel(app); }
void cmd_cw(App& app) { flip_with_refresh(app, app.settings.cw); }
void cmd_log(App& app) { flip_with_refresh(app, app.settings.log); }
void cmd_hf(App& app) { flip_with_refresh(app, app.settings.hf); }
void cmd_bcns(App& app) { flip_with_refresh(app, app.settings.bcns); }
void cmd_xmt(App& app) {
    flip_with_refresh(app, app.settings.xmt);
    if (call_unset(app.settings)) no_call_notice(app);
}
void cmd_query(App& app) { app.settings.query_repeats = 2; }

void cmd_uplink(App& app) {
    if (app.settings.tnc_kind != "TNC") return;
    app.settings.up = flip(app.settings.up);
    control_panel(app);
}

void cmd_netcon(App& app) {
    app.core.netcon = flip(app.core.netcon);
    if (!truth(app.core.netcon)) write_at(app, 24, 1, std::string(79, ' '));
}

// ---- map-view keys: the cursor moves by so many pixels of latitude
constexpr double kSmallStep = 5, kLargeStep = 20;

void cmd_space(App& app) { space_bar(app); }
void cmd_previous_map(App& app) { show_previous_map(app); }
void cmd_default_view(App& app) { show_default_view(app); }
void cmd_grid(App& app) { show_grid(app); }
void cmd_range_rings(App& app) { range_rings(app); }
void cmd_east(App& app) { move_cursor(app, 0, -kLargeStep); }
void cmd_west(App& app) { move_cursor(app, 0, kLargeStep); }
void cmd_north(App& app) { move_cursor(app, kLargeStep, 0); }
void cmd_south(App& app) { move_cursor(app, -kLargeStep, 0); }

// ---- commands of the extended-key table

void cmd_right(App& app) { move_cursor(app, 0, -kSmallStep); }
void cmd_left(App& app) { move_cursor(app, 0, kSmallStep); }

// Up (-1) and Down (+1): the list pointer, else the on-screen help, else
// the cursor.
void up_down(App& app, int direction) {
    const std::string& m = app.core.display_mode;
    if (m == "LATEST" || m == "POSITS") {
        move_list_pointer(app, direction);
    } else if (app.core.help_position != 0) {
        page_screen_help(app, direction);
    } else {
        move_cursor(app, -kSmallStep * direction, 0);
    }
}
void cmd_up(App& app) { up_down(app, -1); }
void cmd_down(App& app) { up_down(app, 1); }
void cmd_startup_view(App& app) { return_to_startup_view(app); }
void cmd_borders(App& app) { toggle_borders(app); }
void cmd_smaller_borders(App& app) { smaller_borders(app); }
void cmd_larger_borders(App& app) { larger_borders(app); }

void cmd_config(App& app) { configuration_key(app); }
void cmd_periods(App& app) { ask_periods(app); }
void cmd_beeps(App& app) { beeps_switch(app); }

// ---- file commands
// After a load the LATEST list is shown at its last page, with what the
// load has to report on row 25.
void show_loaded(App& app, const LoadResult& r) {
    if (!r.loaded) return;
    show_list(app, 'L');
    if (!r.notice.empty()) write_at(app, 25, 1, r.notice);
}
void cmd_save(App& app) { save_backup(app); }
void cmd_load(App& app) { show_loaded(app, load_backup(app, LoadMode::Replace)); }
void cmd_append(App& app) { show_loaded(app, load_backup(app, LoadMode::Append)); }
void cmd_reload_default(App& app) {
    app.core.current_file = std::string(kDefaultBackupName);
    show_loaded(app, reload_default(app));
}

void cmd_zero_memory(App& app) {
    zero_memory(app);
    show_list(app, 'L');
}

struct SingleKey {
    char key;
    KeyHandler run;
};
struct ExtendedKey {
    unsigned char scan;
    KeyHandler run;
};

// Every command of an ordinary or control key. The first matching row is
// taken; keys not listed do nothing beyond the common end.
const SingleKey kSingleKeys[] = {
    {'B', show_beacon_text},
    {'C', cmd_control_panel},
    {'E', erase_message},
    {'G', cmd_grid},
    {'J', symbol_filter},
    {'K', kill_received},
    {'M', message_key},
    {'N', tnc_notes},
    {'Q', quit_screen},
    {'#', mark_filter},
    {'R', read_mail},
    {'S', compose_message},
    {'T', transmit_now},
    {'X', df_lines_switch},
    {' ', cmd_space},
    {'7', cmd_previous_map},
    {'6', cmd_east},
    {'4', cmd_west},
    {'8', cmd_north},
    {'2', cmd_south},
    {'1', cmd_default_view},
    {ctrl('A'), cmd_append},
    {ctrl('C'), cmd_cw},
    {ctrl('D'), dead_reckoning_switch},
    {ctrl('G'), cmd_log},
    {ctrl('H'), cmd_hf},
    {ctrl('I'), initialize_tnc_command},
    {ctrl('L'), cmd_load},
    {ctrl('N'), cmd_netcon},
    {ctrl('O'), cmd_bcns},
    {ctrl('P'), ping},
    {ctrl('Q'), cmd_query},
    {ctrl('R'), cmd_range_rings},
    {ctrl('S'), cmd_save},
    {ctrl('T'), talk_command},
    {ctrl('U'), cmd_uplink},
    {ctrl('V'), change_path},
    {ctrl('W'), weather_query},
    {ctrl('X'), cmd_xmt},
};

// Every command of an extended key, by scan code.
const ExtendedKey kExtendedKeys[] = {
    {46, cmd_config},        // Alt-C
    {48, new_beacon_text},   // Alt-B
    {31, cmd_periods},       // Alt-S
    {33, select_menu},       // Alt-F
    {44, cmd_zero_memory},   // Alt-Z
    {47, raw_packet_view},   // Alt-V
    {87, cmd_beeps},         // Shift-F4
    {key::kRight, cmd_right},
    {key::kLeft, cmd_left},
    {key::kUp, cmd_up},
    {key::kDown, cmd_down},
    {key::kEnd, cmd_startup_view},
    {50, cmd_borders},       // Alt-M
    {38, cmd_reload_default},  // Alt-L
    {key::kF3, cmd_smaller_borders},
    {key::kF4, cmd_larger_borders},
};

void common_end(App& app) {
    CoreState& c = app.core;
    c.last_key_time = app.plat.clock().seconds();
    if (truth(c.netcon)) {
        write_at(app, 24, 1, "***  CAUTION !  NETCON is enabled!  You control ALL POSITS!  (^N to cancel)  ***");
        frame_rows(app, 24, 24, 12);
    }
    if (c.display_mode != "MAP") {
        c.hooked_flag = kFalse;
        c.show_all = kTrue;
    }
    if (truth(c.panel_refresh)) control_panel(app);
    if (c.key != key::extended(key::kF1) && c.key != key::extended(key::kUp) &&
        c.key != key::extended(key::kDown))
        c.help_position = 0;
}

}  // namespace

std::string upper_key(std::string_view key) {
    std::string k(key);
    for (char& ch : k)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    return k;
}

KeyHandler single_key_handler(char key) {
    for (const SingleKey& k : kSingleKeys)
        if (k.key == key) return k.run;
    return nullptr;
}

KeyHandler extended_key_handler(unsigned char scan) {
    for (const ExtendedKey& k : kExtendedKeys)
        if (k.scan == scan) return k.run;
    return nullptr;
}

bool paging_key(App& app, unsigned char scan) {
    CoreState& c = app.core;
    switch (scan) {
    case key::kPgUp: c.map_factor = 2; c.list_step = -c.rows_per_page; break;
    case key::kPgDn: c.map_factor = 0.5; c.list_step = c.rows_per_page; break;
    case key::kCtrlPgUp: c.map_factor = 8; break;
    // Ctrl-PgDn reaches here only through the upper-case conversion, and
    // with it the key whose scan code that conversion gives (Shift-F3).
    case upper_scan(key::kCtrlPgDn): c.map_factor = 0.125; break;
    case key::kHome: c.map_factor = 1; break;
    default: return false;
    }
    const std::string& m = c.display_mode;
    if (m == "LATEST" || m == "DIGIS" || m == "WHEN") {
        c.first_latest += c.list_step;
        c.last_command = m == "LATEST" ? "L" : m == "DIGIS" ? "D" : "W";
        show_list(app, c.last_command[0]);
    } else if (m == "POSITS") {
        c.first_posits += c.list_step;
        c.last_command = "P";
        show_list(app, 'P');
    } else {
        app.settings.map_range *= c.map_factor;
        zoom_map(app);
    }
    return true;
}

void zero_memory(App& app) {
    clear_all(app.tables);
    app.core.last_command = "L";
}

bool dispatch_key(App& app) {
    CoreState& c = app.core;
    std::string k = app.plat.read_key();
    if (cursor_readout_pending(app) && app.plat.clock().seconds() - c.last_key_time > 0.1) cursor_readout(app);
    if (k.empty()) return false;

    c.view = kFalse;
    if (k == "\r") enter_key(app);
    c.key = upper_key(k);
    c.last_command = c.key;
    c.crash.input = c.key;
    c.scan = c.key.size() > 1 ? c.key[1] : 0;

    if (c.key.size() == 1) {
        if (KeyHandler run = single_key_handler(c.key[0])) run(app);
    } else if (c.key.size() == 2) {
        if (paging_key(app, (unsigned char)c.scan)) c.scan = 0;
        if (c.scan != 0) {
            if (KeyHandler run = extended_key_handler((unsigned char)c.scan)) run(app);
        }
    }
    common_end(app);
    return true;
}

}  // namespace kova
