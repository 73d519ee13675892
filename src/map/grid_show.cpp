#include "map/grid_show.h"

#include <cmath>

#include "instruments/grid.h"
#include "map/projection.h"
#include "map/cursor.h"
#include "instruments/coords.h"
#include "map/map_state.h"
#include "stations/tables.h"
#include "base/colours.h"

namespace kova {

namespace {

constexpr double kFieldRange = 600;
constexpr double kFieldWidth = 20, kSquareWidth = 2;
constexpr double kStopPixels = 9999;
constexpr int kGridColour = kBlue;
constexpr int kReadoutColour = kLightGreen;
// A flat projection (a centre at a pole) makes no step on the screen; a
// grid of one turn of the earth is all there is to draw.
constexpr double kMostDegrees = 360;

}  // namespace

double grid_spacing(double map_range) { return map_range >= kFieldRange ? kFieldWidth : kSquareWidth; }

std::vector<double> grid_lines(double centre, double spacing, double pixels_per_degree, double origin,
                               double limit) {
    std::vector<double> out;
    if (!(spacing > 0) || !std::isfinite(centre) || !std::isfinite(pixels_per_degree)) return out;
    // Grid lines below and above the centre value; the one below lies on
    // the growing side of the screen (east of the centre for west-positive
    // longitudes, south for latitudes).
    const double below = std::floor(centre / spacing) * spacing;
    const double above = below + spacing;
    for (double step = 0; step <= kMostDegrees; step += spacing) {
        double grow = (centre - (below - step)) * pixels_per_degree + origin;
        double shrink = (centre - (above + step)) * pixels_per_degree + origin;
        out.push_back(grow);
        out.push_back(shrink);
        if (grow > limit) break;
    }
    return out;
}

void show_grid(App& app) {
    if (app.tables.tracked >= 0) {
        app.tables.current_posits = app.tables.tracked;
        centre_on_entry(app, app.tables.tracked);
    }
    draw_grid(app);
}

void draw_grid(App& app) {
    app.map.grid_shown = true;
    Framebuffer& scr = app.plat.screen();
    const Projection& p = app.map.proj;
    const double v = app.geo.vscale;
    const double sp = grid_spacing(app.settings.map_range);
    const int bottom = int(std::lround(350 * v));

    for (double x : grid_lines(p.centre_lon, sp, p.e * p.f, kScreenCentreX, kStopPixels)) {
        if (x < -0.5 || x > scr.width()) continue;
        int px = to_pixel(x);
        scr.line(px, 0, px, bottom, kGridColour);
    }
    for (double y : grid_lines(p.centre_lat, sp / 2, p.ev, p.y0, kStopPixels * v)) {
        if (y < -0.5 || y > scr.height()) continue;
        int py = to_pixel(y);
        scr.line(0, py, 640, py, kGridColour);
    }
    scr.locate(4, 1);
    scr.print(" Grid-SQ " + cursor_locator(app.coords.cursor_lat, app.coords.cursor_lon), true);
    scr.box(0, 0, 126, to_pixel(56 * v), kReadoutColour);
}

}  // namespace kova
