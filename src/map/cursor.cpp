#include "map/cursor.h"

#include <algorithm>
#include <cmath>

#include "base/app.h"
#include "base/colours.h"
#include "map/instrument_show.h"
#include "base/numbers.h"
#include "base/records.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "instruments/coords.h"
#include "instruments/instrument_state.h"
#include "instruments/weather.h"
#include "map/map_state.h"
#include "map/plot.h"
#include "map/projection.h"
#include "map/show.h"
#include "stations/tables.h"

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
    // Until something draws on the patch, taking the marker off and putting
    // it back would leave the same pixels (plot_entry skips that).
    s.watch(cs.marker_x - kPatchHalfWidth, cs.marker_y - kPatchHalfHeight, cs.marker_x + kPatchHalfWidth,
            cs.marker_y + kPatchHalfHeight);
}

void erase_cursor_marker(App& app) {
    CoordState& cs = app.coords;
    Framebuffer& s = app.plat.screen();
    if (!cs.marker_drawn) return;
    cs.marker_drawn = false;
    s.stop_watching();
    // Mended: over a list screen the old patch of the map came back.
    if (!map_is_shown(app.screen)) return;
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

// ---------------------------------------------------------------- hooking

namespace {


constexpr double kHookToleranceFactor = 0.0008;  // degrees per unit of window range
constexpr int kHookRadius = 20;
constexpr int kHookedRow = 22, kPosRow = 23, kBcnRow = 24;
constexpr size_t kPosShown = 76, kBcnShown = 75;  // record characters after "Pos:" and "Bcn:"
constexpr int kCallBoxRight = 128;
// Room for the longest distance and bearing text, " 12345.6 nm  Brg 359 ".
constexpr int kDistanceWidth = 24;
// Off the screen beyond these fractions of the window range (degrees).
constexpr double kOffScreenLon = 38, kOffScreenLat = 55;
// The tracked-station follow's limits and where it puts the station.
constexpr double kFollowDivisor = 75, kFollowLatShare = 0.7, kFollowBack = 0.8;

constexpr std::string_view kHookedBanner =
    "*****|  Move cursor then INS key to re-position   |   DEL key to delete  |*****";

int posits_last(const App& app) { return app.tables.posits.count(); }

bool live_row(const App& app, int k) { return k >= 0 && k <= posits_last(app); }

PlotEntry entry_at(const App& app, int k) {
    return unpack_entry(app.tables.posits.record(k), app.tables.posits[k].mark);
}

}  // namespace

std::string call9(const App& app, int k) {
    return pad(PositsView(app.tables.posits.record(k)).key(), kKeyLen);
}

namespace {

// The hook circle's patch: the ring of radius 20 and a pixel round it.
template <typename F>
void each_ring_pixel(const App& app, const MapState::Ring& r, F f) {
    int hw = kHookRadius + 1;
    int hh = int(std::ceil(kHookRadius * app.plat.screen().aspect())) + 1;
    size_t i = 0;
    for (int y = r.y - hh; y <= r.y + hh; ++y)
        for (int x = r.x - hw; x <= r.x + hw; ++x) f(x, y, i++);
}

void erase_hook_ring(App& app) {
    MapState::Ring& r = app.map.hook_ring;
    Framebuffer& s = app.plat.screen();
    if (!r.drawn) return;
    r.drawn = false;
    // Mended: another screen has taken the map's place and the ring went
    // with it; drawing or restoring it would spoil that screen.
    if (!map_is_shown(app.screen)) return;
    if (!app.settings.tidy_map || r.under.empty()) {
        s.circle(r.x, r.y, kHookRadius, kBlack);
        return;
    }
    // The tidy map gets back what the ring covered; what was drawn over
    // it since stays.
    each_ring_pixel(app, r, [&](int x, int y, size_t i) {
        if (i < r.over.size() && s.pixel(x, y) == r.over[i]) s.pset(x, y, r.under[i]);
    });
    r.under.clear();
    r.over.clear();
}

void draw_hook_ring(App& app, int x, int y, int colour) {
    MapState::Ring& r = app.map.hook_ring;
    Framebuffer& s = app.plat.screen();
    r.x = x;
    r.y = y;
    r.drawn = true;
    r.under.clear();
    r.over.clear();
    bool tidy = app.settings.tidy_map;
    // The cursor marker stays on top of the ring.
    bool marker = tidy && app.coords.marker_drawn;
    if (marker) erase_cursor_marker(app);
    if (tidy) each_ring_pixel(app, r, [&](int px, int py, size_t) { r.under.push_back(s.pixel(px, py)); });
    s.circle(x, y, kHookRadius, colour);
    if (tidy) each_ring_pixel(app, r, [&](int px, int py, size_t) { r.over.push_back(s.pixel(px, py)); });
    if (marker) draw_cursor_marker(app);
}

// The first LATEST row of the same station, -1 for none; the tables'
// current LATEST row stays what reception left.
int latest_row_of(const App& app, std::string_view record) {
    const StationTables& t = app.tables;
    int n = t.latest.count();
    for (int j = 0; j <= n; ++j)
        if (same_key(t.latest.record(j), record)) return j;
    return -1;
}

// " 12.3 nm  Brg 045 " from the own station to entry k; "" for the own
// station itself or while either has no position.
std::string distance_text(const App& app, int k) {
    if (k <= 0) return {};
    PlotEntry own = entry_at(app, 0), e = entry_at(app, k);
    if ((own.lat == 0 && own.lon == 0) || (e.lat == 0 && e.lon == 0)) return {};
    // An addition over the original (docs/QUIRKS.md): the great circle, in
    // nautical miles.
    double d = great_circle_distance(own.lat, own.lon, e.lat, e.lon);
    int b = great_circle_bearing(own.lat, own.lon, e.lat, e.lon);
    std::string deg = std::to_string(b);
    deg = std::string(3 - std::min<size_t>(3, deg.size()), '0') + deg;
    double tenths = round_even(d * 10) / 10;
    return number_display(tenths) + "nm  Brg " + deg + " ";
}

}  // namespace

double hook_tolerance(double window_range) { return window_range * kHookToleranceFactor; }

int station_near(const App& app, float lat, float lon) {
    // Kept: the lowest index within the tolerance, not the nearest station.
    double tol = hook_tolerance(app.settings.map_range);
    for (int i = 0; i <= posits_last(app); ++i) {
        PlotEntry e = entry_at(app, i);
        if (std::fabs(double(e.lat) - double(lat)) < tol && std::fabs(double(e.lon) - double(lon)) < tol) return i;
    }
    return -1;
}

void show_entry(App& app) {
    StationTables& t = app.tables;
    const Geometry& g = app.geo;
    Framebuffer& s = app.plat.screen();
    int k = t.current_posits;
    if (!live_row(app, k)) return;
    const std::string& rec = t.posits.record(k);
    PlotEntry e = entry_at(app, k);

    CoordState& cs = app.coords;
    if (e.lat != 0 || e.lon != 0) {
        cs.cursor_lat = e.lat;
        cs.cursor_lon = e.lon;
    } else {
        cs.cursor_lat = float(app.settings.map_lat);
        cs.cursor_lon = float(app.settings.map_lon);
    }
    show_position_readout(app);

    int colour = PositsView(rec).symbol() == PositsView::kWeatherSymbol ? kLightBlue : kLightGreen;
    if (app.screen.hooked) colour = kYellow;
    erase_hook_ring(app);
    if (map_is_shown(app.screen)) draw_hook_ring(app, cs.marker_x, cs.marker_y, colour);

    write_at(app, kHookedRow, 1, std::string(app.screen.hooked ? "Hooked " : "Cursr@ ") + call9(app, k));
    s.box(0, g.row_top(kHookedRow), kCallBoxRight, g.row_top(kPosRow), colour);
    // Beyond the old display: how far off the station is, and which way.
    // The field has no fixed width, so clear what the last station shown
    // left there: a shorter text, or none, must not leave a remnant.
    std::string dist = distance_text(app, k);
    int col = kCallBoxRight / 8 + 2;
    int left = 8 * (col - 1) - 4;
    s.fill_box(left, g.row_top(kHookedRow), 8 * (col - 1 + kDistanceWidth) + 3, g.row_top(kPosRow), kBlack);
    int width = int(dist.size());
    write_at(app, kHookedRow, col, pad(dist, kDistanceWidth));
    if (width > 0) s.box(left, g.row_top(kHookedRow), 8 * (col - 1 + width) + 3, g.row_top(kPosRow), colour);
    write_at(app, kPosRow, 1, "Pos:" + std::string(first_chars(PositsView(rec).tail(), kPosShown)));
    int j = latest_row_of(app, rec);
    if (j >= 0)
        write_at(app, kBcnRow, 1, "Bcn:" + std::string(first_chars(LatestView(t.latest.record(j)).text_field(), kBcnShown)));
    else  // Mended: the row kept the station shown before.
        write_at(app, kBcnRow, 1, std::string(4 + kBcnShown, ' '));
    s.box(0, g.row_top(kPosRow), kRightEdge, g.row_top(kMessageRow) - 1, colour);
    if (app.screen.hooked) {
        write_at(app, kMessageRow, 1, kHookedBanner);
        s.box(0, g.row_top(kMessageRow), kRightEdge, s.height() - 1, kYellow);
    }
}

void hook_current_entry(App& app) {
    app.screen.hooked = true;
    app.tables.hooked = app.tables.current_posits;
    show_entry(app);
}

void show_entry_unhooked(App& app) {
    app.screen.hooked = false;
    app.tables.hooked = -1;
    show_entry(app);
}

void hook_at_cursor(App& app) {
    int k = station_near(app, app.coords.cursor_lat, app.coords.cursor_lon);
    if (k >= 0) {
        app.tables.current_posits = k;
        hook_current_entry(app);
        return;
    }
    app.tables.current_posits = 0;
    write_at(app, kHookedRow, 1, "Nothing found...");
    unhook(app);
}

void unhook(App& app) {
    const Geometry& g = app.geo;
    app.plat.screen().box(0, g.row_top(kHookedRow), kCallBoxRight, g.row_top(kPosRow), kLightGreen);
    app.screen.hooked = false;
    erase_hook_ring(app);
    write_at(app, kMessageRow, 1, std::string(kTextColumns, ' '));
}

void unhook_key(App& app) {
    write_at(app, kHookedRow, 1, "Cursr@");
    app.tables.alarm = false;
    unhook(app);
}

int step_station(App& app, int direction) {
    StationTables& t = app.tables;
    int last = posits_last(app);
    // The list may have shrunk since the last step.
    app.map.step_index = std::clamp(app.map.step_index, 0, last);
    int k = app.map.step_index + direction;
    if (k > last) k = 0;
    if (k < 0) k = last;
    app.map.step_index = k;
    t.current_posits = k;
    PlotEntry e = entry_at(app, k);
    // Kept: either coordinate 0 makes the position invalid here.
    if (e.lat == 0 || e.lon == 0) {
        write_at(app, kMessageRow, 1, " *** Next station, " + call9(app, k) + "has invalid position report.   *** ");
        return -1;
    }
    show_entry_unhooked(app);
    const Settings& s = app.settings;
    bool off = std::fabs(s.map_lon - e.lon) > s.map_range / kOffScreenLon ||
               std::fabs(s.map_lat - e.lat) > s.map_range / kOffScreenLat;
    return off ? k : -1;
}

void step_weather_station(App& app) {
    int& step = app.instruments.weather_step;
    int found = -1;
    for (int i = std::max(step + 1, 0); i <= posits_last(app); ++i) {
        if (PositsView(app.tables.posits.record(i)).symbol() == PositsView::kWeatherSymbol) {
            found = i;
            break;
        }
    }
    step = found;
    if (found >= 0) {
        show_weather(app, found);
        app.tables.current_posits = found;
        show_entry_unhooked(app);
    } else {
        write_at(app, 1, 17, std::string(34, ' '));
    }
    write_at(app, kMessageRow, 1, std::string(kTextColumns, ' '));
}

void centre_on_entry(App& app, int row) {
    if (!live_row(app, row)) return;
    app.tables.current_posits = row;
    PlotEntry e = entry_at(app, row);
    if (e.lat != 0 && e.lon != 0) {
        app.settings.map_lat = e.lat;
        app.settings.map_lon = e.lon;
    }
    choose_and_show(app);
    app.tables.current_posits = row;
    show_entry_unhooked(app);
}

void follow_tracked_station(App& app, int slot) {
    if (app.tables.tracked < 0 || slot != app.tables.tracked || !live_row(app, slot)) return;
    PlotEntry e = entry_at(app, slot);
    // Mended: a tracked entry without a position would take the map to 0, 0.
    if (e.lat == 0 && e.lon == 0) return;
    Settings& s = app.settings;
    double dlat = s.map_lat - e.lat, dlon = s.map_lon - e.lon;
    double lon_limit = s.map_range / (app.map.centre_cos * kFollowDivisor);
    double lat_limit = s.map_range * kFollowLatShare / kFollowDivisor;
    auto sgn = [](double v) { return v > 0 ? 1.0 : v < 0 ? -1.0 : 0.0; };
    if (std::fabs(dlon) > lon_limit) {
        dlat = 0;
        dlon = kFollowBack * lon_limit * sgn(dlon);
    } else if (std::fabs(dlat) > lat_limit) {
        dlon = 0;
        dlat = kFollowBack * lat_limit * sgn(dlat);
    } else {
        return;
    }
    s.map_lon = e.lon - dlon;
    s.map_lat = e.lat - dlat;
    choose_and_show(app);
    app.tables.current_posits = slot;
    show_entry_unhooked(app);
}

void show_own_station(App& app, bool plot) {
    app.tables.current_posits = 0;
    if (plot) plot_entry(app, 0);
}

void cursor_to_own_position(App& app) {
    PlotEntry e = entry_at(app, 0);
    if (e.lat == 0 && e.lon == 0) return;
    app.coords.cursor_lat = e.lat;
    app.coords.cursor_lon = e.lon;
}

}  // namespace kova
