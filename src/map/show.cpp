#include "map/show.h"

#include <cmath>

#include "base/channels.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "instruments/coords.h"
#include "map/draw.h"
#include "map/grid_show.h"
#include "map/mapfile.h"
#include "map/maplist.h"
#include "map/plot.h"
#include "map/cursor.h"
#include "map/map_state.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

constexpr double kMinBorderFloor = 0.25;
constexpr double kRingDivisor1 = 51, kRingDivisor2 = 102;
constexpr int kRingColour = kLightGrey;

// The window set to a stored view, and the map for it shown.
void show_view(App& app, double lat, double lon, double range) {
    app.settings.map_lat = lat;
    app.settings.map_lon = lon;
    app.settings.map_range = range;
    choose_and_show(app);
}

}  // namespace

void choose_and_show(App& app) {
    const Settings& s = app.settings;
    choose_map(app.map, s.map_lat, s.map_lon, s.map_range);
    app.screen.mode = DisplayMode::Map;
    show_current_map(app);
}

void show_current_map(App& app) {
    Settings& s = app.settings;
    // Mended: the previous-map key reaches here without the choice, also
    // from a list screen; the map it draws is on the screen all the same,
    // so the screen name says so.
    app.screen.mode = DisplayMode::Map;
    bring_in_current_map(app);  // finds or loads the slot, clamps the range
    redraw_map_window(app);
    if (s.tnc_kind != "TNC") write_at(app, 1, 24, "POSITS retrieved at Default Positions");
    app.coords.cursor_lat = float(s.map_lat);
    app.coords.cursor_lon = float(s.map_lon);
    show_position_readout(app);
    plot_all_entries(app);
    if (app.screen.hooked) hook_at_cursor(app);
    if (s.own_position_unset) first_run_hint(app);
    if (!app.map.show_all) show_filter_caption(app);
    if (app.screen.borders) border_overview(app);
}

void centre_on_cursor(App& app) {
    app.settings.map_lat = app.coords.cursor_lat;
    app.settings.map_lon = app.coords.cursor_lon;
    choose_and_show(app);
}

void zoom_about_cursor(App& app, double factor) {
    app.settings.map_range *= factor;
    centre_on_cursor(app);
}

void return_to_startup_view(App& app) {
    show_view(app, app.map.home_lat, app.map.home_lon, app.map.home_range);
}

void show_default_view(App& app) {
    const MapState& m = app.map;
    show_view(app, m.default_lat, m.default_lon, m.default_range);
}

void show_previous_map(App& app) {
    app.map.show_all = true;
    std::swap(app.map.current_map, app.map.previous_map);
    show_current_map(app);
}

int border_colour(double range) {
    int colour = kWhite;
    if (range > 8) colour = kLightBlue;
    if (range > 16) colour = kLightGreen;
    if (range > 32) colour = kYellow;
    if (range > 64) colour = kLightRed;
    if (range > 128) colour = kLightCyan;
    if (range > 256) colour = kLightMagenta;
    return colour;
}

std::string borders_caption(double min_border_range) {
    return " Showing BORDERS of all MAPS in  MAPLIST.MAP file with ranges greater than" +
           number_display(min_border_range);
}

void border_overview(App& app) {
    MapState& m = app.map;
    const Projection& p = m.proj;
    const double window = app.settings.map_range;
    const double v = app.geo.vscale;
    Framebuffer& scr = app.plat.screen();

    if (m.min_border_range < kMinBorderFloor) m.min_border_range = kMinBorderFloor;
    for (int i = 1; i <= m.last_map && i <= kMaxMaps; ++i) {
        const MapListEntry& e = m.list[i];
        double x = (p.centre_lon - e.lon) * p.e * p.f + kScreenCentreX;
        double y = (p.centre_lat - e.lat) * p.e * v + p.y0;
        double h = e.range * p.e * v / 60;
        // Kept as the original draws it: the width takes the cosine once
        // more and the 4:3 factor of 640 by 400 instead of the pixel shape.
        double w = h / (v * 400) * 640 * m.centre_cos;
        if (window / 2 < m.min_border_range) m.min_border_range = window / 2;
        if (!(e.range > m.min_border_range)) continue;
        scr.box(to_pixel(x - w), to_pixel(y - h), to_pixel(x + w), to_pixel(y + h), border_colour(e.range));
        if (auto at = text_place(e.name, x + w, y + h, v)) {
            scr.locate(at->row, at->col);
            if (e.range > window / 4) scr.print(e.name);
        }
    }
    write_at(app, kPanelRow, 1, borders_caption(m.min_border_range));
    write_at(app, kMessageRow, 1, " Use SPACE BAR to cancel.  Use F3 to see smaller maps and F4 to see larger maps.");
    frame_rows(app, kPanelRow, kMessageRow, kYellow);
}

void toggle_borders(App& app) {
    app.screen.borders = !app.screen.borders;
    choose_and_show(app);
}

void space_bar(App& app) {
    app.map.show_all = true;  // ends the symbol and mark filters too
    app.screen.borders = false;
    choose_and_show(app);
}

void smaller_borders(App& app) {
    app.map.min_border_range /= 2;
    border_overview(app);
}

void larger_borders(App& app) {
    app.map.min_border_range *= 2;
    choose_and_show(app);
}

void range_rings(App& app) {
    const Projection& p = app.map.proj;
    Framebuffer& scr = app.plat.screen();
    double range = app.settings.map_range;
    int y = app.geo.map_centre_y;
    app.map.rings_shown = true;
    scr.circle(int(kScreenCentreX), y, to_pixel(p.e * range / kRingDivisor1), kRingColour);
    scr.circle(int(kScreenCentreX), y, to_pixel(p.e * range / kRingDivisor2), kRingColour);
}

void move_cursor(App& app, double north_pixels, double west_pixels) {
    CoordState& cs = app.coords;
    const double unit = app.map.proj.ev;
    cs.cursor_lat = float(cs.cursor_lat + north_pixels / unit);
    cs.cursor_lon = float(cs.cursor_lon + west_pixels / unit);
    show_position_readout(app);
}

namespace {
// Screens over the map that a redraw would wipe: the border overview, a
// hooked station's rows, the on-screen help, the raw packet view.
bool redraw_would_wipe(const App& app) {
    return app.screen.mode != DisplayMode::Map || map_overlaid(app.screen);
}
}  // namespace

void redraw_moved_stations(App& app) {
    MapState& m = app.map;
    if (!app.settings.tidy_map || !m.plot.moved || redraw_would_wipe(app)) return;
    if (m.current_slot < 0 || !m.proj.valid) return;
    Settings& s = app.settings;
    Framebuffer& scr = app.plat.screen();
    const bool rings = m.rings_shown, grid = m.grid_shown;
    // The control panel or the NETCON caution on row 24 stays.
    const ScreenState::Row24 row24_shown = app.screen.row24;
    // The weather or DF display on row 1 stays too (plotting never wiped it).
    const int box = app.screen.instrument_box;
    const int box_bottom = int(std::lround(kInstrumentBoxBottom * app.geo.vscale));
    const std::string row1 = scr.row_text(1).substr(kInstrumentCol - 1, kInstrumentWidth);
    int fg = scr.fg(), bg = scr.bg();

    redraw_map_window(app);
    if (s.tnc_kind != "TNC") write_at(app, 1, 24, "POSITS retrieved at Default Positions");
    show_position_readout(app);  // the cursor where the operator left it
    plot_all_entries(app);
    if (s.own_position_unset) first_run_hint(app);
    if (!app.map.show_all) show_filter_caption(app);
    if (rings) range_rings(app);
    if (grid) {
        erase_cursor_marker(app);
        draw_grid(app);
        draw_cursor_marker(app);
    }
    if (row24_shown == ScreenState::Row24::Panel) control_panel(app);
    if (box != 0) {
        write_at(app, 1, kInstrumentCol, row1);
        scr.box(kInstrumentBoxLeft, 0, kInstrumentBoxRight, box_bottom, box);
        app.screen.instrument_box = box;
    }
    if (row24_shown == ScreenState::Row24::Netcon) {
        write_at(app, kPanelRow, 1, kNetconCaution);
        frame_rows(app, kPanelRow, kPanelRow, kLightRed);
        app.screen.row24 = ScreenState::Row24::Netcon;
    }
    scr.set_colour(fg, bg);
}

// ---- the call points of start-up and the paging keys

void select_and_draw_map(App& app) { choose_and_show(app); }
void zoom_map(App& app) { centre_on_cursor(app); }

}  // namespace kova
