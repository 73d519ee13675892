// Backups are not built yet: nothing is saved.
#include "files/backup.h"

namespace kova {

void save_backup_named(App&, std::string_view) {}
void save_quit_backup(App& app) { save_backup_named(app, "BACKUP.BK"); }

}  // namespace kova
