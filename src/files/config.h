#pragma once
// The configuration file (23 lines), the first-run dialogue, the period
// questions and the Alt-C save and delete.
#include <string>
#include <string_view>
#include <vector>

#include "base/app.h"

namespace kova {

constexpr int kConfigLines = 23;
// The path the first run offers with --standard-reports.
inline constexpr const char* kStandardPath = "WIDE1-1,WIDE2-1";

// "\CFIG308." and the (up to) three characters after the first "/" of the
// command line, "KOV" without one.
std::string config_name_from_args(const std::vector<std::string>& args);

// The 23 lines of the file for the current settings and own row.
std::vector<std::string> config_lines(const App& app);
// Takes line n (1..23) of the file into the settings. A number that means
// nothing there is refused: its message goes to app.files.config_notes and
// the setting keeps its start-up default (the map window: the map list's
// view). Periods below their minimums are raised to them.
void apply_config_line(App& app, int n, std::string_view line, std::string_view file = "\\CFIG308.KOV");

// One number line checked against its meaning: the value to use, and a
// message when the text was refused ("" when it was taken). fallback is
// what the setting holds until then.
struct ConfigValue {
    double value = 0;
    std::string note;
};
ConfigValue check_config_number(int line, std::string_view field, double fallback, std::string_view file);

// Reads the file under the error trap; the last error tells whether it
// failed (missing, unreadable or short).
void read_config(App& app, std::string_view name);
// Replaces the file with the 23 lines in one safe write (the old file stays
// whole when it fails), under the error trap. False when it failed.
bool write_config(App& app, std::string_view name);

// The first-run questions; ends with the own row set to the call sign and
// the default position and the map drawn.
void first_run_dialogue(App& app);

// The machine's time zone as a UTC offset (hours, negative west), in
// quarter hours: the first-run default.
double machine_utc_offset(App& app);
// "" when the configured offset is the machine's, else the warning.
std::string utc_offset_warning(double configured, double machine);
// At start: the warning on row 25 and the terminal when they differ
// (reports would carry a wrong time).
void warn_utc_offset(App& app);
// The refresh-period and posit-period questions (also Alt-S).
void ask_periods(App& app);

// Alt-C: save (with an optional new extension) or delete the file.
void configuration_key(App& app);
void save_configuration(App& app);

// True when the text reads entirely as a number (blanks allowed): the UTC
// offset question asks again otherwise.
bool is_number_text(std::string_view s);

}  // namespace kova
