/*
 * The 640x350 mode keeps the struct's defaults; any other mode gets the Cga marker and scales.
 */
#include "base/geometry.h"

namespace kova {


Geometry geometry_for(ScreenMode mode) {
    Geometry g;
    g.mode = mode;
    if (mode == ScreenMode::Ega640x350) return g;
    g.marker = ScreenMarker::Cga;
    g.map_centre_y = 100;
    g.vscale = 0.5;
    g.cell_factor = 0.571429;
    g.cell = 8;
    return g;
}

}  // namespace kova
