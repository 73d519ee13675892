/*
 * Draws the start-up page: four large letters as line drawings, then text rows and a framed
 * warning. The letters are digit strings that one routine decodes and draws point by point, with
 * heights scaled to the screen mode.
 */
#include "ui/title.h"

#include <string_view>

#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/colours.h"

namespace kova {

namespace {

// Each letter one polyline: points as 3-digit x and 3-digit y, drawn on the
// 640x350 page (y scaled to the cell height of the mode).
constexpr std::string_view kLetters[] = {
    // K
    "105040127040127088175040203040145097205150177150127108127150105150105040",
    // O
    "255040315040337062337128315150255150233128233062255040"
    "264062306062315071315119306128264128255119255071264062",
    // V
    "360040384040407122430040454040418150396150360040",
    // A
    "480150516040538040574150550150542124512124518104536104527072518104512124504150480150",
};

void draw_polyline(App& app, std::string_view pts, int colour) {
    Framebuffer& s = app.plat.screen();
    double f = app.geo.cell_factor;
    int px = -1, py = -1;
    // Six digits make a point, and an incomplete tail is left out. The first point only sets the
    // start: "105040127040" at a factor of 1 draws one line from 105,40 to 127,40. The pen never
    // lifts, so the two outlines of the O are joined by a short line.
    for (size_t i = 0; i + 6 <= pts.size(); i += 6) {
        int x = int(text_to_number(pts.substr(i, 3)));
        int y = int(text_to_number(pts.substr(i + 3, 3)) * f);
        if (px >= 0) s.line(px, py, x, y, colour);
        px = x;
        py = y;
    }
}

}  // namespace

void title_screen(App& app) {
    Framebuffer& s = app.plat.screen();
    clear_screen(app, kBlack);
    for (std::string_view letter : kLetters) draw_polyline(app, letter, 11);
    write_at(app, 14, 8, "S T A T I O N   T R A C K I N G   F O R   P A C K E T   R A D I O");
    write_at(app, 16, 12, "HAM Radio Version " + app.settings.version);
    const std::string warning = "*** WARNING!   NOT TO BE USED AS AN AID TO NAVIGATION! ***";
    write_at(app, 18, 12, warning);
    // Text from column 12 starts at pixel 88, and its 58 characters end at 551; the frame runs
    // from 84 to 555, four pixels out on both sides.
    int x1 = 8 * 11 - 4, x2 = 8 * (11 + int(warning.size())) + 3;
    s.box(x1, app.geo.row_top(18) - 2, x2, app.geo.row_bottom(18) + 2, kYellow);
}

}  // namespace kova
