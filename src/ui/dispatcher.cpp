/*
 * Turns one key press or mouse event at a time into a command and finishes with the same closing
 * steps for each. dispatch_key tries the mouse first, then the keyboard; it converts a key to
 * upper case, records it in app.dispatch and looks it up by length: one character in the
 * single-key table, two in the paging table and then the extended-key table. The small cmd_
 * functions give commands the plain KeyHandler form and mostly change a switch in app or open a
 * list; mouse events reuse the hook, unhook, list and paging functions behind the keys. common_end
 * then works from the state the command left, above all the screen mode and panel_refresh. The
 * same tables supply the printed key list, so a new row there binds a key and documents it.
 */
#include "ui/dispatcher.h"

#include <algorithm>

#include "ui/config_dialogs.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "ui/backup_dialogs.h"
#include "instruments/df.h"
#include "instruments/weather.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "link/transmit.h"
#include "map/instrument_show.h"
#include "map/grid_show.h"
#include "map/plot.h"
#include "map/select_menu.h"
#include "ui/map_keys.h"
#include "map/show.h"
#include "messages/messages.h"
#include "stations/tables.h"
#include "ui/quit.h"
#include "map/cursor.h"
#include "instruments/coords.h"
#include "map/projection.h"
#include "ui/entry.h"
#include "ui/help.h"
#include "ui/instrument_keys.h"
#include "ui/link_keys.h"
#include "ui/message_keys.h"
#include "ui/message_window.h"
#include "ui/notices.h"
#include "ui/lists.h"
#include "ui/replay.h"
#include "link/link_state.h"
#include "map/map_state.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

// Takes an upper-case letter: '@' is 64, so ctrl('A') is 1 and ctrl('X') is 88 - 64 = 24.
// single_key_name turns the code back into its letter.
constexpr char ctrl(char letter) { return char(letter - '@'); }
// The scan code as the upper-case conversion leaves it.
constexpr unsigned char upper_scan(unsigned char s) { return s >= 'a' && s <= 'z' ? s - 32 : s; }

// Draws nothing itself. common_end sees panel_refresh after the command and redraws the control
// panel once, with the new value of the switch.
void flip_with_refresh(App& app, bool& sw) {
    sw = !sw;
    app.screen.panel_refresh = true;
}

// ---- commands of the single-key table

void cmd_control_panel(App& app) { control_panel(app); }
// Single-port mode: the TNC passes the GPS's sentences on; no key turns it off.
void cmd_spm(App& app) {
    app.settings.spm = true;
    app.screen.panel_refresh = true;
}
void cmd_cw(App& app) { flip_with_refresh(app, app.settings.cw); }
void cmd_log(App& app) { flip_with_refresh(app, app.settings.log); }
void cmd_hf(App& app) { flip_with_refresh(app, app.settings.hf); }
void cmd_bcns(App& app) { flip_with_refresh(app, app.settings.bcns); }
void cmd_xmt(App& app) {
    flip_with_refresh(app, app.settings.xmt);
    // Called after the flip, so the notice code finds the switch at its new value, whichever way
    // it went.
    no_call_notice(app);
}
// Sets the number of queries still to go out; nothing is sent from here.
void cmd_query(App& app) { app.settings.query_repeats = 2; }

// Without a TNC the key changes nothing. The panel is drawn at once here, not through
// panel_refresh.
void cmd_uplink(App& app) {
    if (app.settings.tnc_kind != "TNC") return;
    app.settings.up = !app.settings.up;
    control_panel(app);
}

void cmd_netcon(App& app) {
    app.link.netcon = !app.link.netcon;
    // Switching on draws nothing here, because common_end writes the caution after each event
    // while netcon is set. Switching off has to blank the row itself, since common_end then leaves
    // it alone.
    if (!app.link.netcon) write_at(app, kPanelRow, 1, std::string(79, ' '));
}

// ---- map-view keys: the cursor moves by so many pixels of latitude
constexpr double kSmallStep = 5, kLargeStep = 20;

void cmd_space(App& app) { space_bar(app); }
void cmd_previous_map(App& app) { show_previous_map(app); }
void cmd_default_view(App& app) { show_default_view(app); }
void cmd_grid(App& app) { show_grid(app); }
void cmd_range_rings(App& app) { range_rings(app); }
// The second argument of move_cursor counts positive to the west, so east is the negative step.
// The first counts positive to the north.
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
    DisplayMode m = app.screen.mode;
    if (m == DisplayMode::Latest || m == DisplayMode::Posits) {
        move_list_pointer(app, direction);
    } else if (app.screen.help_position != 0) {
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
    // A load that did not take place leaves the present screen as it is, without the switch to the
    // LATEST list.
    if (!r.loaded) return;
    after_load_screen_state(app);
    show_list(app, 'L');
    // Written after the list, so that drawing the list cannot cover it.
    if (!r.notice.empty()) write_at(app, kMessageRow, 1, r.notice);
}
void cmd_save(App& app) { save_backup(app); }
void cmd_load(App& app) { show_loaded(app, load_backup(app, LoadMode::Replace)); }
void cmd_append(App& app) { show_loaded(app, load_backup(app, LoadMode::Append)); }
void cmd_reload_default(App& app) {
    // Set before the attempt, so the name stands whether or not the load succeeds.
    app.trap.current_file = std::string(kDefaultBackupName);
    show_loaded(app, reload_default(app));
}

// ---- weather and DF
// Alt-E: the typed weather, shown, and the own station plotted with it.
void cmd_enter_weather(App& app) {
    enter_weather(app);
    show_weather(app, 0);
    show_own_station(app, app.screen.mode == DisplayMode::Map);
}
// Ctrl-B: the beam heading, then every station plotted again with its line.
void cmd_beam_heading(App& app) {
    enter_beam_heading(app);
    if (app.screen.mode == DisplayMode::Map) plot_all_entries(app);
}

// Shift-F1: the WIDE alias for this session, after the cautions.
constexpr const char* kWideLines[] = {
    " You may now set your ALIAS to WIDE for this session. As long as you never hit",
    " the CTRL-I (same as TAB key), your alias will remain as  WIDE  after you exit",
    " KOVA.   Your station symbol will be GREEN to show that you have a WIDE alias.",
    "",
    " This capability was added so that some  WELL SITUATED  stations that also run",
    " KOVA can serve as WIDE area digipeaters temporarily.  It should be noted that",
    " too many WIDE's can really screw up the NET!  So use this feature cautiously.",
    " Be sure your  KOVA NETWORK GURU's understand that you are setting to WIDE and",
    " that everyone agrees that it is best for the network.    This  is  important,",
    " since no one can easily tell that you are WIDE!",
    "",
    " Now that you understand these cautions,  and  you proceed to set your station",
    " as WIDE, then you should use the SHIFT-F1 key each time you startup KOVA  and",
    " probably just before you QUIT.  Don't forget, hi. Others now depend on you...",
    "",
};
constexpr double kWideWait = 0.05;

// Any answer but Y leaves the TNC and the own record untouched. The mode becomes Other, so
// common_end drops the hook and the map filters afterwards, and the user returns to the map with
// the space bar. The frame is light cyan while the question is open and yellow once it is settled.
void cmd_wide_alias(App& app) {
    Framebuffer& s = app.plat.screen();
    clear_screen(app, app.screen.text_bg);
    app.screen.mode = DisplayMode::Other;
    s.locate(1, 1);
    s.newline();
    s.newline();
    for (const char* l : kWideLines) s.print(l, true);
    int bottom = app.geo.row_top(22);
    s.box(0, 0, kRightEdge, bottom, kLightCyan);
    write_at(app, 18, 2, "PROCEED (Y/N) WITH SETTING THIS STATION TO ALIAS OF WIDE? (N)");
    if (key_wait(app) == "Y") {
        write_at(app, 18, 62, "Y");
        write_at(app, 20, 2, "YOU ARE NOW WIDE!  To change back from WIDE, please TALK to TNC using Ctrl-T");
        write_at(app, 21, 2, "and set MYA RELAY, or hit ctrl-I to re-initialize your TNC.");
        if (tnc_usable(app)) {
            // MYA is a command to the TNC itself, so the TNC must be listening for commands before
            // it is sent; conv then puts it back into converse mode, where text goes out as
            // packets. Keep the order, and the 0.05 second pause after each step, which gives the
            // TNC time to act.
            attention(app, true);
            delay(app, kWideWait);
            tnc_send(app, "MYA WIDE", true);
            delay(app, kWideWait);
            tnc_send(app, "conv", true);
            delay(app, kWideWait);
        }
        write_at(app, 1, 60, std::string(21, ' '));
        // A reference, so that the comment is changed in the table's own row and not in a copy.
        std::string& own = app.tables.posits.own_record();
        PositsRecord(own).set_plain_comment("WIDE area KOVA digi (manually set) ");
    }
    s.box(0, 0, kRightEdge, bottom, kYellow);
}

void cmd_zero_memory(App& app) {
    zero_memory(app);
    show_list(app, 'L');
}

// ---- the list screens
void cmd_all_list(App& app) {
    // Without a TNC the key does nothing and the present screen stays.
    if (app.settings.tnc_kind == "TNC") show_list(app, 'A');
}
void cmd_digis(App& app) {
    show_list(app, 'D');
    app.screen.panel_refresh = true;
}
void cmd_latest(App& app) { show_list(app, 'L'); }
void cmd_latest_full(App& app) { show_list(app, 'F'); }
void cmd_posits(App& app) { show_list(app, 'P'); }
void cmd_when(App& app) { show_list(app, 'W'); }
void cmd_order(App& app) {
    order_lists(app);
    // dispatch_key has put "O" in last_command. It is replaced before the list is drawn, so that
    // the command on record is the one of the list shown.
    app.screen.last_command = "L";
    show_list(app, 'L');
}
void cmd_kill_old(App& app) {
    kill_old_beacons(app);
    show_list(app, 'L');
}
void cmd_posit_filter(App& app) {
    app.settings.posit_filter = !app.settings.posit_filter;
    show_list(app, 'P');
}

// ---- the hooked station
void cmd_unhook(App& app) { unhook_key(app); }
void cmd_weather_step(App& app) { step_weather_station(app); }

// Ins: the entry of the last hook (row 0 while the own position is still
// to be placed) goes to the cursor through the entry dialogue.
void cmd_insert(App& app) {
    // While the own position is unset Ins works without a hook, which is how the station is placed
    // for the first time.
    bool first_run = app.settings.own_position_unset;
    if (!app.screen.hooked && !first_run) return;
    // move_entry_to_cursor uses the position text in app.coords whenever it has the full length,
    // so the readout is brought up to date first; an older text would put the entry where the
    // cursor used to be.
    show_position_readout(app);
    int k = app.tables.hooked;
    if (k < 0 && first_run) k = 0;
    // Row 0 is the own station and count() is the index of the last row, not one past it, so k
    // equal to count() is valid.
    if (k < 0 || k > app.tables.posits.count()) return;
    app.tables.current_posits = k;
    move_entry_to_cursor(app, k);
}

// Del: the hooked station goes (never the own one), then the map again.
// Mended: the current row, which reception moves to every station heard,
// went instead of the station the screen names as hooked.
void cmd_delete(App& app) {
    if (!app.screen.hooked) return;
    int k = app.tables.hooked;
    // The lower limit is 1, not 0 as in cmd_insert, and that is what protects the own station's
    // row.
    if (k < 1 || k > app.tables.posits.count()) return;
    delete_posits_entry(app, k);
    // The deleted entry may still be drawn, so the map is built again.
    choose_and_show(app);
}

// Enter: on the map the hook, on the LATEST and POSITS lists the commands
// of the row under the pointer.
void enter_command(App& app) {
    // The mode alone decides. In modes not named here Enter does nothing beyond the common end.
    switch (app.screen.mode) {
    case DisplayMode::Map: hook_at_cursor(app); break;
    case DisplayMode::Latest: latest_hooked_commands(app); break;
    case DisplayMode::Posits: posits_commands(app); break;
    default: break;
    }
}

// Each row also says what the key does, for the key list of --keys.
struct SingleKey {
    // Must be an upper-case letter, a sign, a digit or a control code. dispatch_key converts the
    // key before the search, so a row with a lower-case letter would not be reached.
    char key;
    KeyHandler run;
    // May stay null; key_bindings then lists the key with an empty text.
    const char* what = nullptr;
};
struct ExtendedKey {
    // The code as it stands after the upper-case conversion, which also changes scan codes 97 to
    // 122. A key in that range needs upper_scan here, as Ctrl-PgDn has in the paging table.
    unsigned char scan;
    KeyHandler run;
    const char* what = nullptr;
};
// The paging keys, tried before the extended-key table. A factor of 0
// leaves the map factor alone; steps are in pages and 0 leaves the step.
struct PagingKey {
    unsigned char scan;
    // Multiplies the map range, so values above 1 zoom out: a range of 64 becomes 128 with PgUp
    // and 8 with Ctrl-PgDn.
    double map_factor;
    // Multiplied by rows_per_page to give the step in rows; negative goes towards the start of the
    // list.
    int page_step;
    const char* what;
};

// Every command of an ordinary or control key. The first matching row is
// taken; keys not listed do nothing beyond the common end.
const SingleKey kSingleKeys[] = {
    {'A', cmd_all_list, "ALL list: every beacon as it came (only the hooked station's while one is)"},
    {'B', show_beacon_text, "the beacon text"},
    {'C', cmd_control_panel, "control panel: the switches and the digipeater path"},
    {'D', cmd_digis, "digipeaters used: the raw packet headers"},
    {'E', erase_message, "erase an outgoing message"},
    {'G', cmd_grid, "grid square of the cursor position"},
    {'H', help_page, "help pages (H again for the next page: 1, 2, 3, information)"},
    {'?', help_page, "help pages, as H"},
    {'I', information_page, "information page"},
    {'L', cmd_latest, "LATEST list: the latest beacon of each station"},
    {'F', cmd_latest_full, "LATEST list with full-length rows"},
    {'K', kill_received, "kill received messages"},
    {'M', message_key, "messages: the outgoing ones and when they go out again"},
    {'J', symbol_filter, "just one symbol type on the map (space bar shows all again)"},
    {'N', tnc_notes, "notes on TNCs that need other commands"},
    {'O', cmd_order, "order the LATEST and POSITS lists by time, latest last"},
    {'P', cmd_posits, "POSITS list: the positions; Enter on a row for its commands"},
    {'R', read_mail, "read mail (messages between other stations)"},
    {'S', compose_message, "send a message"},
    {'T', transmit_now_command, "transmit now: beacon, position, objects and messages"},
    {'U', cmd_unhook, "unhook the station (and stop the alarm)"},
    {'W', cmd_when, "when heard: beacons per hour over the last day"},
    {'Q', quit_screen, "quit: Q again saves the situation to BACKUP.BK and ends, another key resumes"},
    {'#', mark_filter, "only the marked stations on the map (space bar shows all again)"},
    {'X', df_lines_switch, "DF bearing lines (cross fix) on or off"},
    {'+', station_step_up, "show the next station (in list order)"},
    {'-', station_step_down, "show the previous station"},
    {' ', cmd_space, "the map again, from any other screen; ends the filters and the border overview"},
    {'7', cmd_previous_map, "the previous map in place of this one (Shift-Home)"},
    {'6', cmd_east, "cursor east, a large step (Shift-Right)"},
    {'4', cmd_west, "cursor west, a large step (Shift-Left)"},
    {'8', cmd_north, "cursor north, a large step (Shift-Up)"},
    {'2', cmd_south, "cursor south, a large step (Shift-Down)"},
    {'1', cmd_default_view, "the view of the first three lines of MAPLIST.map (Shift-End)"},
    {ctrl('A'), cmd_append, "append a backup file to the present situation"},
    {ctrl('B'), cmd_beam_heading, "beam heading: your DF bearing, its quality, and whether it lapses after 3 hours"},
    {ctrl('C'), cmd_cw, "Morse read-out of new beacons (CW) on or off"},
    {ctrl('D'), dead_reckoning_switch, "dead reckoning of moving stations on or off"},
    {ctrl('F'), fix_own_position, "fix the own position: type its latitude and longitude"},
    {ctrl('G'), cmd_log, "logging of beacons and positions to disk on or off"},
    {ctrl('H'), cmd_hf, "HF or VHF band (also Backspace)"},
    {ctrl('I'), initialize_tnc_command, "initialize the TNC again, then query the net twice (also Tab)"},
    {ctrl('L'), cmd_load, "load a backup file in place of the present situation"},
    {ctrl('N'), cmd_netcon, "NETCON: this station controls all POSITS entries (use with care)"},
    {ctrl('O'), cmd_bcns, "other packets: process all of them, not only the KOVA ones"},
    {ctrl('P'), ping_command, "ping the digipeater path"},
    {ctrl('Q'), cmd_query, "query the KOVA net (?KOVA?)"},
    {ctrl('R'), cmd_range_rings, "range rings around the map centre"},
    {ctrl('S'), cmd_save, "save the situation to a backup file named by the date and time (BKddhhmm.BK)"},
    {ctrl('T'), talk_command, "talk to the TNC or the instrument (packet processing stops)"},
    {ctrl('U'), cmd_uplink, "uplink of positions on or off"},
    {ctrl('V'), change_path, "show and change the digipeater (via) path"},
    {ctrl('W'), weather_query_command, "ask the weather stations for their reports (?WX?)"},
    {ctrl('X'), cmd_xmt, "transmitting on or off (XMT)"},
};

// Every command of an extended key, by scan code.
const ExtendedKey kExtendedKeys[] = {
    {key::alt_scan('C'), cmd_config, "save the configuration (the first-run answers) or delete it"},
    {key::alt_scan('B'), new_beacon_text, "change the beacon text"},
    {key::alt_scan('E'), cmd_enter_weather, "enter your weather by hand: wind, temperature, rain"},
    {key::alt_scan('S'), cmd_periods, "instrument refresh and posit transmit periods"},
    {key::alt_scan('F'), select_menu, "map features: calls, labels, headings, roads, water, borders"},
    {key::alt_scan('A'), add_at_cursor, "add a station or object at the cursor"},
    {key::alt_scan('D'), add_at_typed_position, "add a station or object at a typed latitude and longitude"},
    {key::kIns, cmd_insert, "move the hooked station to the cursor"},
    {key::kDel, cmd_delete, "delete the hooked station"},
    {key::alt_scan('K'), cmd_kill_old, "kill the beacons older than a day, then the LATEST list"},
    {key::alt_scan('P'), cmd_posit_filter, "position filter 80 or 10 yards, then the POSITS list"},
    {key::alt_scan('W'), cmd_weather_step, "step to the next weather station"},
    {key::alt_scan('Z'), cmd_zero_memory, "zero memory: empty the station lists"},
    {key::alt_scan('R'), replay_tracks, "replay tracks from the track memory or a track history file"},
    {key::alt_scan('V'), raw_packet_view, "view the raw packets (any key ends it)"},
    {key::shift_f(1), cmd_wide_alias, "alias WIDE for this session, after the cautions (Y to proceed)"},
    {key::shift_f(2), cmd_spm, "single-port mode (SPM) on: the GPS sentences come through the TNC"},
    {key::shift_f(4), cmd_beeps, "beeps off or on"},
    {key::kRight, cmd_right, "cursor east"},
    {key::kLeft, cmd_left, "cursor west"},
    {key::kUp, cmd_up, "cursor north; on a list the row pointer, with F1 the on-screen help"},
    {key::kDown, cmd_down, "cursor south; on a list the row pointer, with F1 the on-screen help"},
    {key::kEnd, cmd_startup_view, "the map as start-up showed it"},
    {key::alt_scan('M'), cmd_borders, "borders of all listed maps on or off (space bar cancels)"},
    {key::alt_scan('L'), cmd_reload_default, "append BACKUP.BK, the situation saved at the last quit"},
    {key::kF1, open_screen_help, "on-screen help in the map's corner (Up and Down page it)"},
    {key::kF3, cmd_smaller_borders, "border overview: smaller maps too"},
    {key::kF4, cmd_larger_borders, "border overview: larger maps only"},
};

// The conversion takes 32 off a code from 97 to 122, for example 118 becomes 86. Computing the
// value here keeps the table in step with upper_key.
constexpr unsigned char kCtrlPgDnUpper = upper_scan(key::kCtrlPgDn);

const PagingKey kPagingKeys[] = {
    {key::kPgUp, 2, -1, "zoom out (twice the range); on a list the page before"},
    {key::kPgDn, 0.5, 1, "zoom in (half the range); on a list the next page"},
    {key::kCtrlPgUp, 8, 0, "zoom out by 8"},
    // Ctrl-PgDn reaches here only through the upper-case conversion, and
    // with it the key whose scan code that conversion gives (Shift-F3).
    {kCtrlPgDnUpper, 0.125, 0, "zoom in by 8"},
    {key::kHome, 1, 0, "centre the map on the cursor"},
};

// Enter has no row in the tables, because dispatch_key handles it directly, so its text for the
// key list stands here.
constexpr const char* kEnterWhat = "hook the station nearest the cursor; on a list, the hooked station's commands";

// Runs after every key and mouse event that dispatch_key takes, unbound keys included. It must
// come after the command, because the mode tested below is the one the command left.
void common_end(App& app) {
    // Taken when the command has ended, so time spent in a dialogue does not count towards the
    // pause that dispatch_key waits for before the cursor readout.
    app.screen.last_key_time = app.plat.clock().seconds();
    if (app.link.netcon) {
        write_at(app, kPanelRow, 1, kNetconCaution);
        frame_rows(app, kPanelRow, kPanelRow, kLightRed);
        app.screen.row24 = ScreenState::Row24::Netcon;
    }
    // Leaving the map gives up the hook and the station filters. Only the screen's flag is cleared
    // here; the row number in app.tables.hooked stays, so code that uses that number should test
    // the flag first, as cmd_delete does.
    if (app.screen.mode != DisplayMode::Map) {
        app.screen.hooked = false;
        app.map.show_all = true;
    }
    if (app.screen.panel_refresh) control_panel(app);
    // The help page survives just the key that opens it and the two that page it. A mouse event
    // closes it too, since dispatch_key clears the key before coming here.
    if (app.dispatch.key != key::extended(key::kF1) && app.dispatch.key != key::extended(key::kUp) &&
        app.dispatch.key != key::extended(key::kDown))
        app.screen.help_position = 0;
}

}  // namespace

// Returning early, for example on a click outside the map, skips only the command: dispatch_key
// still runs common_end.
void mouse_command(App& app, const MouseEvent& m) {
    DisplayMode mode = app.screen.mode;
    // These are the four modes that paging_key pages. In the others the wheel falls through to the
    // zoom.
    bool list = mode == DisplayMode::Latest || mode == DisplayMode::Digis || mode == DisplayMode::When ||
                mode == DisplayMode::Posits;
    switch (m.kind) {
    case MouseEvent::Kind::Left:
        if (mode == DisplayMode::Map) {
            float lat = 0, lon = 0;
            // A point that has no position on the map leaves the cursor and the hook as they were.
            if (!screen_to_position(app, m.x, m.y, lat, lon)) return;
            // The cursor moves first because hook_at_cursor searches from the cursor, not from the
            // pointer.
            app.coords.cursor_lat = lat;
            app.coords.cursor_lon = lon;
            show_position_readout(app);
            hook_at_cursor(app);
        } else if (mode == DisplayMode::Latest || mode == DisplayMode::Posits) {
            // Pixels to text rows counted from 1: with a cell of 16, y = 40 gives 40 / 16 + 1 = 3.
            // The max keeps a cell height of 0 from dividing by zero.
            int row = m.y / std::max(app.geo.cell, 1) + 1;
            // Clicks on the rows above or below the list's text do not move the pointer and run no
            // command.
            if (row < kFirstListTextRow || row > kLastListTextRow) return;
            point_at_row(app, row);
            enter_command(app);
        }
        return;
    case MouseEvent::Kind::Right:
        if (mode == DisplayMode::Map) unhook_key(app);
        return;
    case MouseEvent::Kind::WheelUp:
    case MouseEvent::Kind::WheelDown: {
        bool up = m.kind == MouseEvent::Kind::WheelUp;
        if (list) {
            // Lists and map use opposite keys for the same turn: wheel up is PgUp on a list, the
            // page before, but PgDn on the map, which zooms in.
            paging_key(app, up ? key::kPgUp : key::kPgDn);
            return;
        }
        // Wheel up zooms in as PgDn does, about the point under the pointer.
        float lat = 0, lon = 0;
        // The cursor is put under the pointer before the zoom, so that the map changes about that
        // point. If the pointer is off the map the cursor stays and the zoom still runs.
        if (screen_to_position(app, m.x, m.y, lat, lon)) {
            app.coords.cursor_lat = lat;
            app.coords.cursor_lon = lon;
        }
        paging_key(app, up ? key::kPgDn : key::kPgUp);
        return;
    }
    }
}

// Changes a to z alone and passes other bytes through, whatever the locale. It does not tell text
// from scan codes, which is why tables searched after it hold converted codes.
std::string upper_key(std::string_view key) {
    std::string k(key);
    for (char& ch : k)
        if (ch >= 'a' && ch <= 'z') ch = char(ch - 32);
    return k;
}

// Null means unbound; dispatch_key then goes straight to common_end.
KeyHandler single_key_handler(char key) {
    for (const SingleKey& k : kSingleKeys)
        if (k.key == key) return k.run;
    return nullptr;
}

// Paging keys are not in this table, so they give null here although they are bound. Ask
// paging_key first, as dispatch_key does.
KeyHandler extended_key_handler(unsigned char scan) {
    for (const ExtendedKey& k : kExtendedKeys)
        if (k.scan == scan) return k.run;
    return nullptr;
}

// Returns true for a paging key on any screen, so the caller must not look further. On a list it
// moves the first row shown; in every other mode, not just on the map, it changes the range and
// calls zoom_map.
bool paging_key(App& app, unsigned char scan) {
    const PagingKey* pk = nullptr;
    for (const PagingKey& k : kPagingKeys)
        if (k.scan == scan) pk = &k;
    if (!pk) return false;
    app.dispatch.map_factor = pk->map_factor;
    // Keys with a page step of 0 keep the step from before, so Ctrl-PgUp on a list moves by
    // whatever list_step last held.
    if (pk->page_step != 0) app.lists.list_step = pk->page_step * app.lists.rows_per_page;
    DisplayMode m = app.screen.mode;
    if (m == DisplayMode::Latest || m == DisplayMode::Digis || m == DisplayMode::When) {
        // DIGIS and WHEN share the first row of the LATEST list, so paging one of the three also
        // moves the others. POSITS keeps its own.
        app.lists.first_latest += app.lists.list_step;
        app.screen.last_command = m == DisplayMode::Latest ? "L" : m == DisplayMode::Digis ? "D" : "W";
        // The command string set just above is also the list's letter for show_list, so both must
        // stay a single matching letter.
        show_list(app, app.screen.last_command[0]);
    } else if (m == DisplayMode::Posits) {
        app.lists.first_posits += app.lists.list_step;
        app.screen.last_command = "P";
        show_list(app, 'P');
    } else {
        // Home has the factor 1: the range stays the same and zoom_map still runs, which is how
        // the map is centred on the cursor.
        app.settings.map_range *= app.dispatch.map_factor;
        zoom_map(app);
    }
    return true;
}

// Changes the data and draws nothing. A caller that wants the emptied list on the screen has to
// show it, as cmd_zero_memory does.
void zero_memory(App& app) {
    clear_all(app.tables);
    app.screen.last_command = "L";
}

namespace {

std::string single_key_name(char k) {
    if (k == ' ') return "Space";
    // Codes 1 to 26 become A to Z, so Tab is listed as Ctrl-I and Backspace as Ctrl-H.
    if (k > 0 && k < 27) return std::string("Ctrl-") + char('@' + k);
    return std::string(1, k);
}

std::string extended_key_name(unsigned char s) {
    // A scan code that belongs to no Alt letter gives 0, and the tests below go on.
    if (char l = key::letter_of_alt_scan(s)) return std::string("Alt-") + l;
    // Must come before the Shift-F test: the converted code of Ctrl-PgDn is also that of Shift-F3
    // and would be listed under that name.
    if (s == kCtrlPgDnUpper) return "Ctrl-PgDn";
    if (s >= key::kF1 && s <= key::kF10) return "F" + std::to_string(s - key::kF1 + 1);
    if (s >= key::kShiftF1 && s < key::kShiftF1 + 10) return "Shift-F" + std::to_string(s - key::kShiftF1 + 1);
    switch (s) {
    case key::kHome: return "Home";
    case key::kUp: return "Up";
    case key::kPgUp: return "PgUp";
    case key::kLeft: return "Left";
    case key::kRight: return "Right";
    case key::kEnd: return "End";
    case key::kDown: return "Down";
    case key::kPgDn: return "PgDn";
    case key::kIns: return "Ins";
    case key::kDel: return "Del";
    case key::kCtrlPgUp: return "Ctrl-PgUp";
    default: return "scan " + std::to_string(s);
    }
}

// The groups of the first help page: letters, control keys, Alt keys,
// function keys, and the keys that move about the map.
KeyGroup single_group(char k) {
    // Whatever is neither a control code nor a letter goes to the map group, so the digits, the
    // space bar and signs such as ? and # are listed there.
    if (k > 0 && k < 27) return KeyGroup::Control;
    if (k >= 'A' && k <= 'Z') return KeyGroup::Letter;
    return KeyGroup::Map;
}

// Ins, Del and the arrows fall through to the map group. The converted Ctrl-PgDn would count as a
// function key here, so key_bindings gives the paging keys their group directly.
KeyGroup extended_group(unsigned char s) {
    if (key::letter_of_alt_scan(s)) return KeyGroup::Alt;
    if ((s >= key::kF1 && s <= key::kF10) || (s >= key::kShiftF1 && s < key::kShiftF1 + 10))
        return KeyGroup::Function;
    return KeyGroup::Map;
}

const char* group_title(KeyGroup g) {
    switch (g) {
    case KeyGroup::Letter: return "Letter keys";
    case KeyGroup::Control: return "Control keys";
    case KeyGroup::Alt: return "Alternate keys";
    case KeyGroup::Function: return "Function keys";
    case KeyGroup::Map: return "Moving about the map";
    }
    // Reached only for a value outside the enumeration; the switch covers each named group.
    return "";
}

}  // namespace

// Keeps the order of the tables, which key_list_text relies on for the named keys. Enter and the
// mouse have no table rows, so their lines are added by hand and must be changed along with
// enter_command and mouse_command.
std::vector<KeyBinding> key_bindings() {
    std::vector<KeyBinding> out;
    auto add = [&](std::string name, const char* what, KeyGroup g) {
        out.push_back(KeyBinding{std::move(name), what ? what : "", g});
    };
    for (const SingleKey& k : kSingleKeys) add(single_key_name(k.key), k.what, single_group(k.key));
    for (const ExtendedKey& k : kExtendedKeys) add(extended_key_name(k.scan), k.what, extended_group(k.scan));
    for (const PagingKey& k : kPagingKeys) add(extended_key_name(k.scan), k.what, KeyGroup::Map);
    add("Enter", kEnterWhat, KeyGroup::Map);
    add("Click", "on the map: hook the station there; on a list: the commands of that row", KeyGroup::Map);
    add("Right click", "unhook the station", KeyGroup::Map);
    add("Wheel", "zoom in (up) or out about the pointer; on a list the page before or after", KeyGroup::Map);
    return out;
}

std::string key_list_text() {
    std::vector<KeyBinding> keys = key_bindings();
    // Within a group: letters, digits and signs in order, then the named
    // keys as the tables list them.
    auto rank = [](const KeyBinding& k) { return k.name.size() == 1 ? 0 : 1; };
    // The sort has to be stable: two named keys in one group compare as equal and so keep their
    // table order. Single characters go by character code, which in the map group gives # + - 1 2
    // 4 6 7 8 ? and then Space and the other names.
    std::stable_sort(keys.begin(), keys.end(), [&](const KeyBinding& a, const KeyBinding& b) {
        if (a.group != b.group) return a.group < b.group;
        if (rank(a) != rank(b)) return rank(a) < rank(b);
        return rank(a) == 0 && a.name < b.name;
    });
    // One column for the texts, two blanks after the longest name.
    size_t column = 0;
    // Two blanks of indent, the name and two blanks after it. "Right click" is the longest name
    // with 11 characters, so the texts start after 2 + 11 + 2 = 15.
    for (const KeyBinding& k : keys) column = std::max(column, 2 + k.name.size() + 2);
    std::string text = "KOVA keys (letters in either case)\n";
    // Needed because group starts out as Letter, the group that is printed first; comparing groups
    // alone would leave out its title.
    bool first = true;
    KeyGroup group{};
    for (const KeyBinding& k : keys) {
        if (first || k.group != group) {
            text += std::string("\n") + group_title(k.group) + "\n";
            group = k.group;
            first = false;
        }
        std::string name = "  " + k.name;
        // column is at least two more than the indented name, so this pads and cannot cut.
        name.resize(column, ' ');
        text += name + k.what + "\n";
    }
    text += "\nThe first-run answers are kept only after Alt-C and S. Quit with Q, then Q.\n";
    return text;
}

// Handles one event per call and returns true for a mouse event as well as for a key. False means
// that nothing was waiting; common_end has not run then.
bool dispatch_key(App& app) {
    std::optional<MouseEvent> mouse = app.plat.read_mouse();
    // The keyboard is not read when there is a mouse event, so a waiting key is left for the next
    // call.
    std::string k = mouse ? std::string() : app.plat.read_key();
    // Stands before the test for an empty key, so the readout also appears when no key comes.
    // Waiting 0.1 seconds after the last event keeps a held arrow key from redrawing it at each
    // step.
    if (cursor_readout_pending(app) && app.plat.clock().seconds() - app.screen.last_key_time > 0.1) cursor_readout(app);
    if (mouse) {
        app.screen.packet_view = false;
        // Otherwise common_end would judge by the previous key and could leave the help open after
        // a click.
        app.dispatch.key.clear();
        app.dispatch.scan = 0;
        mouse_command(app, *mouse);
        common_end(app);
        return true;
    }
    if (k.empty()) return false;

    app.screen.packet_view = false;
    // Runs before the key is recorded, so enter_command still finds the previous key in
    // app.dispatch and last_command. The search below finds no row for Enter, whose code is that
    // of Ctrl-M; a row for ctrl('M') would run as a second command.
    if (k == "\r") enter_command(app);
    app.dispatch.key = upper_key(k);
    app.screen.last_command = app.dispatch.key;
    // Recorded before the command runs, so that the crash data already names this key if the
    // command fails.
    app.trap.crash.input = app.dispatch.key;
    // An extended key is two characters with the scan code second; 0 stands for an ordinary key.
    app.dispatch.scan = app.dispatch.key.size() > 1 ? app.dispatch.key[1] : 0;

    if (app.dispatch.key.size() == 1) {
        if (KeyHandler run = single_key_handler(app.dispatch.key[0])) run(app);
    } else if (app.dispatch.key.size() == 2) {
        // A paging key clears the scan code, which keeps the extended-key table from being
        // searched as well. The cast matters where char is signed: codes above 127 would be
        // negative and match no row.
        if (paging_key(app, (unsigned char)app.dispatch.scan)) app.dispatch.scan = 0;
        if (app.dispatch.scan != 0) {
            if (KeyHandler run = extended_key_handler((unsigned char)app.dispatch.scan)) run(app);
        }
    }
    common_end(app);
    return true;
}

}  // namespace kova
