#include "map/plot.h"

#include <algorithm>
#include <cmath>

#include "core/app.h"
#include "core/numbers.h"
#include "core/screen_areas.h"
#include "instruments/coords.h"
#include "map/projection.h"
#include "map/symbols.h"
#include "stations/tables.h"

namespace kova {

namespace {

namespace col = posits_col;

constexpr int kWideColumn = 45, kWideLen = 4;
constexpr int kReportTimeColumn = 18, kReportTimeLen = 7;  // kind character and DDHHMM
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
    if (!is_blank_symbol(e)) s.line(ax, ay, to_pixel(b.x), to_pixel(b.y), colour, style);
    s.circle(ax, ay, 3, colour);
    app.core.crash.x1 = b.x;
    app.core.crash.y1 = b.y;
    return to;
}

bool passes_filter(const App& app, const PlotEntry& e) {
    if (truth(app.core.show_all)) return true;
    return e.marked || app.map.plot.selected_symbol == std::string(1, e.symbol);
}

void direction_line(App& app, const PlotEntry& e, LatLon pos, double X, double Y) {
    if (e.symbol == '\\') {
        if (!(e.course > 0 && e.speed >= 1 && truth(app.settings.df))) return;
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
    if (!truth(app.map.flags.heading) || e.course == 0 || !(e.speed >= 0)) return;
    double len = 9 * std::log(e.speed + 2);
    double angle = (90 - e.course) / 57.3;
    double X2 = X + std::cos(angle) * len / app.map.centre_cos;
    double Y2 = Y - std::sin(angle) * len * app.geo.vscale;
    app.core.crash.x1 = X2;
    app.core.crash.y1 = Y2;
    if (!is_blank_symbol(e))
        app.plat.screen().line(to_pixel(X), to_pixel(Y), to_pixel(X2), to_pixel(Y2), kColourVector);
}

void call_label(App& app, const PlotEntry& e, double X, double Y) {
    double v = app.geo.vscale, range = app.settings.map_range;
    if (!truth(app.map.flags.call)) return;
    if (!(Y > 14 * v && Y < 349 * v && X > 8 && X < 616)) return;
    Framebuffer& s = app.plat.screen();
    s.locate(int(round_even(Y / (14 * v))), int(round_even(X / 8 + 3)));
    if (is_blank_symbol(e)) return;
    if (e.symbol == '?' && range < 8) return;
    if (e.symbol == 'G' && range < 128) return;
    size_t room = size_t(std::max(0.0, round_even((616 - X) / 8)));
    s.print(e.call.substr(0, std::min(room, e.call.size())));
}

}  // namespace

PlotEntry unpack_entry(std::string_view rec, double mark) {
    PlotEntry e;
    e.call = rtrim(columns(rec, col::kKey, kKeyLen));
    e.heard = "@" + std::string(columns(rec, col::kRecvTime, col::kRecvTimeLen));
    e.report_time = std::string(columns(rec, kReportTimeColumn, kReportTimeLen));
    std::string_view kind = columns(rec, col::kKind, 1);
    e.kind = kind.empty() ? ' ' : kind[0];
    std::string_view sym = columns(rec, col::kSymbol, 1);
    e.symbol = sym.empty() ? ' ' : sym[0];
    if (columns(rec, col::kLiveMark, 1) == "_") e.symbol = ' ';  // a killed object is drawn blank
    // Today's stations put their symbol table there: "/" or "\" draw the
    // symbol's own picture, a digit or capital letter is drawn on it.
    std::string_view table = columns(rec, col::kLiveMark, 1);
    if (!table.empty() && ((table[0] >= '0' && table[0] <= '9') || (table[0] >= 'A' && table[0] <= 'Z')))
        e.overlay = table[0];
    read_record_position(rec, e.lat, e.lon);
    e.course = field_number(columns(rec, col::kCourse, col::kCourseLen));
    e.speed = field_number(columns(rec, col::kSpeed, col::kSpeedLen));
    e.wide = upper(columns(rec, kWideColumn, kWideLen)) == "WIDE";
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
    const std::string& now = app.core.dtg;
    double utc = app.settings.utc_offset;
    int colour = station_colour(e, age_hours(now, e.heard, utc));
    double report_age = age_hours(now, e.report_time, utc);
    if (!passes_filter(app, e)) return;

    LatLon pos{e.lat, e.lon};
    if (e.speed != 0 && e.course != 0 && truth(app.settings.dr) && e.symbol != '_' && e.symbol != '\\') {
        pos = offset_line(app, e, pos, e.speed * report_age, kColourOld, kSolid);
        colour = kColourDeadReckoned;
    }

    ScreenPoint p = project(app, pos.lat, pos.lon);
    app.core.crash.x = p.x;
    app.core.crash.y = p.y;
    draw_symbol(app, e.symbol, to_pixel(p.x), to_pixel(p.y), colour);
    if (e.overlay && !is_blank_symbol(e)) draw_overlay(app.plat.screen(), e.overlay, to_pixel(p.x), to_pixel(p.y), colour);
    direction_line(app, e, pos, p.x, p.y);
    call_label(app, e, p.x, p.y);
}

void plot_entry(App& app, int slot) {
    if (slot < 0 || slot > kPositsLast) return;
    plot_one_entry(app, unpack_entry(app.tables.posits[size_t(slot)], app.tables.mark[size_t(slot)]));
}

void plot_all_entries(App& app) {
    int last = std::min(app.tables.posits_count, kPositsLast);
    for (int i = 0; i <= last; ++i) plot_entry(app, i);
}

void show_filter_caption(App& app) {
    write_at(app, 1, 18, "Displaying Just     Symbols");
    const std::string& sym = app.map.plot.selected_symbol;
    if (!sym.empty()) draw_symbol(app, sym[0], 276, 8, 15);
    app.plat.screen().box(132, 0, 356, app.geo.cell, 14);
}

}  // namespace kova
