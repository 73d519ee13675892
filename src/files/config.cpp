#include "files/config.h"

#include "files/files_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "stations/tables.h"
#include "map/cursor.h"
#include "map/show.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

constexpr const char* kConfigStem = "\\CFIG308.";
constexpr const char* kDefaultExtension = "KOV";
constexpr int kNoteColour = kYellow;
constexpr double kNoteWait = 2;     // seconds each refused value is shown

// How each line after the first is stored: a text cut at the first comma,
// a text taken whole, a number, or a switch written as a number (-1 on,
// 0 off; any other number but 0 reads as on).
enum class LineForm { Field, Whole, Number, Switch };

struct LineRule {
    LineForm form;
    std::string Settings::*text = nullptr;
    double Settings::*number = nullptr;
    bool Settings::*flag = nullptr;
};

// Lines 2..23 in file order.
const LineRule kLineRules[kConfigLines - 1] = {
    {LineForm::Field, &Settings::tnc_port, nullptr},
    {LineForm::Field, &Settings::tnc_kind, nullptr},
    {LineForm::Switch, nullptr, nullptr, &Settings::tnc_present},
    {LineForm::Field, &Settings::tnc_speed, nullptr},
    {LineForm::Switch, nullptr, nullptr, &Settings::satnav_present},
    {LineForm::Number, nullptr, &Settings::map_lat},
    {LineForm::Number, nullptr, &Settings::map_lon},
    {LineForm::Number, nullptr, &Settings::map_range},
    {LineForm::Field, &Settings::reserved, nullptr},
    {LineForm::Whole, &Settings::unproto_path, nullptr},
    {LineForm::Switch, nullptr, nullptr, &Settings::hf},
    {LineForm::Switch, nullptr, nullptr, &Settings::gps_present},
    {LineForm::Field, &Settings::inst_port, nullptr},
    {LineForm::Switch, nullptr, nullptr, &Settings::spm},
    {LineForm::Field, &Settings::inst_speed, nullptr},
    {LineForm::Switch, nullptr, nullptr, &Settings::wx_present},
    {LineForm::Switch, nullptr, nullptr, &Settings::df_present},
    {LineForm::Switch, nullptr, nullptr, &Settings::rain_present},
    {LineForm::Number, nullptr, &Settings::refresh_period},
    {LineForm::Number, nullptr, &Settings::posit_period},
    {LineForm::Number, nullptr, &Settings::utc_offset},
    {LineForm::Switch, nullptr, nullptr, &Settings::beeps_off},
};

// A line up to its first comma, surrounding blanks dropped.
std::string field_of(std::string_view line) {
    size_t comma = line.find(',');
    return trim(line.substr(0, comma));
}

std::string& own_row(App& app) { return app.tables.posits.own_record(); }

// Question text and "? ", answered by a line at the cursor.
std::string ask(App& app, std::string_view question) {
    open_prompt_box(app);
    app.plat.screen().print(std::string(question) + "? ");
    return app.plat.input_line();
}

}  // namespace

std::string config_name_from_args(const std::vector<std::string>& args) {
    std::string line;
    for (size_t i = 0; i < args.size(); ++i) {
        if (i) line += ' ';
        line += args[i];
    }
    size_t slash = line.find('/');
    std::string ext = slash == std::string::npos ? kDefaultExtension : line.substr(slash + 1, 3);
    // A blank among the three (a short switch followed by another argument)
    // is no part of the name.
    return kConfigStem + rtrim(ext);
}

std::vector<std::string> config_lines(const App& app) {
    const Settings& s = app.settings;
    std::vector<std::string> lines;
    lines.push_back(rtrim(app.tables.posits.record(0)));
    for (const LineRule& rule : kLineRules) {
        switch (rule.form) {
        case LineForm::Number: lines.push_back(number_display(s.*rule.number)); break;
        case LineForm::Switch: lines.push_back(number_display(as_truth(s.*rule.flag))); break;
        default: lines.push_back(s.*rule.text); break;
        }
    }
    return lines;
}

namespace {

struct NumberMeaning {
    int line;
    const char* name;
    double low, high;  // allowed range
    bool low_open, high_open;  // the bound itself is not allowed
    double minimum;    // raised to this (periods); NaN for none
};

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// Each number line with what its numbers mean. Switches take any number.
const NumberMeaning kMeanings[] = {
    {7, "latitude", -90, 90, false, false, kNone},
    {8, "longitude", -180, 180, false, false, kNone},
    {9, "map range", 0, kInf, true, true, kNone},
    {20, "refresh period", -kInf, kInf, true, true, 4},
    {21, "posit period", -kInf, kInf, true, true, 20},
    {22, "UTC offset", -12, 12, true, true, kNone},
};

}  // namespace

ConfigValue check_config_number(int line, std::string_view field, double fallback, std::string_view file) {
    const NumberMeaning* m = nullptr;
    for (const auto& k : kMeanings)
        if (k.line == line) m = &k;
    std::string what = m ? m->name : "switch";
    std::string shown = std::string(field).substr(0, 20);
    auto refuse = [&](const char* why) {
        return ConfigValue{fallback, std::string(file) + " line " + std::to_string(line) + ": " + what + " \"" +
                                         shown + "\" " + why + "; using " + trim(number_to_text(fallback))};
    };
    // Mended: text that is no number read as 0, and 0 is a place (and an
    // infinity or NaN as whatever it became).
    if (!is_number_text(field)) return refuse("is not a number");
    double v = text_to_number(field);
    if (!std::isfinite(v)) return refuse("is out of range");
    if (!m) return {v, ""};
    if (!std::isnan(m->minimum)) return {std::max(v, m->minimum), ""};
    bool below = m->low_open ? v <= m->low : v < m->low;
    bool above = m->high_open ? v >= m->high : v > m->high;
    if (below || above) return refuse("is out of range");
    return {v, ""};
}

void apply_config_line(App& app, int n, std::string_view line, std::string_view file) {
    if (n == 1) {
        std::string row = fit(line, kPositsWidth);
        PositsRecord(row).set_recv_time(app.time.dtg);
        own_row(app) = row;
        app.settings.own_call = pad(line.substr(0, std::min<size_t>(line.size(), kKeyLen)), kKeyLen);
        return;
    }
    if (n < 2 || n > kConfigLines) return;
    const LineRule& rule = kLineRules[n - 2];
    switch (rule.form) {
    case LineForm::Whole: app.settings.*rule.text = std::string(line); break;
    case LineForm::Field: app.settings.*rule.text = field_of(line); break;
    case LineForm::Number: {
        ConfigValue v = check_config_number(n, field_of(line), app.settings.*rule.number, file);
        app.settings.*rule.number = v.value;
        if (!v.note.empty()) app.files.config_notes.push_back(v.note);
        break;
    }
    // Any number but 0 is on; it is written back as -1 (see docs/QUIRKS.md).
    case LineForm::Switch: {
        double before = as_truth(app.settings.*rule.flag);
        ConfigValue v = check_config_number(n, field_of(line), before, file);
        app.settings.*rule.flag = truth(v.value);
        if (!v.note.empty()) app.files.config_notes.push_back(v.note);
        break;
    }
    }
}

void read_config(App& app, std::string_view name) {
    if (!guarded(app, [&] { app.trap.file3 = app.plat.open_read(name); }) || !app.trap.file3) return;
    for (int n = 1; n <= kConfigLines; ++n) {
        std::string line;
        // A short file: the first read past its end is skipped by the trap
        // and records the error; the lines after it would fail the same way.
        if (!guarded(app, [&] { line = app.trap.file3->read_line(); }) || !app.trap.file3) break;
        apply_config_line(app, n, line, name);
    }
    app.trap.file3.reset();
    // Each refused value is shown long enough to be read.
    for (const std::string& note : app.files.config_notes) {
        write_at(app, kMessageRow, 1, std::string(kTextColumns, ' '));
        banner(app, note.substr(0, kTextColumns - 1), kNoteColour);
        delay(app, kNoteWait);
    }
}

bool write_config(App& app, std::string_view name) {
    // Mended: the file was truncated and written line by line, so a full
    // disk or a crash left a short file and the next start asked the
    // first-run questions again.
    std::vector<std::string> lines = config_lines(app);
    return guarded(app, [&] { app.plat.write_file(name, lines); });
}

bool is_number_text(std::string_view s) {
    std::string t;
    for (char ch : s)
        if (ch != ' ') t += ch;
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (std::isdigit((unsigned char)t[i])) {
            ++digits;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t exp_digits = 0;
        while (i < t.size() && std::isdigit((unsigned char)t[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    return i == t.size();
}

void ask_periods(App& app) {
    Settings& s = app.settings;
    Framebuffer& scr = app.plat.screen();
    open_prompt_box(app);
    scr.print("Enter desired GPS/LORAN/WX/DF screen refresh period in secs (" + number_display(s.refresh_period) + ") ");
    write_at(app, kPromptRow, 68, "? ");
    std::string a = app.plat.input_line();
    if (!a.empty()) s.refresh_period = text_to_number(a);
    if (s.refresh_period < 4) s.refresh_period = 4;

    if (s.wx_present) {
        s.posit_period = 720;
    } else {
        open_prompt_box(app);
        scr.print("Enter transmit period for your POSIT packet in secs (" + number_display(s.posit_period) + ") ");
        write_at(app, kPromptRow, 61, "? ");
        a = app.plat.input_line();
        if (!a.empty()) s.posit_period = text_to_number(a);
        if (s.posit_period < 20) s.posit_period = 20;
    }
    close_prompt_box(app);
}

void first_run_dialogue(App& app) {
    Settings& s = app.settings;
    Framebuffer& scr = app.plat.screen();

    open_prompt_box(app);
    scr.print("Enter your  CALLSIGN or USERID ?  ");
    std::string call = app.plat.input_line();
    if (call.size() < 3) call = "NOCALL";
    s.own_call = pad(upper(call), kKeyLen);

    s.tnc_speed = "9600";
    s.tnc_kind = "TNC";
    s.tnc_port = "COM1:";
    s.inst_port = "COM2:";

    std::string a = ask(app, "COM(1), COM(2), or (N)one for TNC (1)");
    if (upper(a) == "N") {
        s.tnc_present = false;
        s.tnc_port = "NONE";
        s.xmt = false;
    } else {
        s.tnc_present = true;
        if (a == "2") s.tnc_port = "COM2:";
        a = ask(app, "TNC baud rate (9600)");
        if (!a.empty()) s.tnc_speed = a;
        a = ask(app, "Band HF or VHF (VHF)");
        s.hf = !a.empty() && (a[0] == 'H' || a[0] == 'h');  // off for VHF too
        // Beyond the original (docs/QUIRKS.md): with today's report forms,
        // the path today's digipeaters answer; RELAY reaches none of them.
        if (s.standard_reports) {
            a = trim(ask(app, std::string("Digipeater path for your reports (") + kStandardPath + ")"));
            s.unproto_path = a.empty() ? std::string(kStandardPath) : upper(a);
        }
    }

    a = ask(app, "COM(1), COM(2), or (N)one for GPS/LORAN/WX/DF (N)");
    // The answers decide every instrument flag, whatever a short file left.
    s.gps_present = s.wx_present = s.df_present = s.rain_present = false;
    if (a == "1" || a == "2") {
        s.inst_port = a == "1" ? "COM1:" : "COM2:";
        if (s.inst_port == s.tnc_port) {
            // Below the prompt box, so that it stays in sight during the next question.
            write_at(app, kPanelRow, 2, "*** COMM PORT CONFLICT.  GPS/LORAN/WX/DF IGNORED!");
        } else {
            a = upper(ask(app, "(W)eather station, (D)opplerDF or (G)PS/LORAN connected to " + s.inst_port));
            if (a == "W") {
                s.wx_present = true;
                s.inst_speed = "2400";
                s.refresh_period = 20;
                a = ask(app, "RainGuage connected (Y/N) (N)");
                s.rain_present = upper(a) == "Y";
            } else if (a == "D") {
                s.df_present = true;
                s.inst_speed = "2400";
                s.refresh_period = 10;
            } else {
                s.gps_present = true;
                a = ask(app, " NMEA-0183 baudrate (4800)");
                s.inst_speed = a.empty() ? "4800" : a;
            }
            ask_periods(app);
        }
    } else {
        s.inst_port = "NONE";
    }

    // Beyond the original: the default is the machine's own time zone,
    // shown in parentheses when it is not UTC; an empty answer takes it.
    double zone = machine_utc_offset(app);
    std::string question = "Enter UTC offset (0 if UTC, -5 if EST, -8 if PST etc)";
    if (zone != 0) question += " (" + trim(number_to_text(zone)) + ")";
    for (;;) {
        a = ask(app, question);
        if (trim(a).empty() || is_number_text(a)) break;
    }
    double offset = trim(a).empty() ? zone : text_to_number(a);
    s.utc_offset = (offset > -12 && offset < 12) ? offset : 0;

    app.screen.mode = DisplayMode::Map;
    cursor_readout(app);
    own_row(app) = fit(s.own_call + app.settings.default_tail, kPositsWidth);
    s.own_position_unset = true;
    select_and_draw_map(app);
    scr.locate(kMessageRow, 1);
}

double machine_utc_offset(App& app) {
    double h = app.plat.clock().utc_offset_hours();
    if (!std::isfinite(h)) return 0;
    return std::round(h * 4) / 4;  // zones are whole quarter hours
}

std::string utc_offset_warning(double configured, double machine) {
    if (std::fabs(configured - machine) < 0.01) return "";
    return "Configured UTC offset " + trim(number_to_text(configured)) + ", computer's time zone " +
           trim(number_to_text(machine)) + ": report times are wrong";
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

void configuration_key(App& app) {
    open_prompt_box(app);
    app.plat.screen().print("Save configuration file or Delete it (S or D)? _");
    std::string k = key_wait(app);
    if (k == "S") {
        save_configuration(app);
    } else if (k == "D") {
        const std::string& name = app.settings.config_name;
        // Named in a failure report as itself, not as whatever file came last.
        app.trap.current_file = name;
        guarded(app, [&] { app.plat.remove_file(name); });
        app.settings.own_call = std::string(kKeyLen, ' ');
        open_prompt_box(app);
        app.plat.screen().print(name + " has been deleted.  Quit and RESTART program to reconfigure.");
    }
}

void save_configuration(App& app) {
    cursor_to_own_position(app);
    app.screen.mode = DisplayMode::Map;
    write_at(app, kPanelRow, 1, " You may specify a 3 char extension to your CFIG filename so that when you");
    write_at(app, kMessageRow, 1, " invoke KOVA from DOS, you can use a /XXX switch to choose your CFIG file.");
    frame_rows(app, kPanelRow, kMessageRow, kYellow);

    std::string a = ask(app, "Enter an alternate CFIGfile extension (ie, GPS,WX,HF,MOB, etc) (KOV)");
    std::string name;
    if (a.empty()) {
        name = std::string(kConfigStem) + kDefaultExtension;
    } else {
        if (a[0] == '/') a.erase(0, 1);
        name = kConfigStem + pad(a.substr(0, std::min<size_t>(a.size(), 3)), 3);
    }
    close_prompt_box(app);

    app.trap.current_file = name;
    std::string saving = "Saving Configuration to " + name + "...";
    write_at(app, kPromptRow, 1, saving);
    // The blanks that pad a short extension are no part of the file's name.
    // Mended: "DONE!" followed a save that had failed.
    bool saved = write_config(app, rtrim(name));
    // Behind the line above: the trap's report has moved the cursor.
    write_at(app, kPromptRow, int(saving.size()) + 1, saved ? "  DONE!" : "  FAILED!  The old file is kept.");
}

}  // namespace kova
