#include "files/config.h"

#include <cerrno>

#include "files/files_state.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

#include "base/numbers.h"
#include "base/trap.h"
#include "stations/tables.h"

namespace kova {

namespace {

constexpr const char* kConfigStem = "\\CFIG308.";
constexpr const char* kDefaultExtension = "KOV";

// How each line after the first is stored: a text cut at the first comma,
// a text taken whole, a number, or a switch written as a number (-1 on,
// 0 off; any other number but 0 reads as on).
enum class LineForm { Field, Whole, Number, Switch };

struct LineRule {
    ConfigLine line;
    LineForm form;
    std::string Settings::*text = nullptr;
    double Settings::*number = nullptr;
    bool Settings::*flag = nullptr;
};

// Lines 2..23 in file order.
const LineRule kLineRules[kConfigLines - 1] = {
    {ConfigLine::TncPort, LineForm::Field, &Settings::tnc_port},
    {ConfigLine::TncKind, LineForm::Field, &Settings::tnc_kind},
    {ConfigLine::TncPresent, LineForm::Switch, nullptr, nullptr, &Settings::tnc_present},
    {ConfigLine::TncSpeed, LineForm::Field, &Settings::tnc_speed},
    {ConfigLine::SatnavPresent, LineForm::Switch, nullptr, nullptr, &Settings::satnav_present},
    {ConfigLine::MapLat, LineForm::Number, nullptr, &Settings::map_lat},
    {ConfigLine::MapLon, LineForm::Number, nullptr, &Settings::map_lon},
    {ConfigLine::MapRange, LineForm::Number, nullptr, &Settings::map_range},
    {ConfigLine::Reserved, LineForm::Field, &Settings::reserved},
    {ConfigLine::UnprotoPath, LineForm::Whole, &Settings::unproto_path},
    {ConfigLine::Hf, LineForm::Switch, nullptr, nullptr, &Settings::hf},
    {ConfigLine::GpsPresent, LineForm::Switch, nullptr, nullptr, &Settings::gps_present},
    {ConfigLine::InstPort, LineForm::Field, &Settings::inst_port},
    {ConfigLine::Spm, LineForm::Switch, nullptr, nullptr, &Settings::spm},
    {ConfigLine::InstSpeed, LineForm::Field, &Settings::inst_speed},
    {ConfigLine::WxPresent, LineForm::Switch, nullptr, nullptr, &Settings::wx_present},
    {ConfigLine::DfPresent, LineForm::Switch, nullptr, nullptr, &Settings::df_present},
    {ConfigLine::RainPresent, LineForm::Switch, nullptr, nullptr, &Settings::rain_present},
    {ConfigLine::RefreshPeriod, LineForm::Number, nullptr, &Settings::refresh_period},
    {ConfigLine::PositPeriod, LineForm::Number, nullptr, &Settings::posit_period},
    {ConfigLine::UtcOffset, LineForm::Number, nullptr, &Settings::utc_offset},
    {ConfigLine::BeepsOff, LineForm::Switch, nullptr, nullptr, &Settings::beeps_off},
};

const LineRule& rule_of(ConfigLine l) { return kLineRules[size_t(line_number(l) - line_number(ConfigLine::TncPort))]; }

// Characters below a blank (and DEL) in text that may reach the TNC.
bool has_control(std::string_view s) {
    return std::any_of(s.begin(), s.end(), is_control_char);
}

// A value as a note shows it: at most 20 characters, control characters as "?".
std::string shown_value(std::string_view s) {
    std::string out(s.substr(0, 20));
    for (char& c : out)
        if (is_control_char(c)) c = '?';
    return out;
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
    ConfigLine line;
    const char* name;
    double low, high;  // allowed range
    bool low_open, high_open;  // the bound itself is not allowed
    double minimum;    // raised to this (periods); NaN for none
};

constexpr double kNone = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

// The longest period that means anything (a day) and the widest map range
// (statute miles, more than the earth is round).
constexpr double kMaxPeriod = 86400;
constexpr double kMaxRange = 25000;

// Each number line with what its numbers mean. Switches take any number.
const NumberMeaning kMeanings[] = {
    {ConfigLine::MapLat, "latitude", -90, 90, false, false, kNone},
    {ConfigLine::MapLon, "longitude", -180, 180, false, false, kNone},
    {ConfigLine::MapRange, "map range", 0, kMaxRange, true, false, kNone},
    {ConfigLine::RefreshPeriod, "refresh period", -kInf, kMaxPeriod, true, false, 4},
    {ConfigLine::PositPeriod, "posit period", -kInf, kMaxPeriod, true, false, 20},
    {ConfigLine::UtcOffset, "UTC offset", -12, 12, true, true, kNone},
};

std::string note_at(std::string_view file, ConfigLine line, const std::string& text) {
    return std::string(file) + " line " + std::to_string(line_number(line)) + ": " + text;
}

}  // namespace

ConfigValue check_config_number(int line, std::string_view field, double fallback, std::string_view file) {
    const NumberMeaning* m = nullptr;
    for (const auto& k : kMeanings)
        if (line_number(k.line) == line) m = &k;
    std::string what = m ? m->name : "switch";
    auto refuse = [&](const char* why) {
        return ConfigValue{fallback, note_at(file, config_line(line), what + " \"" + shown_value(field) + "\" " + why +
                                                                          "; using " + trim(number_to_text(fallback)))};
    };
    // Mended: text that is no number read as 0, and 0 is a place (and an
    // infinity, NaN or a number too large for a double as whatever it
    // became).
    if (!is_number_text(field)) return refuse("is not a number");
    bool overflow = false;
    double v = text_to_number(field, overflow);
    if (overflow || !std::isfinite(v)) return refuse("is out of range");
    if (!m) return {v, ""};
    if (!std::isnan(m->minimum) && v < m->minimum) return {m->minimum, ""};
    bool below = m->low_open ? v <= m->low : v < m->low;
    bool above = m->high_open ? v >= m->high : v > m->high;
    if (below || above) return refuse("is out of range");
    return {v, ""};
}

namespace {

// Line 1: the own row, its call sign checked; what goes on the air from it
// holds no control characters.
void apply_own_row(App& app, std::string_view line, std::string_view file) {
    std::string row = fit(line, kPositsWidth);
    if (has_control(row)) {
        for (char& c : row)
            if (is_control_char(c)) c = ' ';
        app.files.config_notes.push_back(
            note_at(file, ConfigLine::OwnRow, "control characters in the own row, taken as blanks"));
    }
    std::string call = ConfigText(ConfigLine::OwnRow, row).call();
    if (!valid_call(call)) {
        app.files.config_notes.push_back(note_at(file, ConfigLine::OwnRow, "call sign \"" + shown_value(call) +
                                                                             "\" is not a call sign; using NOCALL"));
        row = fit("NOCALL" + std::string(size_t(kKeyLen) - 6, ' ') + row.substr(size_t(kKeyLen)), kPositsWidth);
    }
    PositsRecord(row).set_recv_time(app.time.dtg);
    app.tables.posits.own_record() = row;
    app.settings.own_call = pad(row.substr(0, size_t(kKeyLen)), kKeyLen);
}

// A text line that may go to the TNC, checked; false (with a note) when
// refused and the setting keeps its value.
bool text_taken(App& app, ConfigLine which, const std::string& value, std::string_view file) {
    if (which == ConfigLine::TncKind && !valid_tnc_kind(value)) {
        app.files.config_notes.push_back(
            note_at(file, which, "TNC kind \"" + shown_value(value) + "\" is no kind (letters and digits); using TNC"));
        app.settings.tnc_kind = "TNC";
        return false;
    }
    if (which == ConfigLine::UnprotoPath && !valid_path(value)) {
        app.files.config_notes.push_back(note_at(file, which, "path \"" + shown_value(value) +
                                                                  "\" is not a list of call signs; using " +
                                                                  app.settings.unproto_path));
        return false;
    }
    return true;
}

}  // namespace

void apply_config_line(App& app, int n, std::string_view line, std::string_view file) {
    if (n < 1 || n > kConfigLines) return;
    ConfigText text(config_line(n), line);
    // Mended: the text lines went to the TNC as typed (MYCALL, the path),
    // control characters and all.
    if (text.which() == ConfigLine::OwnRow) return apply_own_row(app, line, file);
    const LineRule& rule = rule_of(text.which());
    switch (rule.form) {
    case LineForm::Whole:
    case LineForm::Field:
        if (text_taken(app, text.which(), text.value(), file)) app.settings.*rule.text = text.value();
        break;
    case LineForm::Number: {
        ConfigValue v = check_config_number(n, text.value(), app.settings.*rule.number, file);
        app.settings.*rule.number = v.value;
        if (!v.note.empty()) app.files.config_notes.push_back(v.note);
        break;
    }
    // Any number but 0 is on; it is written back as -1 (see docs/QUIRKS.md).
    case LineForm::Switch: {
        double before = as_truth(app.settings.*rule.flag);
        ConfigValue v = check_config_number(n, text.value(), before, file);
        app.settings.*rule.flag = truth(v.value);
        if (!v.note.empty()) app.files.config_notes.push_back(v.note);
        break;
    }
    }
}

void read_config(App& app, std::string_view name) {
    if (!guarded(app, [&] { app.trap.file3 = app.plat.open_read(name); }) || !app.trap.file3) {
        // Mended: a file that is there but cannot be read started the first
        // run, whose answers a later save would write over it. Only a
        // missing file starts it.
        if (app.trap.last_cause != file_error_cause(ENOENT)) {
            std::string shown(name);
            while (!shown.empty() && (shown.front() == '\\' || shown.front() == '/')) shown.erase(0, 1);
            std::string text = shown + " in the station directory " + app.plat.station_dir() +
                               " cannot be read: " + app.trap.last_cause +
                               ". Make it readable, or move it away to answer the first-run questions again.";
            app.plat.tell_failure(text);
            throw ProgramExit{1};
        }
        return;
    }
    for (int n = 1; n <= kConfigLines; ++n) {
        std::string line;
        // A short file: the first read past its end is skipped by the trap
        // and records the error; the lines after it would fail the same way.
        if (!guarded(app, [&] { line = app.trap.file3->read_line(); }) || !app.trap.file3) {
            // A line far longer than any the file holds: no configuration
            // file, and no first run to write over it either.
            if (app.trap.last_cause.find(" is longer than ") != std::string::npos) {
                app.plat.tell_failure("the configuration cannot be used: " + app.trap.last_cause + ".");
                throw ProgramExit{1};
            }
            break;
        }
        apply_config_line(app, n, line, name);
    }
    app.trap.file3.reset();
}

bool write_config(App& app, std::string_view name) {
    // Mended: the file was truncated and written line by line, so a full
    // disk or a crash left a short file and the next start asked the
    // first-run questions again.
    std::vector<std::string> lines = config_lines(app);
    return guarded(app, [&] { app.plat.write_file(name, lines); });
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

std::string config_save_name(std::string_view extension) {
    std::string a(extension);
    if (a.empty()) return std::string(kConfigStem) + kDefaultExtension;
    if (a[0] == '/') a.erase(0, 1);
    return kConfigStem + pad(a.substr(0, std::min<size_t>(a.size(), 3)), 3);
}

bool save_config_as(App& app, const std::string& name) {
    app.trap.current_file = name;
    // The blanks that pad a short extension are no part of the file's name.
    return write_config(app, rtrim(name));
}

void delete_configuration(App& app) {
    const std::string& name = app.settings.config_name;
    // Named in a failure report as itself, not as whatever file came last.
    app.trap.current_file = name;
    guarded(app, [&] { app.plat.remove_file(name); });
    app.settings.own_call = std::string(kKeyLen, ' ');
}

}  // namespace kova
