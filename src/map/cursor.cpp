#include "map/cursor.h"

#include <algorithm>
#include <cmath>

#include "base/app.h"
#include "instruments/coords.h"
#include "map/projection.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

int screen_coordinate(double v) {
    // The screen cuts what falls outside; keep far points representable.
    if (!std::isfinite(v)) return -100000;
    return int(std::lround(std::clamp(v, -100000.0, 100000.0)));
}

constexpr int kMarkerRadius = 4, kMarkerColour = kYellow;
// The patch the outlined marker covers: rings of radius 3 to 5.
constexpr int kPatchHalfWidth = 6, kPatchHalfHeight = 5;

template <typename F>
void each_patch_pixel(const CoordState& cs, F f) {
    size_t i = 0;
    for (int y = cs.marker_y - kPatchHalfHeight; y <= cs.marker_y + kPatchHalfHeight; ++y)
        for (int x = cs.marker_x - kPatchHalfWidth; x <= cs.marker_x + kPatchHalfWidth; ++x) f(x, y, i++);
}
}  // namespace

void draw_cursor_marker(App& app) {
    CoordState& cs = app.coords;
    Framebuffer& s = app.plat.screen();
    cs.marker_drawn = true;
    if (!app.settings.tidy_map) {
        s.circle(cs.marker_x, cs.marker_y, kMarkerRadius, kMarkerColour);
        return;
    }
    // Outlined in black, so that it shows over a symbol of its own colour.
    cs.marker_under.clear();
    each_patch_pixel(cs, [&](int x, int y, size_t) { cs.marker_under.push_back(s.pixel(x, y)); });
    s.circle(cs.marker_x, cs.marker_y, kMarkerRadius + 1, kBlack);
    s.circle(cs.marker_x, cs.marker_y, kMarkerRadius - 1, kBlack);
    s.circle(cs.marker_x, cs.marker_y, kMarkerRadius, kMarkerColour);
    cs.marker_over.clear();
    each_patch_pixel(cs, [&](int x, int y, size_t) { cs.marker_over.push_back(s.pixel(x, y)); });
}

void erase_cursor_marker(App& app) {
    CoordState& cs = app.coords;
    Framebuffer& s = app.plat.screen();
    if (!cs.marker_drawn) return;
    cs.marker_drawn = false;
    if (!app.settings.tidy_map || cs.marker_under.empty()) {
        s.circle(cs.marker_x, cs.marker_y, kMarkerRadius, kBlack);
        return;
    }
    // Pixels drawn over since stay as they are now.
    each_patch_pixel(cs, [&](int x, int y, size_t i) {
        if (i < cs.marker_over.size() && s.pixel(x, y) == cs.marker_over[i]) s.pset(x, y, cs.marker_under[i]);
    });
    cs.marker_under.clear();
}

void show_position_readout(App& app) {
    CoordState& cs = app.coords;
    Framebuffer& s = app.plat.screen();

    erase_cursor_marker(app);
    double x = 0, y = 0;
    if (project_to_screen(app, cs.cursor_lat, cs.cursor_lon, x, y)) {
        cs.marker_x = screen_coordinate(x);
        cs.marker_y = screen_coordinate(y);
        draw_cursor_marker(app);
    }

    LatLonFields f = format_lat_lon(cs.cursor_lat, cs.cursor_lon);
    cs.current_position_text = "/" + f.lat + "/" + f.lon;

    double now = app.plat.clock().seconds();
    if (std::fabs(now - app.screen.last_key_time) > 0.1) {
        ReadoutLines r = readout_lines(app.settings.map_range, f);
        s.locate(1, 1);
        s.print(r.rng);
        s.locate(2, 1);
        s.print(r.lat);
        s.locate(3, 1);
        s.print(r.lon);
        s.box(0, 0, 126, app.geo.row_bottom(kReadoutLastRow), kLightRed);
        cs.readout_pending = false;
    } else {
        cs.readout_pending = true;
    }
}

void cursor_readout(App& app) { show_position_readout(app); }

bool cursor_readout_pending(App& app) { return app.coords.readout_pending; }

// Hooking and the hooked-station commands are not built yet: each of
// these does nothing.
void show_own_station(App&, bool) {}
void centre_on_entry(App&, int) {}
void cursor_to_own_position(App&) {}
void enter_key(App&) {}
void hook_at_cursor(App&) {}
void follow_tracked_station(App&, int) {}

}  // namespace kova
