/*
 * Runs the link commands typed at the keyboard: each draws its prompt or text on the shared screen
 * and hands the TNC or radio work to the link and talk modules. The handlers keep nothing of their
 * own; what outlasts a call is in App, as settings, screen mode and station tables. The beacon
 * text is read back from row 0 of the LATEST table, so a change shows only once it has been stored
 * there.
 */
#include "ui/link_keys.h"

#include <string>

#include "base/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/colours.h"
#include "base/screen_layout.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "link/transmit.h"
#include "stations/tables.h"
#include "ui/help.h"
#include "ui/notices.h"
#include "ui/talk.h"

namespace kova {

namespace {

constexpr int kBeaconRow = kPanelRow;
constexpr int kBeaconFirst = 63;      // characters of the text shown on row 24
constexpr int kBeaconRestCol = 81;    // the rest of the record, on row 25

}  // namespace

void change_path(App& app) {
    Framebuffer& scr = app.plat.screen();
    path_notes(app);
    // Asked before the path is printed; the result tells set_unproto_path whether the TNC is
    // already in command mode.
    bool in_command_mode = read_path_from_tnc(app);
    scr.locate(21, 1);
    scr.print("Your current path is via " + app.settings.unproto_path, true);
    scr.print(kPathQuestion);
    // Trimmed, so an answer of blanks counts the same as a bare CR.
    std::string answer = trim(app.plat.input_line());
    set_unproto_path(app, answer, in_command_mode);
    control_panel(app);
}

void new_beacon_text(App& app) {
    show_beacon_text(app);
    open_prompt_box(app);
    app.plat.screen().print(kBeaconQuestion);
    // Mended: the answer stopped at column 80, 54 characters; it runs on to
    // row 24 up to what the record holds.
    std::string text = app.plat.input_long_line(kBeaconTextLimit);
    close_prompt_box(app);
    // An empty answer keeps the stored text, and the display drawn above stays valid.
    if (text.empty()) return;
    set_beacon_text(app, text);
    show_beacon_text(app);
}

void talk_command(App& app) {
    open_prompt_box(app);
    app.plat.screen().print(kTalkPortQuestion);
    std::string answer = key_wait(app);
    close_prompt_box(app);
    // Every answer but "G" means the TNC, also the empty one when the wait ends without a key.
    if (answer != "G") {
        talk_to_tnc(app, "");
        return;
    }
    talk_to_instrument(app);
}

void raw_packet_view(App& app) {
    clear_screen(app, kBlack);
    // Only sets the state and returns; with the mode at Other, latest_screen_line leaves this
    // screen alone.
    app.screen.packet_view = true;
    app.screen.mode = DisplayMode::Other;
    write_at(app, kMessageRow, 1, kViewBanner);
    frame_rows(app, kMessageRow, kMessageRow, kLightRed);
}

void transmit_now_command(App& app) {
    transmit_now(app);
    no_call_notice(app);
}

void ping_command(App& app) {
    ping(app);
    no_call_notice(app);
}

void weather_query_command(App& app) {
    weather_query(app);
    no_call_notice(app);
}

void initialize_tnc_command(App& app) {
    initialize_tnc_shown(app);
    app.settings.query_repeats = 2;
}

void show_beacon_text(App& app) {
    const std::string& rec = app.tables.latest.record(0);
    // Both rows are blanked first, or a shorter text would leave the end of a longer one standing.
    write_at(app, kBeaconRow, 1, std::string(80, ' '));
    write_at(app, kBeaconRow + 1, 1, std::string(80, ' '));
    write_at(app, kBeaconRow, 1, kBeaconShown);
    write_at(app, kBeaconRow, latest_col::kText, columns(rec, latest_col::kText, kBeaconFirst));
    // Takes record columns 81 to 159 at most (81 + 79 - 1); anything beyond is not shown.
    write_at(app, kBeaconRow + 1, 1, rtrim(columns(columns_from(rec, kBeaconRestCol), 1, 79)));
    frame_rows(app, kBeaconRow, kBeaconRow + 1, kYellow);
}

void tnc_notes(App& app) {
    Framebuffer& s = app.plat.screen();
    clear_screen(app, kBlack);
    app.screen.mode = DisplayMode::Other;
    const char* const lines[] = {
        "",
        " NOTES ON TNCs THAT NEED OTHER COMMANDS",
        "",
        " KOVA sends both forms of the commands that differ between TNC families when",
        " it initializes the TNC.  A TNC simply ignores the form it does not know:",
        "",
        " TAPR command     AEA PK-232 command     Function",
        " ------------     ------------------     --------------------------------",
        " SCR 0            ACRDISP 0              Turns off screen length limiter",
        " LFADD off        ALFP off               Turns off outgoing Linefeeds",
        " AUTOLF off       ALFD off               Turns off incomming LineFeeds",
        "",
        " If your TNC needs other changes, talk to it directly with the Ctrl-T command",
        " and type the commands it needs.",
        "",
        " A TNC must work with a dumb terminal to work with KOVA.",
    };
    int row = 1;
    for (const char* l : lines) write_at(app, row++, 1, l);
    // After the 16 lines row is 17, so the frame closes one row below the text.
    s.box(0, 0, 638, app.geo.row_bottom(row), kYellow);
}

}  // namespace kova
