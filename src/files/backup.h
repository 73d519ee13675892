#pragma once
// Backup files (".BK"): the whole situation saved with Ctrl-S and on quit,
// reloaded with Ctrl-L, appended with Ctrl-A, "BACKUP.BK" reloaded with
// Alt-L. The questions and the reload list are in ui/backup_dialogs.h.
#include <string>
#include <string_view>

#include "base/app.h"
#include "files/backup_format.h"
#include "files/track_log.h"

namespace kova {

enum class LoadMode { Replace, Append };

// The Ctrl-S default: the frequency file name, or "BK" + local DDHHMM + ".BK".
std::string default_save_name(const App& app);
// Writes the backup under name, whole or not at all (a failed save leaves
// the old file); false when it failed, its cause then in
// app.files.save_failure ("no space left on the disk").
bool write_backup_file(App& app, const std::string& name);
// After a saved backup: a name other than "BACKUP.BK" also writes the track
// history and the beacon log (with logging off too); the logs are flushed.
// What the log writers had to tell, in order.
LogNotices write_logs_with_backup(App& app, const std::string& name);

// What a load did, for the screen the caller shows next.
struct LoadResult {
    bool loaded = false;   // a file was opened and read (the LATEST list follows)
    std::string notice;    // row 25: where reading stopped, lines dropped
};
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
