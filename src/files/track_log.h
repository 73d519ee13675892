#pragma once
// The track history and beacon log files. The station store reaches these
// through Upcalls::track_buffer_full and Upcalls::log_list_full.
#include <string_view>

namespace kova {

struct App;

// Writes the track history file (when logging is on or a save forces it),
// then refills the buffer from the POSITS list.
void write_track_history(App& app);
// Stores a line as the next ALL entry; writes and cuts the list when full.
void add_log_line(App& app, std::string_view line);
// Writes the beacon log file (when logging is on or a save forces it), then
// keeps the last 10 lines.
void write_beacon_log(App& app);

}  // namespace kova
