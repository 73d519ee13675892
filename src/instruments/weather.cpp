// Weather input is not built yet: nothing is read and there is no weather
// display to show or refresh.
#include "instruments/weather.h"

namespace kova {

void weather_reading(App&) {}
void refresh_weather_display(App&, int) {}
void show_weather(App&, int) {}

}  // namespace kova
