#include "ui/quit.h"

#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/channels.h"
#include "link/link_state.h"
#include "ui/backup_dialogs.h"
#include "files/files_state.h"
#include "files/track_log.h"
#include "ui/log_notices.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

// A key, however long it takes (the quit screen has no time limit).
std::string wait_for_key(App& app) {
    // An empty string from read_key means no key yet. The picture is presented before each wait,
    // so the text drawn last is on view; the 1 second limits a single wait, not the whole.
    for (;;) {
        std::string k = app.plat.read_key();
        if (!k.empty()) return k;
        app.plat.present();
        app.plat.wait_event(1);
    }
}

void print_lines(Framebuffer& s, std::initializer_list<const char*> lines) {
    for (const char* l : lines) s.print(l, true);
}

// The final save; after a failure the cause goes to row 25 and the
// terminal, and the operator chooses: R the same name again, N another
// name, Q quit without saving. False for Q.
bool save_at_quit(App& app) {
    Framebuffer& s = app.plat.screen();
    std::string name = ask_save_name(app, kDefaultBackupName);
    for (;;) {
        if (save_backup_as(app, name)) return true;
        std::string why = name + " NOT SAVED: " + app.files.save_failure;
        write_at(app, kMessageRow, 1, pad(why, 79));
        app.plat.tell_terminal(why + "; the old file is kept");
        open_prompt_box(app);
        s.print(kQuitSaveChoice);
        std::string k;
        do k = upper(wait_for_key(app));
        while (k != "R" && k != "N" && k != "Q");
        if (k == "Q") return false;
        if (k == "N") name = ask_save_name(app, name);
    }
}

// The TNC beacon's interval the program leaves behind ("120" by default).
// Mended (docs/QUIRKS.md): a KISS TNC sends no beacon of its own, so
// there is no beacon interval to ask for or to set: "" then.
std::string ask_beacon_interval(App& app) {
    if (app.link.kiss) return "";
    double f = app.geo.cell_factor;
    app.plat.screen().fill_box(0, int(114 * f), kRightEdge, int(164 * f), kYellow);
    write_at(app, 10, 3, "KOVA has enabled your TNC BEACON (with your position) every 20 mins (B E 120)");
    write_at(app, 11, 3, "To SILENCE your BEACON, enter 0.  Or enter a new value (if not 120)          ");
    write_at(app, 11, 74, "? ");
    std::string every = app.plat.input_line();
    return every.empty() ? "120" : every;
}

// The TNC's settings as the operator had them, and the beacon.
void restore_tnc(App& app, const std::string& every) {
    for (const std::string& cmd : {"B E " + every, std::string("Echo on"), std::string("Flow on"),
                                   std::string("BK on"), std::string("AUTO ON")}) {
        if (every.empty() && cmd.substr(0, 4) == "B E ") continue;
        tnc_send(app, cmd, true);
        delay(app, 0.05);
    }
    // Mended: only an upper-case GATE was found; the TNC upper-cases the
    // path, so "relay,gate" is GATE on the air too.
    if (upper(app.settings.unproto_path).find("GATE") != std::string::npos) tnc_send(app, "UN KOVA VIA RELAY", true);
}

}  // namespace

void quit_screen(App& app) {
    Framebuffer& s = app.plat.screen();
    double f = app.geo.cell_factor;
    clear_screen(app, kBlack);
    // The map is gone from the screen.
    app.screen.mode = DisplayMode::Other;
    s.locate(1, 1);
    print_lines(s, {"",
                    " The current situation will be saved in BACKUP.BK for restart. To save all data",
                    " permanently including a Track History  and Beacon log,  use the CTRL-S command",
                    " before Quitting so that unique file names are used for your .BK, .LOG and .HST",
                    " files.  Filenames include the date and time in the following formats:  ",
                    "          BKddhhmm.BK,   BLddhhmm.LOG   and   TKddhhmm.HST",
                    "",
                    "",
                    " Hit RETURN to go back to program.  Hit Q to quit.."});
    s.box(0, 0, kRightEdge, int(98 * f), kLightGreen);

    if (upper(wait_for_key(app)) != "Q") {
        resume_notice(app);
        return;
    }

    tnc_send_attention(app, false);
    app.plat.beep();
    std::string every = ask_beacon_interval(app);

    s.locate(16, 1);
    print_lines(s, {"   KOVA may have modified a few of your TNC parameters as follows:",
                    "",
                    "   Echo off    MStamp off   HEAderln off    LFadd  off    FLow off",
                    "   MRPt off    MCOM off     BKonDel  off    AUTOlf off    SCRn 0",
                    ""});
    s.box(0, int(194 * f), kRightEdge, int(280 * f), kLightRed);

    // Mended: a failed save ended the program as a good one did. The save
    // now comes before the TNC's restore commands, and a failed one asks
    // what to do (save_at_quit); quitting unsaved ends with status 1.
    app.trap.current_file = "BACKUP.BK";
    int code = save_at_quit(app) ? 0 : 1;
    LogNotices notices;
    std::vector<std::string> lost = finish_logs(app, notices);
    show_log_notices(app, notices);
    for (const std::string& text : lost) app.plat.tell_terminal(text);

    restore_tnc(app, every);
    throw ProgramExit{code};
}

}  // namespace kova
