#pragma once
// A start from the desktop without a map list: the maps are made first,
// with the operator's centre and range, by the map generator.
#include <optional>
#include <string_view>

#include "base/app.h"

namespace kova {

struct MapCentre {
    double lat = 0;  // north positive
    double lon = 0;  // east positive, as the map generator takes it
};

// "47.6,-122.3": two numbers, latitude within 80 degrees (the generator's
// limit), longitude within 180; nullopt for anything else.
std::optional<MapCentre> parse_map_centre(std::string_view text);
// The largest map's range in nautical miles, 1 to 2048; empty is 256.
std::optional<double> parse_map_range(std::string_view text);

// Asks in the window for the centre and the range, runs the generator with
// its progress on the screen and returns once the map list is there. Esc,
// or a generator that fails, ends the program (code 1) with the reason in a
// window and on the terminal.
void make_maps_first(App& app);

}  // namespace kova
