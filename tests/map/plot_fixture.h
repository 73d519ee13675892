#pragma once
// A map window ready for plotting: centre 39 N 77 W, window range 8 on the
// 640x350 screen (e = 1250), present stamp 151200, the screen black.
#include <cmath>
#include <string>

#include "app/app.h"
#include "support/fake_platform.h"
#include "base/numbers.h"
#include "base/geometry.h"
#include "map/plot.h"
#include "map/projection.h"
#include "support/app_setup.h"

namespace kova::test {

struct PlotFixture {
    static constexpr double kLat = 39, kLon = 77, kRange = 8;

    FakePlatform plat;
    App app{plat};

    PlotFixture() {
        plat.set_screen_mode(ScreenMode::Ega640x350);
        app.geo = geometry_for(ScreenMode::Ega640x350);
        app.settings.map_lat = kLat;
        app.settings.map_lon = kLon;
        app.map.centre_cos = std::cos(kLat / 57.296);
        set_range(kRange);
        test::set_time_group(app, "151200");
        test::show_screen(app, DisplayMode::Map);
    }

    // The factors a redraw at this range makes (no map slot needed here).
    void set_range(double range) {
        app.settings.map_range = range;
        app.map.proj = make_projection(kLat, kLon, range, app.map.centre_cos, app.geo, 0, 0, 0);
    }

    // Screen pixels of a distance (nautical miles) due east.
    double east_pixels(double miles) const {
        return miles / (60 * app.map.centre_cos) * app.map.proj.e * app.map.proj.f;
    }

    Framebuffer& screen() { return plat.screen(); }
    uint8_t px(int x, int y) { return screen().pixel(x, y); }

    // Longitude (west positive) whose point lies at screen x on the centre row.
    double lon_at_x(double x) const {
        const Projection& p = app.map.proj;
        return kLon - (x - 320) / (p.e * p.f);
    }

    // An entry heard now at the centre, with the given kind and symbol.
    static PlotEntry entry(char kind = '@', char symbol = 'o') {
        PlotEntry e;
        e.call = "N0CALL-9";
        e.heard = "@151200";
        e.report_time = std::string(1, kind) + "151200";
        e.kind = kind;
        e.symbol = symbol;
        e.lat = float(kLat);
        e.lon = float(kLon);
        return e;
    }

    int count_colour(int colour) {
        int n = 0;
        for (uint8_t v : screen().pixels()) n += v == colour;
        return n;
    }
    int count_lit() {
        int n = 0;
        for (uint8_t v : screen().pixels()) n += v != 0;
        return n;
    }
};

}  // namespace kova::test
