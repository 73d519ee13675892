#pragma once
// Weather station input and the one-line weather display.
namespace kova {

struct App;

// Reads the weather station's line into the own position comment.
void weather_reading(App& app);
// Shows the one-line weather display again when POSITS slot is the weather
// station it follows (the Alt-W stepping).
void refresh_weather_display(App& app, int slot);
// The one-line weather display of POSITS slot on row 1 from column 17 (the
// Alt-W stepping shows each weather station's values with it).
void show_weather(App& app, int slot);

}  // namespace kova
