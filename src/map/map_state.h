#pragma once
// State of the map display, one member of App: the map list read at
// start-up, the four-slot store of loaded maps and the choice of map for the
// window. The window's centre and range live in Settings (map_lat, map_lon,
// map_range).
#include "map/plot.h"
#include "map/projection.h"
#include <array>

#include "base/numbered.h"
#include <cstdint>
#include <string>
#include <vector>

namespace kova {

constexpr int kMaxMaps = 99;      // map-list entries, numbered 1..99
constexpr int kMaxRecords = 1000; // vector records of one slot, numbered 1..1000
constexpr int kMaxLabels = 99;    // labels of one slot, numbered 1..99
constexpr int kMapSlots = 4;      // slots 0..3
constexpr int kLabelWidth = 12;

struct MapListEntry {
    std::string name;  // file name exactly as written in the list
    double lat = 0;
    double lon = 0;    // west positive
    double range = 0;  // half the side of the square covered, nautical miles
};

// x == 0 marks an attribute record whose y is a colour; every other record
// is a point in map units.
struct MapRecord {
    int16_t x = 0;
    int16_t y = 0;
};

struct MapLabel {
    std::string text;  // exactly kLabelWidth characters, blank-padded
    double lat = 0;
    double lon = 0;    // west positive
    double max_range = 0;
};

struct MapSlot {
    std::string loaded_name;  // list name of the map held, "" while empty
    // True once a map file has been read into the slot: a slot that never
    // held one has scale 0 and must not be drawn.
    bool holds_map = false;
    double ref_lat = 0;
    double ref_lon = 0;  // west positive
    double scale = 0;    // map units per degree
    double spare = 0;    // header line 7, kept
    double usage = 0;    // redraws since the last eviction
    int record_count = 0;
    Numbered<MapRecord, kMaxRecords> records;  // [0] stays (0, 0)
    int label_count = 0;
    Numbered<MapLabel, kMaxLabels> labels;     // [0] unused
};

struct MapState {
    // ---- the map list
    Numbered<MapListEntry, kMaxMaps> list;  // [0] never used
    int last_map = 0;
    double default_lat = 0, default_lon = 0, default_range = 0;  // as read

    // ---- the choice for the window
    double centre_cos = 1;
    int current_map = 1;
    int previous_map = 1;
    int current_slot = -1;

    // ---- the store
    Numbered<MapSlot, kMapSlots - 1> slots;  // 0..kMapSlots-1
    int next_slot = 0;

    // ---- the projection of the last redraw, the display flags and the
    // pen and colour the vector drawing leaves for the next one
    Projection proj;
    DisplayFlags flags;
    VectorPen pen;

    // ---- station plotting
    PlotState plot;
    // Drawn over the present picture by Ctrl-R and G: a redraw of the tidy
    // map draws them again.
    bool rings_shown = false, grid_shown = false;

    // ---- border overview
    double min_border_range = 256;
    // (borders mode is ScreenState::borders)

    // ---- the modes of the plotting and the hook
    // (whether a station is hooked is ScreenState::hooked)
    bool show_all = true;  // plot all stations, not only marked ones
    // The circle around the station shown at the bottom rows: where it was
    // drawn, and on the tidy map the pixels it covered and those it drew.
    struct Ring {
        bool drawn = false;
        int x = 0, y = 0;
        std::vector<uint8_t> under, over;
    } hook_ring;
    // Where "+" and "-" step from: a POSITS index (kept in 0..count when used).
    int step_index = 0;
    // The POSITS list on screen is the one symbol type's list ("J" there):
    // Enter does not act on its rows.
    bool type_list_shown = false;

    // ---- the map window as start-up left it (the End key returns to it)
    double home_lat = 0, home_lon = 0, home_range = 0;

    // The last problem found while reading the list or a map file (the list
    // without its start marker, a map cut to the store's room, a map without
    // a scale), "" when none; shown on row 25 by the reader.
    std::string notice;
};

}  // namespace kova
