#pragma once
// Where the station tables hand over to the map and the log files. Each one
// does here only what needs no other subsystem; the map and file modules
// take them over.
#include <string_view>

namespace kova {

struct App;

// The track history and beacon log writers (defined in files/track_log.cpp).
void write_track_history(App& app);
void add_log_line(App& app, std::string_view line);
void write_beacon_log(App& app);

// True while the map is on the screen (display mode marker "MAP").
bool map_is_shown(const App& app);

// Re-centres the map when the tracked station at slot nears the window's
// edge. Here: nothing, until the cursor and hooking module takes it over.
void follow_tracked_station(App& app, int slot);

}  // namespace kova
