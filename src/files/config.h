#pragma once
// The configuration file (23 lines): read, checked, saved, deleted. The
// first-run answers are files/first_run.h; the questions ui/config_dialogs.h.
#include <string>
#include <string_view>
#include <vector>

#include "base/app.h"
#include "files/config_record.h"

namespace kova {

// "\CFIG308." and the (up to) three characters after the first "/" of the
// command line, "KOV" without one.
std::string config_name_from_args(const std::vector<std::string>& args);

// The 23 lines of the file for the current settings and own row.
std::vector<std::string> config_lines(const App& app);
// Takes line n (1..23) of the file into the settings. A value that means
// nothing there is refused: its message goes to app.files.config_notes and
// the setting keeps its start-up default (the map window: the map list's
// view; the call sign "NOCALL", the kind "TNC", the path "RELAY"). Periods
// below their minimums are raised to them. Nothing below a blank from the
// file reaches the TNC: such characters in the own row become blanks.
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
// failed (missing, unreadable or short). What it refused is left in
// app.files.config_notes.
void read_config(App& app, std::string_view name);
// Replaces the file with the 23 lines in one safe write (the old file stays
// whole when it fails), under the error trap. False when it failed.
bool write_config(App& app, std::string_view name);

// The machine's time zone as a UTC offset (hours, negative west), in
// quarter hours: the first-run default.
double machine_utc_offset(App& app);
// "" when the configured offset is the machine's, else the warning.
std::string utc_offset_warning(double configured, double machine);

// Alt-C: the file name for the typed extension ("" keeps "KOV", a leading
// "/" is dropped, a short one is padded with blanks), and the save under
// it (false when it failed; the old file is kept).
std::string config_save_name(std::string_view extension);
bool save_config_as(App& app, const std::string& name);
// Alt-C, D: the file removed and the own call blanked.
void delete_configuration(App& app);

}  // namespace kova
