#include "map/plot.h"

#include <algorithm>
#include <cmath>

#include "base/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "instruments/coords.h"
#include "map/projection.h"
#include "map/symbols.h"
#include "stations/tables.h"
#include "map/map_state.h"
#include "map/cursor.h"
#include "base/colours.h"

namespace kova {

namespace {

namespace col = posits_col;

constexpr uint16_t kSolid = 0xFFFF;
constexpr int kColourOld = 7, kColourDeadReckoned = 11, kColourDf = 14, kColourVector = 15;
constexpr double kOldHours = 2;

double field_number(std::string_view field) {
    return field.find('%') != std::string_view::npos ? 0 : text_to_number(field);
}

// Hours of a DDHHMM written from position first of a text.
double stamp_hours(std::string_view t, int first) {
    return text_to_number(columns(t, first, 2)) * 24 + text_to_number(columns(t, first + 2, 2)) +
           text_to_number(columns(t, first + 4, 2)) / 60;
}

bool is_blank_symbol(const PlotEntry& e) { return e.symbol == ' '; }

// The offset line: from the position along the course for a distance
// (nautical miles, at most four window ranges), with a circle of radius 3
// at its start. Gives the end point.
LatLon offset_line(App& app, const PlotEntry& e, LatLon from, double distance, int colour, uint16_t style) {
    distance = std::min(distance, 4 * app.settings.map_range);
    LatLon to = offset_along_course(from.lat, from.lon, float(e.course), float(distance), float(app.map.centre_cos));
    ScreenPoint a = project(app, from.lat, from.lon), b = project(app, to.lat, to.lon);
    Framebuffer& s = app.plat.screen();
    int ax = to_pixel(a.x), ay = to_pixel(a.y);
    if (app.map.plot.shapes) {
        if (!is_blank_symbol(e)) s.line(ax, ay, to_pixel(b.x), to_pixel(b.y), colour, style);
        s.circle(ax, ay, 3, colour);
    }
    app.trap.crash.x1 = b.x;
    app.trap.crash.y1 = b.y;
    return to;
}

bool passes_filter(const App& app, const PlotEntry& e) {
    if (app.map.show_all) return true;
    return e.marked || app.map.plot.selected_symbol == std::string(1, e.symbol);
}

void direction_line(App& app, const PlotEntry& e, LatLon pos, double X, double Y) {
    if (e.symbol == '\\') {
        if (!(e.course > 0 && e.speed >= 1 && app.settings.df)) return;
        PlotState& ps = app.map.plot;
        uint16_t style = 0;
        if (df_line_style(e.speed, style)) {
            ps.df_style = style;
            ps.df_style_set = true;
        } else {
            // No code for this one: the last DF line's style, none before it.
            style = ps.df_style_set ? ps.df_style : 0;
        }
        offset_line(app, e, pos, 4 * app.settings.map_range, kColourDf, style);
        return;
    }
    if (!app.map.flags.heading || e.course == 0 || !(e.speed >= 0)) return;
    double len = 9 * std::log(e.speed + 2);
    double angle = (90 - e.course) / 57.3;
    double X2 = X + std::cos(angle) * len / app.map.centre_cos;
    double Y2 = Y - std::sin(angle) * len * app.geo.vscale;
    app.trap.crash.x1 = X2;
    app.trap.crash.y1 = Y2;
    if (!is_blank_symbol(e))
        app.plat.screen().line(to_pixel(X), to_pixel(Y), to_pixel(X2), to_pixel(Y2), kColourVector);
}

// A call label of the tidy map: to the right of the symbol as usual, else
// left of it, above or below it, wherever no label drawn before stands;
// left out when every side is taken.
void tidy_call_label(App& app, const PlotEntry& e, double X, double Y, size_t room) {
    PlotState& ps = app.map.plot;
    double v = app.geo.vscale;
    const int len = int(e.call.size());
    const int owner = ps.plotting_slot >= 0 ? ps.plotting_slot + 1 : -2;
    const int row = int(round_even(Y / (14 * v)));
    const int symbol_row = int(std::floor(Y / (14 * v))) + 1;
    const int symbol_col = int(std::floor(X / 8)) + 1;
    struct Place {
        int row, col, len;
    } places[] = {
        {row, int(round_even(X / 8 + 3)), int(std::min(room, e.call.size()))},
        {row, symbol_col - 2 - len, len},
        {symbol_row - 1, symbol_col - len / 2, len},
        {symbol_row + 1, symbol_col - len / 2, len},
    };
    for (const Place& p : places) {
        if (p.len <= 0 || !claim_label_cells(ps, p.row, p.col, p.len, owner)) continue;
        Framebuffer& s = app.plat.screen();
        s.locate(p.row, p.col);
        s.print(e.call.substr(0, size_t(p.len)));
        return;
    }
}

void call_label(App& app, const PlotEntry& e, double X, double Y) {
    double v = app.geo.vscale, range = app.settings.map_range;
    if (!app.map.flags.call) return;
    if (!(Y > 14 * v && Y < 349 * v && X > 8 && X < 616)) return;
    Framebuffer& s = app.plat.screen();
    s.locate(int(round_even(Y / (14 * v))), int(round_even(X / 8 + 3)));
    if (is_blank_symbol(e)) return;
    if (e.symbol == '?' && range < 8) return;
    if (e.symbol == 'G' && range < 128) return;
    size_t room = size_t(std::max(0.0, round_even((616 - X) / 8)));
    if (app.settings.tidy_map) {
        tidy_call_label(app, e, X, Y, room);
        return;
    }
    s.print(e.call.substr(0, std::min(room, e.call.size())));
}

// On the tidy map the cells under a symbol are kept free of other
// stations' labels (the weather pictures reach further; their middle is
// kept).
void reserve_symbol_cells(App& app, const PlotEntry& e, double X, double Y) {
    PlotState& ps = app.map.plot;
    if (!app.settings.tidy_map || is_blank_symbol(e) || e.symbol == '?' || e.symbol == 'G') return;
    constexpr double kHalfWidth = 8, kHalfHeight = 6;
    double h = 14 * app.geo.vscale;
    int owner = ps.plotting_slot >= 0 ? ps.plotting_slot + 1 : -2;
    int r0 = int(std::floor((Y - kHalfHeight) / h)) + 1, r1 = int(std::floor((Y + kHalfHeight) / h)) + 1;
    int c0 = int(std::floor((X - kHalfWidth) / 8)) + 1, c1 = int(std::floor((X + kHalfWidth) / 8)) + 1;
    for (int r = std::max(r0, 1); r <= std::min(r1, PlotState::kRows); ++r)
        for (int c = std::max(c0, 1); c <= std::min(c1, PlotState::kCols); ++c) {
            int16_t& cell = ps.label_cell(r, c);
            if (cell == 0) cell = int16_t(owner);
        }
}

// The tidy map notes where each slot was drawn; a new place (or a new
// symbol at it, or a DF report's new bearing line) means the old drawing
// has to go.
void note_drawn(App& app, int x, int y, const PlotEntry& e) {
    PlotState& ps = app.map.plot;
    int slot = ps.plotting_slot;
    if (!app.settings.tidy_map || slot < 0) return;
    if (size_t(slot) >= ps.drawn.size()) ps.drawn.resize(size_t(slot) + 1);
    PlotState::Drawn& d = ps.drawn.at(size_t(slot));
    double course = e.symbol == '\\' ? e.course : 0, code = e.symbol == '\\' ? e.speed : 0;
    if (d.valid && (d.x != x || d.y != y || d.symbol != e.symbol || d.df_course != course || d.df_code != code))
        ps.moved = true;
    d = PlotState::Drawn{true, x, y, e.symbol, course, code};
}

}  // namespace

PlotEntry unpack_entry(std::string_view rec, double mark) {
    PlotEntry e;
    PositsView r(rec);
    e.call = rtrim(r.key());
    e.heard = "@" + std::string(r.recv_time());
    e.report_time = std::string(r.stamp());
    e.kind = r.kind();
    e.symbol = r.killed() ? ' ' : r.symbol();  // a killed object is drawn blank
    // Today's stations put their symbol table there: "/" or "\" draw the
    // symbol's own picture, a digit or capital letter is drawn on it.
    char table = r.live_mark();
    if ((table >= '0' && table <= '9') || (table >= 'A' && table <= 'Z')) e.overlay = table;
    if (table != '_' && table != ' ') e.table = table;
    read_record_position(rec, e.lat, e.lon);
    e.course = field_number(r.course());
    e.speed = field_number(r.speed());
    e.wide = upper(r.wide()) == "WIDE";
    e.marked = truth(mark);
    return e;
}

double age_hours(std::string_view now_dtg, std::string_view time, double utc_offset) {
    double now = stamp_hours(now_dtg, 1);
    double then = stamp_hours(time, 2);
    if (!time.empty() && (time[0] == 'z' || time[0] == 'Z')) then += utc_offset;
    double age = now - then;
    if (age < -0.1) age += 744;
    if (age > -0.1 && age < 0) age = std::fabs(age);
    return std::min(age, 48.0);
}

int station_colour(const PlotEntry& e, double heard_age) {
    int c = 12;
    if (e.kind == '@' || e.kind == '!' || e.kind == 'z') c = 15;
    if (e.kind == '*') c = 13;
    if (e.symbol == '_') c = 9;
    if (e.wide) c = 10;
    if (heard_age > kOldHours) c = kColourOld;
    if (e.kind == '+') c = 14;
    return c;
}

bool df_line_style(double speed, uint16_t& style) {
    double code = speed - 100 * int_floor(speed / 100);
    if (code == 8) {
        style = kSolid;
        return true;
    }
    if (code < 8) {
        style = uint16_t(std::lround(std::pow(4.0, code) - 1));
        return true;
    }
    return false;
}

void plot_one_entry(App& app, const PlotEntry& e) {
    if (e.lat == 0 && e.lon == 0) return;
    // Nothing to draw on before the first redraw has set the projection.
    if (!app.map.proj.valid) return;
    const std::string& now = app.time.dtg;
    double utc = app.settings.utc_offset;
    int colour = station_colour(e, age_hours(now, e.heard, utc));
    // Mended: a report without a time ("******") counted as 48 hours old, so
    // a moving station heard a moment ago was drawn four ranges away; it is
    // dead-reckoned from when it was heard.
    bool untimed = !all_digits(std::string_view(e.report_time).substr(std::min<size_t>(1, e.report_time.size())));
    double report_age = age_hours(now, untimed ? e.heard : e.report_time, utc);
    if (!passes_filter(app, e)) return;

    LatLon pos{e.lat, e.lon};
    if (e.speed != 0 && e.course != 0 && app.settings.dr && e.symbol != '_' && e.symbol != '\\') {
        pos = offset_line(app, e, pos, e.speed * report_age, kColourOld, kSolid);
        colour = kColourDeadReckoned;
    }

    ScreenPoint p = project(app, pos.lat, pos.lon);
    app.trap.crash.x = p.x;
    app.trap.crash.y = p.y;
    const PlotState& ps = app.map.plot;
    if (ps.shapes) {
        note_drawn(app, to_pixel(p.x), to_pixel(p.y), e);
        draw_station_symbol(app, e.table, e.symbol, to_pixel(p.x), to_pixel(p.y), colour);
        if (e.overlay && !is_blank_symbol(e))
            draw_overlay(app.plat.screen(), e.overlay, to_pixel(p.x), to_pixel(p.y), colour);
        reserve_symbol_cells(app, e, p.x, p.y);
        direction_line(app, e, pos, p.x, p.y);
    }
    if (ps.labels) call_label(app, e, p.x, p.y);
}

namespace {
void plot_slot(App& app, int slot) {
    PlotState& ps = app.map.plot;
    ps.plotting_slot = slot;
    plot_one_entry(app, unpack_entry(app.tables.posits.record(slot), app.tables.posits[slot].mark));
    ps.plotting_slot = -1;
}
}  // namespace

void plot_entry(App& app, int slot) {
    if (slot < 0 || slot > app.tables.size.posits_last()) return;
    // On the tidy map the cursor marker stays on top of what is plotted.
    bool marker = app.settings.tidy_map && app.coords.marker_drawn;
    Framebuffer& s = app.plat.screen();
    if (!marker || !s.watch_untouched()) {
        if (marker) erase_cursor_marker(app);
        plot_slot(app, slot);
        if (marker) draw_cursor_marker(app);
        return;
    }
    // The patch shows the marker as drawn: it is taken off only when the
    // plot is about to draw on or read its patch, so a plot elsewhere
    // leaves the same pixels without the two passes over the patch.
    bool lifted = false;
    s.on_reach([&] {
        erase_cursor_marker(app);
        lifted = true;
    });
    try {
        plot_slot(app, slot);
    } catch (...) {
        s.on_reach({});
        if (!lifted) erase_cursor_marker(app);
        throw;
    }
    s.on_reach({});
    if (lifted) draw_cursor_marker(app);
}

void plot_all_entries(App& app) {
    int last = app.tables.posits.count();
    bool tidy = app.settings.tidy_map;
    bool marker = tidy && app.coords.marker_drawn;
    if (marker) erase_cursor_marker(app);
    PlotState& ps = app.map.plot;
    if (tidy) {
        // Every symbol first, then the calls, so that no symbol is drawn
        // over a call and the calls can keep off the symbols.
        ps.labels = false;
        for (int i = 0; i <= last; ++i) plot_slot(app, i);
        ps.labels = true;
        ps.shapes = false;
        for (int i = 0; i <= last; ++i) plot_slot(app, i);
        ps.shapes = true;
    } else {
        for (int i = 0; i <= last; ++i) plot_slot(app, i);
    }
    if (marker) draw_cursor_marker(app);
}

void forget_drawn(PlotState& ps) {
    ps.drawn.clear();
    ps.moved = false;
    ps.label_owner.fill(0);
}

bool claim_label_cells(PlotState& ps, int row, int col, int len, int owner) {
    if (row < 1 || row > PlotState::kRows || col < 1 || len <= 0 || col + len - 1 > PlotState::kCols) return false;
    int16_t* cells = &ps.label_cell(row, col);
    // A blank column on each side too: labels that touch read as one.
    int from = col > 1 ? -1 : 0, to = col + len - 1 < PlotState::kCols ? len : len - 1;
    for (int i = from; i <= to; ++i)
        if (cells[i] != 0 && cells[i] != owner) return false;
    for (int i = 0; i < len; ++i) cells[i] = int16_t(owner);
    return true;
}

void show_filter_caption(App& app) {
    write_at(app, 1, 18, "Displaying Just     Symbols");
    const std::string& sym = app.map.plot.selected_symbol;
    if (!sym.empty()) draw_symbol(app, sym[0], 276, 8, 15);
    app.plat.screen().box(132, 0, 356, app.geo.cell, kYellow);
}

}  // namespace kova
