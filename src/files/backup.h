#pragma once
// Backup files: the whole situation saved and restored.
#include <string_view>

namespace kova {

struct App;

// Saves the situation to the backup file name.
void save_backup_named(App& app, std::string_view name);
// The quit command's final save of the situation to "BACKUP.BK".
void save_quit_backup(App& app);

}  // namespace kova
