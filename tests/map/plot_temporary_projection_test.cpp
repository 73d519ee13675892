// The projection's own definition is not in the tree yet; the plotting
// tests link against this copy of its formula. Remove it when the map
// drawing's projection.cpp arrives.
#include "core/app.h"
#include "map/projection.h"

namespace kova {

ScreenPoint project(const App& app, double lat, double lon) {
    const Projection& p = app.map.proj;
    return {(p.centre_lon - lon) * p.e * p.f + 320, (p.centre_lat - lat) * p.ev + app.geo.map_centre_y};
}

}  // namespace kova
