#pragma once
// Showing the map: the choice of map for the window, the show sequence, the
// window operations behind the zoom, view and border keys, and the border
// overview that outlines every listed map.
#include <string>

#include "base/app.h"

namespace kova {

// Chooses the map holding the window, marks the screen "MAP" and shows it.
void choose_and_show(App& app);
// The same for callers outside the map: draws it, shows the cursor and
// plots the stations.
void select_and_draw_map(App& app);
// Centres the map on the cursor and redraws it (after a paging key changed the range).
void zoom_map(App& app);
// Brings the current map into the store and draws the whole picture:
// map, cursor, stations, hints and borders.
void show_current_map(App& app);
// Centre := cursor, then choose and show.
void centre_on_cursor(App& app);
// Window range times factor about the cursor (PgUp 2, PgDn 0.5, Ctrl-PgUp
// 8, Ctrl-PgDn 0.125, Home 1).
void zoom_about_cursor(App& app, double factor);
// End: the window as start-up left it.
void return_to_startup_view(App& app);
// "1": the default view of the map list's first three lines.
void show_default_view(App& app);
// "7": the previous map in place of the current one, not chosen again.
void show_previous_map(App& app);

// Border colour of a listed map by its range.
int border_colour(double range);
// The outlines and names of the listed maps over the present picture.
void border_overview(App& app);
// " Showing BORDERS ..." with the minimum border range.
std::string borders_caption(double min_border_range);

// Keys of the border overview: Alt-M, the space bar, F3 and F4.
void toggle_borders(App& app);
void space_bar(App& app);
void smaller_borders(App& app);
void larger_borders(App& app);

// Once a second: when a station was drawn at a new place, the map and the
// stations again (keeping the rings, the grid, the cursor and the control
// panel), so that the old symbol and label go. Waits while a screen that
// the redraw would wipe is up. Only on the tidy map.
void redraw_moved_stations(App& app);

// Ctrl-R: two rings around the map centre, about 196 and 98 pixels.
void range_rings(App& app);

// The cursor keys: moves of so many pixels (of latitude on the present
// screen) east, west, north or south, then the cursor readout.
void move_cursor(App& app, double north_pixels, double west_pixels);

}  // namespace kova
