#pragma once
// Map files and the four-slot map store that holds the loaded ones.
#include <string>
#include <string_view>
#include <vector>

#include "base/app.h"
#include "map/map_state.h"

namespace kova {

constexpr int kMapHeaderLines = 8;
constexpr double kMaxWindowRange = 8192;
constexpr double kMinWindowRange = 0.125;

struct MapFileRead {
    bool header_complete = false;  // all eight header lines were there
    bool ended = false;            // the vector section ended with code -1
    int records_dropped = 0;       // vector records beyond the store's room
    int labels_dropped = 0;        // labels beyond the store's room
    bool cut() const { return records_dropped > 0 || labels_dropped > 0; }
};

// Reads the lines of a map file (line ends removed) into the slot's header,
// records and labels; the slot's name, flag and usage count are left alone.
// Point y values are multiplied by the vertical map factor and rounded.
MapFileRead parse_map_file(MapSlot& slot, const std::vector<std::string>& lines, double vertical_factor);

// A slot can be drawn once it holds a map with a usable scale; a slot that
// never held one has scale 0.
bool slot_drawable(const MapSlot& slot);

// The slot holding the map of that list name (exact comparison, the higher
// slot when two match), -1 when none.
int find_slot(const MapState& m, std::string_view name);

// The eviction rule: when every slot has been filled in turn, the least used
// slot becomes the next one and all usage counts restart at 1.
void make_room(MapState& m);

// The window range held between the store's limits.
double clamp_window_range(double range);

std::string loading_text(std::string_view name);
std::string map_cut_text(std::string_view name, const MapFileRead& r);
std::string no_scale_text(std::string_view name);

// Loads the current map's file into the next slot. A file that cannot be
// opened leaves the store as it is and makes slot 0 current (check
// slot_drawable before drawing from it).
void load_current_map(App& app);

// Makes sure the current map is in the store (loading it when it is not)
// and clamps the window range: the first steps of showing the current map.
// Returns the current slot.
int bring_in_current_map(App& app);

}  // namespace kova
