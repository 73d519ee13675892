/*
 * Works out the factors of a map window once, then applies them to turn positions into pixels and
 * pixels back into positions. make_projection fills a Projection; project() and
 * screen_to_position() use the same two equations in opposite directions, so a change to one must
 * be matched in the other.
 */
#include "map/projection.h"

#include <cmath>

#include "base/app.h"
#include "map/map_state.h"

namespace kova {

Projection make_projection(double centre_lat, double centre_lon, double window_range, double centre_cos,
                           const Geometry& geo, double scale, double ref_lat, double ref_lon) {
    Projection p;
    p.valid = true;
    p.centre_lat = centre_lat;
    p.centre_lon = centre_lon;
    p.y0 = geo.map_centre_y;
    p.v = geo.vscale;
    // A window range of 250 gives 10000 / 250 = 40 pixels per degree of latitude, before the
    // vertical factor.
    p.e = kRangeScale / window_range;
    p.f = kPixelShape * centre_cos;
    p.ev = p.e * p.v;
    // A slot without a usable scale has no map units to place.
    if (std::isfinite(scale) && scale != 0) {
        p.e_s = p.e / scale;
        p.ef_s = p.e_s * p.f;
        // Map unit 0 lies at the reference point, so these offsets equal what project() gives for
        // ref_lat and ref_lon.
        p.x_offset = (centre_lon - ref_lon) * p.e * p.f + kScreenCentreX;
        p.y_offset = (centre_lat - ref_lat) * p.ev + p.y0;
    }
    return p;
}

ScreenPoint project(const Projection& p, double lat, double lon) {
    return {(p.centre_lon - lon) * p.e * p.f + kScreenCentreX, (p.centre_lat - lat) * p.ev + p.y0};
}

ScreenPoint project(const App& app, double lat, double lon) { return project(app.map.proj, lat, lon); }

int to_pixel(double v) {
    // The screen cuts what falls outside; keep far points representable.
    constexpr double kFar = 100000;
    // NaN fails v > 0 and so lands at -100000, like minus infinity.
    if (!std::isfinite(v)) return v > 0 ? int(kFar) : -int(kFar);
    if (v > kFar) return int(kFar);
    if (v < -kFar) return -int(kFar);
    return int(std::nearbyint(v));
}

bool project_to_screen(const App& app, float lat, float lon, double& x, double& y) {
    if (!app.map.proj.valid || app.screen.mode != DisplayMode::Map) return false;
    ScreenPoint p = project(app, lat, lon);
    x = p.x;
    y = p.y;
    return true;
}

bool screen_to_position(const App& app, double x, double y, float& lat, float& lon) {
    const Projection& p = app.map.proj;
    if (!p.valid || app.screen.mode != DisplayMode::Map) return false;
    double ef = p.e * p.f, ev = p.e * p.v;
    // Written as !(x > 0) so that NaN is turned away as well as zero, before the divisions below.
    if (!(ef > 0) || !(ev > 0)) return false;
    lon = float(p.centre_lon - (x - kScreenCentreX) / ef);
    lat = float(p.centre_lat - (y - p.y0) / ev);
    return true;
}

}  // namespace kova
