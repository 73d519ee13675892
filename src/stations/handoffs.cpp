#include "stations/handoffs.h"

#include "app/app.h"
#include "stations/tables.h"

namespace kova {

void write_track_history(App& app) {
    if (app.tables.track_index <= 0) return;
    // The file itself is written by the log-file module; the buffer must be
    // cut back in any case so the next point has room.
    reseed_track_history(app.tables);
}

void add_log_line(App& app, std::string_view line) {
    if (store_log_line(app.tables, line)) write_beacon_log(app);
}

void write_beacon_log(App& app) {
    keep_last_log_lines(app.tables);
}

bool map_is_shown(const App& app) {
    return app.core.display_mode == "MAP";
}

void follow_tracked_station(App&, int) {}

}  // namespace kova
