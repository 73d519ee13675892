#include "instruments/handoffs.h"

namespace kova {

// Call point for the map projection: nothing is projected before the map
// module provides it, so the cursor marker is not drawn.
bool project_to_screen(const App&, float, float, double&, double&) { return false; }

// Call point for the weather display: there is none to refresh yet.
void refresh_weather_display(App&, int) {}

}  // namespace kova
