#include "instruments/handoffs.h"

namespace kova {

// Call point for the weather display: there is none to refresh yet.
void refresh_weather_display(App&, int) {}

}  // namespace kova
