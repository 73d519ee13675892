#pragma once
// The G key: the locator grid over the map and the cursor's grid square.
#include <vector>

#include "base/app.h"

namespace kova {

// Meridian spacing (degrees) of the grid at a map range: fields of 20
// degrees at 600 or more, else squares of 2; parallels at half of it.
double grid_spacing(double map_range);

// Screen x of the grid meridians drawn (or y of the parallels): from the
// grid line on each side of the centre outward, until the step on the
// growing side passes the limit. centre is the centre's longitude (or
// latitude), pixels_per_degree the projection's factor, origin the screen
// place of the centre.
std::vector<double> grid_lines(double centre, double spacing, double pixels_per_degree, double origin,
                               double limit);

// Draws the grid and prints the cursor's locator on row 4.
void show_grid(App& app);
// The same over the present picture, without centring on a tracked station.
void draw_grid(App& app);

}  // namespace kova
