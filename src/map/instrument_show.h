#pragma once
// The instruments on the screen: the one-line display in the box on row 1
// over the map (the weather station's values, what it sent instead, the DF
// bearing), the GPS poll's notice and the SATNAV position on row 25. The
// polls themselves read and store (instruments/); the main loop runs them
// through the steps here, which show what they did.
#include <string_view>

namespace kova {

struct App;

inline constexpr std::string_view kGettingFix = " Getting NMEA fix... ";
inline constexpr std::string_view kWxGetting = "     Getting WX station data      ";
inline constexpr std::string_view kDfShown = " DF Bearing/Hits-Quality = ";

// The one-line weather display of POSITS slot on row 1 from column 17 (the
// Alt-W stepping shows each weather station's values with it).
void show_weather(App& app, int slot);
// Shows the one-line weather display again when POSITS slot is the weather
// station it follows (the Alt-W stepping) and the map is shown.
void refresh_weather_display(App& app, int slot);

// The weather poll (poll_weather) with its display: "Getting WX station
// data" while it reads, then the own station's weather, or a line of
// another length raw in the magenta box.
void weather_poll_step(App& app);
// The DF poll (poll_df) and its bearing in the magenta box.
void df_poll_step(App& app);
// The GPS poll (poll_gps) under its notice on row 1; true when it took a fix.
bool gps_poll_step(App& app);
// One SATNAV line (satnav_line); row 25 shows the own position it made.
void satnav_step(App& app);
// "SATNAV POSIT: " and the own record on row 25.
void show_satnav_position(App& app);

}  // namespace kova
