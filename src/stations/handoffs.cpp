/*
 * Tests the display mode marker; following a station has no effect here.
 */
#include "stations/handoffs.h"

#include "core/app.h"
#include "stations/tables.h"

namespace kova {

bool map_is_shown(const App& app) {
    return app.core.display_mode == "MAP";
}

void follow_tracked_station(App&, int) {}

}  // namespace kova
