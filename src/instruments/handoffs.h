#pragma once
// Where the coordinate routines hand over to the map (defined by the map's
// projection).

namespace kova {

struct App;

// Screen point of a position on the map window now shown (the projection
// of the last redraw); false when no map window is on the screen.
bool project_to_screen(const App& app, float lat, float lon, double& x, double& y);

// Shows the one-line weather display again when POSITS slot is the weather
// station it follows (the Alt-W stepping). Here: nothing, until the weather
// display exists.
void refresh_weather_display(App& app, int slot);

}  // namespace kova
