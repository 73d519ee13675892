#include "map/draw.h"

#include <cmath>

#include "base/numbers.h"
#include "map/mapfile.h"
#include "stations/tables.h"
#include "base/dtg.h"
#include "instruments/coords.h"
#include "map/map_state.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

// Map pixels per map unit are held below about 31: 320 / scale.
constexpr double kMostPixelsPerUnit = 320;
constexpr int kLabelRowHeight = 14;
constexpr int kCharWidth = 8;
constexpr double kLabelRightEdge = 632;
constexpr double kScreenLines = 350;
// Lines with both ends this near the screen are drawn as they stand.
constexpr double kNear = 4096;

bool road_colour(int c) { return c == kLightRed || c == kRed || c == kLightGrey; }

const MapSlot* current_slot(const App& app) {
    int s = app.map.current_slot;
    if (s < 0 || s >= kMapSlots) return nullptr;
    return &app.map.slots[s];
}

// A vertical place given in 640x350 pixels, on the present screen.
int rows_scaled(const App& app, double y) { return to_pixel(y * app.geo.cell_factor); }

}  // namespace

double never_enlarge(double window_range, double scale) {
    if (!std::isfinite(scale) || scale == 0) return window_range;
    double limit = kMostPixelsPerUnit / scale;
    // A scale so small that the limit is not finite would never stop.
    if (!std::isfinite(limit) || !(window_range > 0)) return window_range;
    while (limit > window_range) window_range *= 2;
    return window_range;
}

std::optional<LabelPlace> label_place(std::string_view text, double max_range, double window_range, double x,
                                      double y, double v, bool labels_on) {
    if (!labels_on || !(max_range >= window_range)) return std::nullopt;
    return text_place(rtrim(text), x, y, v);
}

std::optional<LabelPlace> text_place(std::string text, double x, double y, double v) {
    double len = double(text.size());
    // Rows of 14 v pixels, as the original counts them: on the small screen
    // (rows of 8) the text stands lower than its point.
    double h = kLabelRowHeight * v;
    if (!(y > h && y < kScreenLines * v)) return std::nullopt;
    if (!(x < kLabelRightEdge && x > kCharWidth * len + kCharWidth)) return std::nullopt;
    LabelPlace p;
    p.row = int(round_even(y / h));
    p.col = int(round_even(x / kCharWidth - len));
    p.text = std::move(text);
    return p;
}

VectorPen attribute_pen(int colour, const DisplayFlags& flags, bool borders) {
    VectorPen pen;
    pen.colour = colour;
    pen.on = true;
    if (!flags.road && road_colour(colour)) pen.on = false;
    if (!flags.water && colour == kLightCyan) pen.on = false;
    if (!flags.boarder && colour == kBrown) pen.on = false;
    if ((flags.dim || borders) && colour > kDarkGrey) pen.colour = colour - 8;  // the bright colours' dark halves
    return pen;
}

FeatureFlags feature_flags(const DisplayFlags& d) {
    FeatureFlags f;
    f.all = d.all;
    f.border = d.boarder;
    f.call = d.call;
    f.heading = d.heading;
    f.label = d.label;
    f.road = d.road;
    f.water = d.water;
    return f;
}

std::string track_memory_text(int entries) {
    return "Track Memory is" + number_display(int_floor(double(entries) / 2)) + "% full.";
}

void draw_map_line(Framebuffer& scr, double x1, double y1, double x2, double y2, int colour) {
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2)) return;
    const double w = scr.width(), h = scr.height();
    // Both ends beyond one edge: no pixel of it is on the screen.
    if ((x1 < -0.5 && x2 < -0.5) || (y1 < -0.5 && y2 < -0.5) || (x1 > w - 0.5 && x2 > w - 0.5) ||
        (y1 > h - 0.5 && y2 > h - 0.5))
        return;
    if (std::fabs(x1) < kNear && std::fabs(x2) < kNear && std::fabs(y1) < kNear && std::fabs(y2) < kNear) {
        scr.line(to_pixel(x1), to_pixel(y1), to_pixel(x2), to_pixel(y2), colour);
        return;
    }
    // Far ends: cut the line to just outside the screen on its true course.
    double t0 = 0, t1 = 1, dx = x2 - x1, dy = y2 - y1;
    auto clip = [&](double p, double q) {
        if (p == 0) return q >= 0;
        double r = q / p;
        if (p < 0) {
            if (r > t1) return false;
            if (r > t0) t0 = r;
        } else {
            if (r < t0) return false;
            if (r < t1) t1 = r;
        }
        return true;
    };
    if (!clip(-dx, x1 + 1) || !clip(dx, w - x1) || !clip(-dy, y1 + 1) || !clip(dy, h - y1)) return;
    scr.line(to_pixel(x1 + t0 * dx), to_pixel(y1 + t0 * dy), to_pixel(x1 + t1 * dx), to_pixel(y1 + t1 * dy),
             colour);
}

void draw_map_labels(App& app) {
    const MapSlot* slot = current_slot(app);
    if (!slot) return;
    Framebuffer& scr = app.plat.screen();
    const bool on = app.map.flags.label;
    for (int k = 1; k <= slot->label_count && k <= kMaxLabels; ++k) {
        const MapLabel& lb = slot->labels[k];
        ScreenPoint p = project(app, lb.lat, lb.lon);
        auto place = label_place(lb.text, lb.max_range, app.settings.map_range, p.x, p.y, app.geo.vscale, on);
        if (!place) continue;
        // Place names go first; station calls keep off them on the tidy map.
        if (app.settings.tidy_map)
            claim_label_cells(app.map.plot, place->row, place->col, int(place->text.size()), -1);
        scr.locate(place->row, place->col);
        scr.print(place->text);
    }
}

void draw_vectors(App& app) {
    const MapSlot* slot = current_slot(app);
    if (!slot || !slot_drawable(*slot)) return;
    Framebuffer& scr = app.plat.screen();
    const Projection& p = app.map.proj;
    VectorPen& pen = app.map.pen;
    const DisplayFlags& flags = app.map.flags;
    const bool borders = app.screen.borders;
    const int n = std::min(slot->record_count, kMaxRecords);
    for (int i = 0; i < n; ++i) {
        const MapRecord& a = slot->records[i];
        const MapRecord& b = slot->records[i + 1];
        if (b.x == 0) {
            pen = attribute_pen(b.y, flags, borders);
            ++i;  // the next line starts at the record after the attribute
            continue;
        }
        if (!pen.on) continue;
        draw_map_line(scr, a.x * p.ef_s + p.x_offset, a.y * p.e_s + p.y_offset, b.x * p.ef_s + p.x_offset,
                      b.y * p.e_s + p.y_offset, pen.colour);
    }
}

void scale_bar(App& app) {
    write_at(app, kMessageRow, 16, "|<--" + number_display(app.settings.map_range) + "Statute Mi -->");
    write_at(app, kMessageRow, 40, "|");
    app.plat.screen().box(120, rows_scaled(app, 348), 320, rows_scaled(app, 349), kYellow);
}

void track_memory_indicator(App& app) {
    write_at(app, kMessageRow, 54, track_memory_text(table_count(app.tables, "TRACK")));
}

void first_run_hint(App& app) {
    Framebuffer& scr = app.plat.screen();
    write_at(app, 3, 51, "Move cursor to your  QTH with");
    write_at(app, 4, 51, "(shift)arrows, NumLok off and");
    write_at(app, 5, 51, "(ctrl) PgDn.  Then press INS.");
    scr.box(396, rows_scaled(app, 28), kRightEdge, rows_scaled(app, 70), kLightGreen);
    write_at(app, 20, 67, "ALT-M to show");
    write_at(app, 21, 67, "map  boarders");
    scr.box(524, rows_scaled(app, 266), kRightEdge, rows_scaled(app, 294), kWhite);
    write_at(app, kMessageRow, 1, "*****  Hit H for Help...                    ");
    scr.box(0, rows_scaled(app, 336), 200, rows_scaled(app, 350) - 1, kYellow);
}

void clear_first_run_hint(App& app) {
    Framebuffer& scr = app.plat.screen();
    const int bg = app.screen.text_bg;
    for (int row = 3; row <= 5; ++row) write_at(app, row, 51, std::string(29, ' '));
    scr.box(396, rows_scaled(app, 28), kRightEdge, rows_scaled(app, 70), bg);
    for (int row = 20; row <= 21; ++row) write_at(app, row, 67, std::string(13, ' '));
    scr.box(524, rows_scaled(app, 266), kRightEdge, rows_scaled(app, 294), bg);
    write_at(app, kMessageRow, 1, std::string(44, ' '));
    scr.box(0, rows_scaled(app, 336), 200, rows_scaled(app, 350) - 1, bg);
}

void redraw_map_window(App& app) {
    MapState& m = app.map;
    Settings& s = app.settings;
    Framebuffer& scr = app.plat.screen();

    clear_screen(app, app.screen.text_bg);
    // The clear took the cursor marker with it: erasing it again at its old
    // place would cut a hole into the new picture.
    app.coords.marker_drawn = false;
    // The same for the hook circle (mended: the old program drew a black
    // ring there on the new map).
    m.hook_ring.drawn = false;
    forget_drawn(m.plot);
    m.rings_shown = m.grid_shown = false;

    MapSlot* slot = m.current_slot >= 0 && m.current_slot < kMapSlots ? &m.slots[m.current_slot] : nullptr;
    // A slot that never held a map (the first map file was missing) has no
    // scale: the window is drawn without vectors instead of dividing by 0.
    const bool drawable = slot && slot_drawable(*slot);
    if (drawable) s.map_range = never_enlarge(s.map_range, slot->scale);
    m.proj = make_projection(s.map_lat, s.map_lon, s.map_range, m.centre_cos, app.geo, drawable ? slot->scale : 0,
                             drawable ? slot->ref_lat : 0, drawable ? slot->ref_lon : 0);

    std::string name;
    if (m.current_map >= 1 && m.current_map <= kMaxMaps) name = m.list[m.current_map].name;
    scr.locate(1, 1);
    scr.print(" ReDrawing ", true);
    scr.print(" " + name);

    draw_map_labels(app);
    update_dtg(app);
    if (m.flags.all) draw_vectors(app);
    if (slot) slot->usage += 1;

    scale_bar(app);
    features_off_notice(app, feature_flags(m.flags));
    track_memory_indicator(app);
}

}  // namespace kova
