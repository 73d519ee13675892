#include "files/track_log.h"

#include "base/app.h"
#include "stations/tables.h"

namespace kova {

void write_track_history(App& app) {
    if (app.tables.track_index <= 0) return;
    // Not built yet: the file itself is not written. The buffer must be cut
    // back in any case so the next point has room.
    reseed_track_history(app.tables);
}

void add_log_line(App& app, std::string_view line) {
    if (store_log_line(app.tables, line)) write_beacon_log(app);
}

void write_beacon_log(App& app) {
    // Not built yet: the file itself is not written; the list is cut back.
    keep_last_log_lines(app.tables);
}

}  // namespace kova
