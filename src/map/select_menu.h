#pragma once
// The map-feature keys' steps: the Select answer (the menu that asks is
// ui/map_keys.h), the mark filter (#), and the DF-line (X) and
// dead-reckoning (Ctrl-D) switches.
#include <string_view>

namespace kova {

struct App;

inline constexpr std::string_view kSelectQuestion =
    "Select: All, Boarder, Call, Dim, Heading, Label, MsgTrc, Road, Water, Tint ? _";
inline constexpr std::string_view kJustTypesNotice =
    "Just the selected station or object types are shown...                          ";

// What the map needs after a Select answer.
enum class SelectRedraw {
    None = 0,         // no answer
    Show = 1,         // choose and show the map again
    PlotStations = 2, // the stations over the present picture
    Labels = 3,       // the map labels over the present picture
};

// Applies one upper-case Select answer to the flags ("" for none) and says
// what must be drawn.
SelectRedraw apply_select_key(App& app, std::string_view key);

// #: shows only marked stations (and the selected type, if any).
void mark_filter(App& app);
// X and Ctrl-D: turn their switch over; turned on, the stations are drawn
// again over the present picture.
void df_lines_switch(App& app);
void dead_reckoning_switch(App& app);

}  // namespace kova
