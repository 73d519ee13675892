#pragma once
// Backup files (".BK"): the whole situation saved with Ctrl-S and on quit,
// reloaded with Ctrl-L, appended with Ctrl-A, "BACKUP.BK" reloaded with
// Alt-L.
#include <string>
#include <string_view>

#include "base/app.h"
#include "files/backup_format.h"

namespace kova {

inline constexpr std::string_view kSaveHint =
    "Consider using the format FREQxxxx or HFxxxxx for saving stations on this freq";

enum class LoadMode { Replace, Append };

// Ctrl-S: the hint on row 24, then save_backup_named with the frequency file
// name or "BK" + local DDHHMM + ".BK".
void save_backup(App& app);
// Asks for the name (default_name when nothing is typed) and saves; a name
// other than "BACKUP.BK" also writes the track history and beacon log.
// False when the file could not be written (the old one is then kept).
bool save_backup_named(App& app, std::string_view default_name);
// The two steps of it: the question (the name with ".BK" added as
// save_file_name does) and the save under that name. A failed save leaves
// its cause in app.files.save_failure ("no space left on the disk").
std::string ask_save_name(App& app, std::string_view default_name);
bool write_backup_file(App& app, const std::string& name);

// What a load did, for the screen the caller shows next.
struct LoadResult {
    bool loaded = false;   // a file was opened and read (the LATEST list follows)
    std::string notice;    // row 25: where reading stopped, lines dropped
};
// Ctrl-L, Ctrl-A: lists the backup files and asks for one.
LoadResult load_backup(App& app, LoadMode mode);
// Alt-L: "BACKUP.BK" without asking, as Ctrl-A would.
LoadResult reload_default(App& app);
// Opens, reads and applies one file (the steps after the name is known).
// The caller then shows the LATEST list (ui/lists.h: after_load_screen_state).
LoadResult load_backup_file(App& app, std::string_view name, LoadMode mode);

// The save name: ".BK" added when there is no "." from the third character on.
std::string save_file_name(std::string_view name);
// The reload name: upper case, digits only standing for "FREQ" (VHF, up to 4
// digits) or "HF" (HF, up to 6 digits), ".BK" added when there is no "."
// from the second character on.
std::string reload_file_name(std::string_view answer, bool hf);
// True for the names that become the frequency file name.
bool is_frequency_file(std::string_view name);

// The current map window, and the file's window when it is a usable one.
MapWindow current_window(const App& app);
bool usable_window(const MapWindow& w);

}  // namespace kova
