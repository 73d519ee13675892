#pragma once
// The map list "MAPLIST.map": the default view, the listed maps, and the
// choice of the map that holds the window.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/app.h"
#include "map/map_state.h"

namespace kova {

inline constexpr const char* kMapListName = "MAPLIST.map";
inline constexpr const char* kBeginMarker = "* BEGIN *";

struct MapListRead {
    bool begin_found = false;
    int maps_read = 0;      // entries kept (the last map)
    bool too_many = false;  // 97 or more maps: the warning is due
};

// Fills the list and the default view from the lines of the list file (line
// ends already removed). Entries not filled are cleared.
MapListRead parse_map_list(MapState& m, const std::vector<std::string>& lines);

// 2 raised to INT(LOG(range) / LOG(2)), exact at powers of two.
double range_down_to_power_of_two(double range);

// Chooses the map for the window: the last entry in list order that holds
// it; previous map becomes the fitting entry found before it (or stays).
void choose_map(MapState& m, double centre_lat, double centre_lon, double window_range);

// Row-25 text for a list without its start marker.
std::string no_begin_text();
// The stop message of start-up when the list file is missing.
// What to do is in it: the map generator's command line (generator as the
// platform starts it) for the station directory.
std::string map_list_missing_text(std::string_view station_dir, std::string_view generator);

// Reads a text file line by line through the error trap. The trap's skip
// (the file closed under it) ends the reading with what was read.
std::vector<std::string> read_file_lines(App& app, std::unique_ptr<InFile>& file);

// Start-up: reads the map list, sets the window to the default view and the
// cursor to its centre. A missing list ends the program (ProgramExit) after
// the trap's "-NotFound" and the stop message.
void load_map_list(App& app);

}  // namespace kova
