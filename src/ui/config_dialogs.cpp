#include "ui/config_dialogs.h"

#include <string>

#include "base/app.h"
#include "base/colours.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "files/config.h"
#include "files/files_state.h"
#include "files/first_run.h"
#include "map/cursor.h"
#include "map/show.h"

namespace kova {

namespace {

using Q = SetupQuestion;

constexpr int kNoteColour = kYellow;
constexpr double kNoteWait = 2;  // seconds each refused value is shown
// Where the period questions put their "? ", whatever the value's width.
constexpr int kRefreshMarkColumn = 68, kPositMarkColumn = 61;

// Question text and "? ", answered by a line at the cursor.
std::string ask(App& app, std::string_view question) {
    open_prompt_box(app);
    app.plat.screen().print(std::string(question) + "? ");
    return app.plat.input_line();
}

// A period question: the current value in parentheses, "? " at its column.
std::string ask_period(App& app, Q q) {
    const Settings& s = app.settings;
    open_prompt_box(app);
    if (q == Q::RefreshPeriod) {
        app.plat.screen().print("Enter desired GPS/LORAN/WX/DF screen refresh period in secs (" +
                                number_display(s.refresh_period) + ") ");
        write_at(app, kPromptRow, kRefreshMarkColumn, "? ");
    } else {
        app.plat.screen().print("Enter transmit period for your POSIT packet in secs (" +
                                number_display(s.posit_period) + ") ");
        write_at(app, kPromptRow, kPositMarkColumn, "? ");
    }
    return app.plat.input_line();
}

// The period questions from q on; the question after them.
Q ask_periods_from(App& app, Q q) {
    while (is_period_question(q)) q = take_setup_answer(app, q, ask_period(app, q)).next;
    close_prompt_box(app);
    return q;
}

std::string utc_question(App& app) {
    // Beyond the original (docs/QUIRKS.md): the default is the machine's own
    // time zone, shown in parentheses when it is not UTC.
    double zone = machine_utc_offset(app);
    std::string question = "Enter UTC offset (0 if UTC, -5 if EST, -8 if PST etc)";
    if (zone != 0) question += " (" + trim(number_to_text(zone)) + ")";
    return question;
}

// The answer to a first-run question other than the periods.
std::string ask_setup(App& app, Q q) {
    const Settings& s = app.settings;
    switch (q) {
    case Q::Call:
        open_prompt_box(app);
        app.plat.screen().print("Enter your  CALLSIGN or USERID ?  ");
        return app.plat.input_line();
    case Q::TncPort: return ask(app, "COM(1), COM(2), or (N)one for TNC (1)");
    case Q::TncSpeed: return ask(app, "TNC baud rate (9600)");
    case Q::Band: return ask(app, "Band HF or VHF (VHF)");
    case Q::ReportPath: return ask(app, std::string("Digipeater path for your reports (") + kStandardPath + ")");
    case Q::InstrumentPort: return ask(app, "COM(1), COM(2), or (N)one for GPS/LORAN/WX/DF (N)");
    case Q::InstrumentKind:
        return ask(app, "(W)eather station, (D)opplerDF or (G)PS/LORAN connected to " + s.inst_port);
    case Q::RainGauge: return ask(app, "RainGuage connected (Y/N) (N)");
    case Q::NmeaSpeed: return ask(app, " NMEA-0183 baudrate (4800)");
    case Q::UtcOffset: return ask(app, utc_question(app));
    default: return {};
    }
}

}  // namespace

void ask_periods(App& app) { ask_periods_from(app, Q::RefreshPeriod); }

void first_run_dialogue(App& app) {
    for (Q q = Q::Call; q != Q::Done;) {
        if (is_period_question(q)) {
            q = ask_periods_from(app, q);
            continue;
        }
        SetupStep step = take_setup_answer(app, q, ask_setup(app, q));
        // Below the prompt box, so that it stays in sight during the next question.
        if (step.port_conflict) write_at(app, kPanelRow, 2, "*** COMM PORT CONFLICT.  GPS/LORAN/WX/DF IGNORED!");
        q = step.next;
    }
    app.screen.mode = DisplayMode::Map;
    cursor_readout(app);
    select_and_draw_map(app);
    app.plat.screen().locate(kMessageRow, 1);
}

void configuration_key(App& app) {
    open_prompt_box(app);
    app.plat.screen().print("Save configuration file or Delete it (S or D)? _");
    std::string k = key_wait(app);
    if (k == "S") {
        save_configuration(app);
    } else if (k == "D") {
        delete_configuration(app);
        open_prompt_box(app);
        app.plat.screen().print(app.settings.config_name +
                                " has been deleted.  Quit and RESTART program to reconfigure.");
    }
}

void save_configuration(App& app) {
    cursor_to_own_position(app);
    app.screen.mode = DisplayMode::Map;
    write_at(app, kPanelRow, 1, " You may specify a 3 char extension to your CFIG filename so that when you");
    write_at(app, kMessageRow, 1, " invoke KOVA from DOS, you can use a /XXX switch to choose your CFIG file.");
    frame_rows(app, kPanelRow, kMessageRow, kYellow);

    std::string name =
        config_save_name(ask(app, "Enter an alternate CFIGfile extension (ie, GPS,WX,HF,MOB, etc) (KOV)"));
    close_prompt_box(app);

    std::string saving = "Saving Configuration to " + name + "...";
    write_at(app, kPromptRow, 1, saving);
    // Mended: "DONE!" followed a save that had failed.
    bool saved = save_config_as(app, name);
    // Behind the line above: the trap's report has moved the cursor.
    write_at(app, kPromptRow, int(saving.size()) + 1, saved ? "  DONE!" : "  FAILED!  The old file is kept.");
}

void show_config_notes(App& app) {
    for (const std::string& note : app.files.config_notes) {
        write_at(app, kMessageRow, 1, std::string(kTextColumns, ' '));
        banner(app, note.substr(0, kTextColumns - 1), kNoteColour);
        delay(app, kNoteWait);
    }
}

void warn_utc_offset(App& app) {
    std::string w = utc_offset_warning(app.settings.utc_offset, machine_utc_offset(app));
    if (w.empty()) return;
    row25_message(app, 1, pad(w.substr(0, 79), 79));
    std::string name = app.settings.config_name;
    if (!name.empty() && name[0] == '\\') name.erase(0, 1);
    app.plat.tell_terminal(w + ". Change line 22 of " + name +
                           " in the station directory, or delete the configuration with Alt-C, D and answer "
                           "the first-run questions again.");
}

}  // namespace kova
