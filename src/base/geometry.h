#pragma once
// Values the graphics mode decides, used by every drawing routine.
#include <string_view>

#include "platform/screen.h"

namespace kova {

// The screen marker: which family of graphics modes start-up settled on.
enum class ScreenMarker { Ega, Cga };

struct Geometry {
    ScreenMarker marker = ScreenMarker::Ega;
    ScreenMode mode = ScreenMode::Ega640x350;
    int map_centre_y = 175;      // vertical centre of the map area
    double vscale = 1;           // vertical drawing scale
    double cell_factor = 1;      // text-cell height factor
    int cell = 14;               // text-cell height in pixels

    // Pixel row where text row r (1..25) begins.
    int row_top(int r) const { return (r - 1) * cell; }
    int row_bottom(int r) const { return r * cell - 1; }
};

Geometry geometry_for(ScreenMode mode);

}  // namespace kova
