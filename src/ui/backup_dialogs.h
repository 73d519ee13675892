#pragma once
// The backup commands' questions and screens: the save name (Ctrl-S and
// the quit's save), the reload list and its question (Ctrl-L, Ctrl-A).
// Reading and writing the files is files/backup.h.
#include <string>
#include <string_view>

#include "files/backup.h"

namespace kova {

struct App;

inline constexpr std::string_view kSaveHint =
    "Consider using the format FREQxxxx or HFxxxxx for saving stations on this freq";

// Ctrl-S: the hint on row 24, then save_backup_named with the default save
// name (files/backup.h: default_save_name).
void save_backup(App& app);
// Asks for the name (default_name when nothing is typed) and saves; a name
// other than "BACKUP.BK" also writes the track history and beacon log.
// False when the file could not be written (the old one is then kept).
bool save_backup_named(App& app, std::string_view default_name);
// The two steps of it: the question (the name with ".BK" added as
// save_file_name does) and the save under that name, shown on row 24. A
// failed save leaves its cause in app.files.save_failure.
std::string ask_save_name(App& app, std::string_view default_name);
bool save_backup_as(App& app, const std::string& name);

// Ctrl-L, Ctrl-A: lists the backup files and asks for one.
LoadResult load_backup(App& app, LoadMode mode);

}  // namespace kova
