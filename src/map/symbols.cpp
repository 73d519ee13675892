/*
 * Draws a station's symbol as a small line picture around one screen pixel, and the overlay
 * character that can be set on top of it. draw_station_symbol picks between two picture sets by
 * the standard_reports setting. The own set is built in two passes: stage_one lays down outlines,
 * then stage_two adds to them or fills them, so the passes can't change places. The other set
 * tries todays_picture first, falls back to the own set where own_picture_fits allows it, and
 * otherwise draws a ring. The pictures go through a Pen, which shifts offsets to the station's
 * pixel. Nothing is kept between calls.
 */
#include "map/symbols.h"

#include <algorithm>
#include <cstdint>
#include <string_view>

#include "base/app.h"
#include "base/numbers.h"
#include "base/settings.h"
#include "map/map_state.h"
#include "base/colours.h"

namespace kova {

namespace {

// Drawing relative to the symbol's point.
struct Pen {
    Framebuffer& s;
    // x, y is the station's pixel, to which every offset below is added; negative y offsets lie
    // above it, as in a roof peak at -8 and wheels at 4. The colour is used by the methods without
    // a colour argument.
    int x, y, colour;

    void line(int x1, int y1, int x2, int y2) const { line_in(colour, x1, y1, x2, y2); }
    // The _in forms take a colour of their own, for parts that keep it whoever owns the station,
    // such as a red cross.
    void line_in(int c, int x1, int y1, int x2, int y2) const { s.line(x + x1, y + y1, x + x2, y + y2, c); }
    void box(int x1, int y1, int x2, int y2) const { s.box(x + x1, y + y1, x + x2, y + y2, colour); }
    void fill_box(int x1, int y1, int x2, int y2) const { fill_box_in(colour, x1, y1, x2, y2); }
    void fill_box_in(int c, int x1, int y1, int x2, int y2) const {
        s.fill_box(x + x1, y + y1, x + x2, y + y2, c);
    }
    void circle(int dx, int dy, int r) const { circle_in(colour, dx, dy, r); }
    // The colour comes first here but after the radius in the framebuffer call. Both are plain
    // ints, so swapped arguments would still compile.
    void circle_in(int c, int dx, int dy, int r) const { s.circle(x + dx, y + dy, r, c); }
    void arc(int dx, int dy, int r, double a, double b) const { arc_in(colour, dx, dy, r, a, b); }
    void arc_in(int c, int dx, int dy, int r, double a, double b) const { s.arc(x + dx, y + dy, r, c, a, b); }
    // Floods the region around the pixel up to pixels of the fill colour.
    void fill(int dx, int dy) const { fill_in(colour, dx, dy); }
    // The colour is passed twice, as the paint and as the border that stops it. An outline must
    // therefore be closed and drawn in the same colour before the fill, or the paint runs out over
    // the map.
    void fill_in(int c, int dx, int dy) const { s.flood_fill(x + dx, y + dy, c, c); }
};

bool is_one_of(char c, std::string_view set) { return set.find(c) != std::string_view::npos; }

// cx, cy are offsets from the pen's point, not screen pixels, so that several flakes can stand
// side by side in one symbol.
void snowflake(const Pen& p, int cx, int cy) {
    p.line(cx - 5, cy - 5, cx + 5, cy + 5);
    p.line(cx - 5, cy + 5, cx + 5, cy - 5);
    p.line(cx - 7, cy, cx + 7, cy);
    p.line(cx, cy - 6, cx, cy + 6);
}

// The first stage: at most one picture, the first row that matches.
void stage_one(const Pen& p, char c) {
    // Codes that share a case here are often told apart by stage_two: '[' and ']' get the same
    // box, which is then filled for '[' and crossed for ']'. A code without a case can still get
    // its whole picture there, as '/' does.
    switch (c) {
    case ']': case '[':
        p.box(-6, -6, 6, 6);
        break;
    case '&': case '}': case 'x':
        p.line(0, -6, 8, 0); p.line(0, -6, -8, 0); p.line(0, 6, 8, 0); p.line(0, 6, -8, 0);
        break;
    case ';':
        p.line(0, -10, -5, 0); p.line(0, -10, 5, 0); p.line(0, -9, -4, 0); p.line(0, -9, 4, 0);
        break;
    case '#':
        p.line(0, -6, 6, 6); p.line(0, -6, -6, 6); p.line(-6, 6, 8, -1); p.line(6, 6, -8, -1);
        p.line(-8, -1, 8, -1);
        // The start point lies just under the crossbar at -1, inside the pentagon where the five
        // strokes cross. The paint stops at those strokes, so the star's points stay outlines.
        p.fill(0, 0);
        break;
    case '=': case '>':
        p.fill_box(-8, -1, 8, 2);
        p.circle(-4, 4, 3); p.circle(4, 4, 3);
        break;
    case '\'':
        p.line(0, -2, -8, 2); p.line(0, -2, 8, 2); p.line(-8, 2, 8, 2);
        // Filled before the tall narrow triangle is drawn: its sides pass within about a pixel of
        // 0, 0 and would otherwise hold the paint in that strip, leaving the wings empty.
        p.fill(0, 0);
        p.line(0, -8, -2, 8); p.line(0, -8, 2, 8); p.line(-2, 8, 2, 8);
        break;
    case 'Y': case '~':
        // Only the hull shared by both codes; stage_two puts a different upper part on each, and
        // the sail of 'Y' uses the top of this box as its lower edge.
        p.fill_box(-8, 3, 8, 5);
        p.line(8, 5, 12, 3); p.line(8, 3, 12, 3);
        break;
    case 'o':
        p.circle(0, 0, 8);
        break;
    case ')':
        p.arc(0, 0, 8, 0, 3.2);
        break;
    case 'u':
        p.arc(0, 0, 8, 3.2, 0);
        break;
    case '!':
        p.fill_box(-7, -5, -5, 5); p.fill_box(-2, -5, 2, 5); p.fill_box(5, -5, 7, 5);
        break;
    case ',':
        p.fill_box(-7, 1, 7, 5); p.fill_box(1, -5, 7, 5);
        break;
    case '+':
        p.fill_box(-3, -5, 3, 5); p.fill_box(-7, -2, 7, 2);
        break;
    case '-':
        p.line(0, -8, -7, -1); p.line(0, -8, 7, -1);
        p.box(-5, -2, 5, 4);
        break;
    case '@': case 'H':
        p.arc(-7, 0, 18, 0, 2.1); p.arc(5, -4, 18, 4.2, 6.2); p.arc(5, 4, 18, 2.1, 4.2);
        break;
    case '`': case 'p': case 'T': case '(':
        // A cloud outline for four codes. stage_two adds the sun's arc and rays for 'p' and the
        // slanted strokes for 'T'; '`' and '(' stay as drawn here.
        p.arc(3, -3, 14, 0, 3.1); p.arc(26, 0, 16, 0, 2.5); p.arc(-21, 0, 13, 0, 3.3);
        p.arc(8, -16, 18, 0, 2.7); p.arc(-12, -12, 10, 0.4, 3.4);
        p.line(-35, 2, 17, 2); p.line(-12, 0, 41, 0);
        break;
    case ':':
        p.fill_box_in(kLightRed, -16, -3, 16, 0);
        p.fill_box_in(kBrown, -2, -22, 4, 0);
        p.circle_in(kBrown, -9, -8, 6); p.fill_in(kBrown, -9, -8);
        p.circle_in(kBrown, 9, -6, 5); p.fill_in(kBrown, 9, -6);
        // Comes after the brown parts because the flood stops only at red: it paints over the
        // brown and light red pixels inside this circle. A brown circle drawn later would cut into
        // it.
        p.circle_in(kRed, 0, -6, 6); p.fill_in(kRed, 0, -6);
        p.arc_in(14, -20, -20, 30, 5.5, 1); p.arc_in(14, 20, -20, 26, 2.2, 4);
        p.arc_in(14, -22, -14, 20, 5.5, 1); p.arc_in(14, 7, -16, 22, 2.2, 4);
        p.arc_in(14, 21, -14, 15, 2.2, 4); p.arc_in(14, -3, -14, 17, 5.5, 1);
        break;
    case '\\':
        p.line(0, -5, -7, 5); p.line(0, -5, 7, 5); p.line(-7, 5, 7, 5);
        break;
    case '%':
        p.circle(0, -3, 4); p.circle(-4, 3, 4); p.circle(4, 3, 4);
        break;
    case 'z':
        p.fill_box(-7, -5, 7, -4); p.fill_box(-7, -1, 7, 1); p.fill_box(-7, 4, 7, 5);
        break;
    case 'w':
        // The first pair is spelled out so that the list's element type can be deduced; the bare
        // braces after it take the same type. The arcs have radius 10 and stand 20 apart, so
        // neighbours in a row meet, and the lower row is shifted by half a step.
        for (auto [dx, dy] : {std::pair{0, 0}, {-20, 0}, {20, 0}, {-10, 10}, {-30, 10}, {10, 10}, {30, 10}})
            p.arc(dx, dy, 10, 3.1, 0);
        break;
    case '$':
        p.circle_in(kYellow, 0, 0, 20);
        p.line_in(kYellow, -25, -20, -20, -15); p.line_in(kYellow, 25, -20, 20, -15); p.line_in(kYellow, 0, -27, 0, -20);
        break;
    case 'a': case 'g':
        // The first line is the pole, the other two close a flag against it. For 'g' the same pole
        // also bounds the second flag, drawn in stage_two.
        p.line_in(kLightRed, -10, -20, 10, 20); p.line_in(kLightRed, -10, -20, 10, -20); p.line_in(kLightRed, 10, -20, -4, -10);
        p.fill_in(kLightRed, -5, -15);
        break;
    case '*': case 'e':
        snowflake(p, 0, 0); snowflake(p, 25, 0); snowflake(p, -22, 0);
        break;
    case 'O':
        p.box(-25, 10, 50, -20);
        break;
    default:
        break;
    }
}

// The second stage: every row that matches, in order.
void stage_two(const Pen& p, char c, bool tint) {
    // Independent tests rather than a switch, since one code may need several rows: 'Y' gets its
    // sail here and its fill further down.
    if (c == 'Y') { p.line(5, -8, 5, 3); p.line(5, -8, -6, 3); }
    if (c == '~') { p.fill_box(-2, -1, 6, 3); p.line(8, 3, 2, -5); }
    // Only two sides are drawn; the third is the pole from stage_one, between about -4, -10 and 0,
    // 0. The fill relies on that pole being in the same light red.
    if (c == 'g') {
        p.line_in(kLightRed, -4, -10, 16, -10); p.line_in(kLightRed, 16, -10, 0, 0);
        p.fill_in(kLightRed, 5, -5);
    }
    // For '$' this completes the circle and upper rays of stage_one with the side and lower rays;
    // 'p' gets only this part, beneath its cloud.
    if (c == '$' || c == 'p') {
        p.arc_in(14, 0, 0, 20, 3.1, 0);
        p.line_in(kYellow, -38, 0, -30, 0); p.line_in(kYellow, 30, 0, 38, 0); p.line_in(kYellow, -25, 20, -20, 15);
        p.line_in(kYellow, 25, 20, 20, 15); p.line_in(kYellow, 0, 27, 0, 20);
    }
    if (is_one_of(c, "\"eT")) {
        // Six strokes, at x = -30, -16, -2, 12, 26 and 40, each leaning 5 pixels left over a drop
        // of 7.
        for (int x = -30; x <= 40; x += 14) p.line(x, 8, x - 5, 15);
    }
    if (c == '/' || c == '@') { p.circle(0, 0, 4); p.fill(0, 0); }
    if (c == '.' || c == ']') { p.line(-5, -5, 5, 5); p.line(-5, 5, 5, -5); }
    if (c == '}') { p.line(-7, 0, 7, 0); p.line(0, -6, 0, 6); }
    // Needs closed outlines around 0, 0 from earlier steps: the box, diamond and triangle of
    // stage_one, and for 'Y' the two sail lines above together with the hull.
    if (is_one_of(c, "[&\\Y")) p.fill(0, 0);
    if (c == '>') p.circle(0, -2, 4);
    if (c == '_' || c == 'W') { p.circle(0, 0, 8); p.fill(0, 0); }
    // Drawn last so that no fill covers the station's exact spot. Colour 15 is also the tinted
    // map's text ground, where the mark would not show, hence 4 there. A blank symbol matches no
    // picture and leaves just this mark.
    if (c != '?' && c != 'G') p.circle_in(tint ? 4 : 15, 0, 0, 1);
}

// ------------------------------------------------------------ today's symbols

void wheels(const Pen& p, int a, int b, int y, int r = 2) {
    // a and b are the x offsets of the two wheels and y their common height; the radius is last,
    // so most vehicles can leave it at 2.
    p.circle(a, y, r);
    p.circle(b, y, r);
}

void house(const Pen& p) {
    // Other pictures build on these measures: the antenna of 'y' and the flagpole of 'K' start at
    // the peak 0, -8, and the red area of 'd' fits one pixel inside the walls.
    p.line(0, -8, -7, -1); p.line(0, -8, 7, -1);
    p.box(-5, -2, 5, 4);
}

// The pictures of the symbols today's stations send, by the symbol table
// ("/" primary; "\" or an overlay character the alternate one). False when
// the symbol has none here.
bool todays_picture(const Pen& p, char table, char c) {
    bool primary = table == '/';
    // Codes drawn alike for both tables, or whose table is tested in their own case. The rest fall
    // through to the primary-only switch below.
    switch (c) {
    case 'k':  // truck; an SUV on the alternate table
        p.fill_box(-9, -6, 3, 2); p.box(3, -3, 9, 2); wheels(p, -5, 5, 4);
        return true;
    case 'u':  // 18-wheeler
        p.fill_box(-12, -5, 4, 2); p.box(4, -3, 10, 2);
        wheels(p, -9, -4, 4); p.circle(7, 4, 2);
        return true;
    case 'v':  // van
        p.fill_box(-9, -5, 6, 2); p.line(6, -5, 9, -1); p.line(9, -1, 9, 2); p.line(6, 2, 9, 2);
        wheels(p, -5, 5, 4);
        return true;
    case '$':
        if (!primary) return false;
        // telephone: the receiver over its base
        p.fill_box(-8, -4, 8, -2); p.fill_box(-8, -6, -5, -2); p.fill_box(5, -6, 8, -2);
        p.box(-6, 0, 6, 5); p.circle(0, 2, 1);
        return true;
    case '^':  // large aircraft
        p.fill_box(-1, -9, 1, 9);
        p.line(-11, 1, 0, -3); p.line(11, 1, 0, -3); p.line(-11, 1, 11, 1);
        p.line(-4, 8, 4, 8);
        return true;
    case 's':  // power boat, ship
        p.line(-9, 0, 9, 0); p.line(-9, 0, -6, 4); p.line(9, 0, 6, 4); p.line(-6, 4, 6, 4);
        p.box(-4, -4, 3, 0);
        return true;
    case '0':  // a numbered circle (the overlay gives the number)
        if (primary) return false;
        p.circle(0, 0, 7);
        return true;
    case 'n':  // red triangle
        if (primary) return false;
        p.line_in(kLightRed, 0, -6, -7, 5); p.line_in(kLightRed, 0, -6, 7, 5); p.line_in(kLightRed, -7, 5, 7, 5);
        return true;
    default:
        break;
    }
    // Keeps alternate codes away from the pictures below. An 'a' on the primary table becomes the
    // ambulance, while on the alternate table it returns false here and own_picture_fits then
    // gives it the flag of stage_one.
    if (!primary) return false;
    switch (c) {
    case 'j':  // jeep
        p.fill_box(-7, -2, 7, 2); p.box(-3, -6, 3, -2); wheels(p, -4, 4, 4, 3);
        return true;
    case 'U':  // bus
        p.box(-11, -6, 11, 3); p.line(-11, -2, 11, -2); wheels(p, -7, 7, 5);
        return true;
    case 'R':  // recreational vehicle
        p.box(-10, -6, 8, 2); p.line(4, -6, 4, 2); p.line(8, -2, 10, 0); p.line(10, 0, 10, 2);
        wheels(p, -6, 5, 4);
        return true;
    case '<':  // motorcycle
        wheels(p, -6, 6, 3, 4);
        p.line(-6, 3, 0, -3); p.line(0, -3, 6, 3); p.line(0, -3, 4, -6);
        return true;
    case 'b':  // bicycle
        wheels(p, -6, 6, 3, 4);
        p.line(-6, 3, -1, -3); p.line(-1, -3, 5, -3); p.line(5, -3, 6, 3);
        p.line(-1, -3, 0, 3); p.line(0, 3, -6, 3); p.line(5, -3, 4, -6);
        return true;
    case 'a':  // ambulance
        p.box(-9, -5, 9, 2); wheels(p, -5, 5, 4);
        p.fill_box_in(kLightRed, -1, -4, 1, 1); p.fill_box_in(kLightRed, -3, -2, 3, -1);
        return true;
    case 'f':  // fire truck
        p.fill_box_in(kRed, -10, -5, 8, 2); p.line(-9, -7, 6, -7); p.line(-9, -7, -9, -5);
        wheels(p, -6, 5, 4);
        return true;
    case 'd':  // fire station
        house(p); p.fill_box_in(kRed, -4, -1, 4, 3);
        return true;
    case 'h':  // hospital
        p.box(-7, -7, 7, 7);
        p.fill_box_in(kLightRed, -1, -5, 1, 5); p.fill_box_in(kLightRed, -5, -1, 5, 1);
        return true;
    case 'r':  // repeater: a tower and its waves
        p.line(0, -7, -5, 7); p.line(0, -7, 5, 7); p.line(-3, 1, 3, 1);
        p.arc(0, -7, 4, 0.3, 2.8);
        return true;
    case 'y':  // yagi at a house
        house(p); p.line(0, -8, 0, -14); p.line(-5, -12, 5, -12); p.line(-3, -14, 3, -14);
        return true;
    case 'K':  // school
        house(p); p.line(0, -8, 0, -13); p.fill_box(0, -13, 4, -11);
        return true;
    case 'H':  // hotel
        p.box(-7, -5, 7, 5); p.line(-4, -3, -4, 3); p.line(4, -3, 4, 3); p.line(-4, 0, 4, 0);
        return true;
    case 'P':  // police
    case '!':
        p.line(-6, -6, 6, -6); p.line(-6, -6, -6, 1); p.line(6, -6, 6, 1);
        // The two slanted lines meet at 0, 7 and close the shield, which the fill from 0, 0
        // depends on.
        p.line(-6, 1, 0, 7); p.line(6, 1, 0, 7); p.fill(0, 0);
        return true;
    case '[':  // a person
        p.circle(0, -7, 2); p.line(0, -5, 0, 2); p.line(-4, -2, 4, -2);
        p.line(0, 2, -4, 8); p.line(0, 2, 4, 8);
        return true;
    case 'p':  // dog
    case 'e':  // horse
        p.fill_box(-6, -2, 5, 1); p.box(5, -5, 8, -1);
        p.line(-5, 1, -5, 5); p.line(4, 1, 4, 5); p.line(-6, -2, -9, -5);
        return true;
    case 'X':  // helicopter
        p.circle(0, 0, 5); p.fill(0, 0); p.line(-10, -6, 10, -6); p.line(0, -6, 0, -4); p.line(5, 0, 12, 0);
        return true;
    case 'g':  // glider
        p.line(-12, 0, 12, 0); p.line(0, -3, 0, 7); p.line(-3, 7, 3, 7);
        return true;
    case 'O':  // balloon
        p.circle(0, -4, 6); p.line(-3, 2, -1, 6); p.line(3, 2, 1, 6); p.fill_box(-1, 6, 1, 8);
        return true;
    case 'C':  // canoe
        p.line(-10, 0, 10, 0); p.line(-10, 0, -6, 3); p.line(10, 0, 6, 3); p.line(-6, 3, 6, 3);
        return true;
    case 'l':  // laptop
        p.box(-7, -6, 7, 1); p.fill_box(-9, 1, 9, 3);
        return true;
    case 'T':  // slow-scan television
        p.box(-7, -5, 7, 4); p.box(-5, -3, 5, 2);
        return true;
    case 'F':  // farm vehicle
        p.circle(-4, 2, 5); p.circle(6, 4, 2); p.box(-2, -6, 6, 0);
        return true;
    case '`':  // dish antenna
        p.arc(0, -2, 7, 3.5, 6.0); p.line(0, -2, 0, 6); p.line(-4, 6, 4, 6);
        return true;
    case 'c':  // incident command post
        p.box(-6, -2, 6, 5); p.line(0, -2, 0, -10); p.fill_box(0, -10, 5, -7);
        return true;
    default:
        return false;
    }
}

// The symbols whose picture of the program's own set means what today's
// stations mean by them, by table.
bool own_picture_fits(char table, char c) {
    // Good for either table. A code is looked up here only after todays_picture has refused it, so
    // adding one that has a picture there changes nothing.
    std::string_view both = ">=#-_;'Y+:/\\@.&%x";
    if (is_one_of(c, both)) return true;
    // The alternate table keeps the weather pictures and the emergency.
    return table != '/' && is_one_of(c, "*eTp(\"wgaO!~");
}

// Three-by-five pictures of the overlay characters, a row to an entry, the
// left pixel in bit 2.
constexpr uint8_t kOverlayGlyphs[36][5] = {
    {7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7}, {5, 5, 7, 1, 1},  // 0-4
    {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1}, {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7},  // 5-9
    {2, 5, 7, 5, 5}, {6, 5, 6, 5, 6}, {3, 4, 4, 4, 3}, {6, 5, 5, 5, 6}, {7, 4, 6, 4, 7},  // A-E
    {7, 4, 6, 4, 4}, {3, 4, 5, 5, 3}, {5, 5, 7, 5, 5}, {7, 2, 2, 2, 7}, {1, 1, 1, 5, 2},  // F-J
    {5, 5, 6, 5, 5}, {4, 4, 4, 4, 7}, {5, 7, 7, 5, 5}, {6, 5, 5, 5, 5}, {2, 5, 5, 5, 2},  // K-O
    {6, 5, 6, 4, 4}, {2, 5, 5, 6, 3}, {6, 5, 6, 5, 5}, {3, 4, 2, 1, 6}, {7, 2, 2, 2, 2},  // P-T
    {5, 5, 5, 5, 7}, {5, 5, 5, 5, 2}, {5, 5, 7, 7, 5}, {5, 5, 2, 5, 5}, {5, 5, 2, 2, 2},  // U-Y
    {7, 1, 2, 4, 7},                                                                      // Z
};

}  // namespace

// Call it after the symbol, whose lines and centre mark would otherwise be painted over the
// character. The character is black on a patch of the given colour.
void draw_overlay(Framebuffer& screen, char overlay, int x, int y, int colour) {
    // Digits take entries 0 to 9 and capitals 10 to 35, so 'C' is 12. Other characters, including
    // the 0 that stands for no overlay, leave -1 and draw nothing, which also keeps the table
    // index in range.
    int index = -1;
    if (overlay >= '0' && overlay <= '9') index = overlay - '0';
    else if (overlay >= 'A' && overlay <= 'Z') index = 10 + overlay - 'A';
    if (index < 0) return;
    // The patch is 5 by 7 pixels, one more on each side than the 3 by 5 character.
    screen.fill_box(x - 2, y - 3, x + 2, y + 3, colour);
    // 4 >> c tests bits 2, 1, 0 from left to right. The top row of 'C' is 3, binary 011, so x and
    // x + 1 are set at y - 2 and x - 1 keeps the patch colour.
    for (int row = 0; row < 5; ++row)
        for (int c = 0; c < 3; ++c)
            if (kOverlayGlyphs[index][row] & (4 >> c)) screen.pset(x - 1 + c, y - 2 + row, kBlack);
}

// Draws from the own set. '?' and 'G' draw nothing at all, not even the centre mark.
void draw_symbol(Framebuffer& screen, char symbol, int x, int y, int colour, bool tint) {
    if (symbol == '?' || symbol == 'G') return;
    Pen p{screen, x, y, colour};
    stage_one(p, symbol);
    stage_two(p, symbol, tint);
}

void draw_todays_symbol(Framebuffer& screen, char table, char symbol, int x, int y, int colour, bool tint) {
    if (symbol == '?' || symbol == 'G') return;
    Pen p{screen, x, y, colour};
    if (!todays_picture(p, table, symbol)) {
        // Returns at once because draw_symbol puts down its own centre mark.
        if (own_picture_fits(table, symbol)) return draw_symbol(screen, symbol, x, y, colour, tint);
        // A symbol without a picture here: a ring, so the station is seen.
        if (symbol != ' ') p.circle(0, 0, 5);
    }
    // Reached by today's pictures, by the ring and by a blank symbol, which so shows the mark
    // alone.
    p.circle_in(tint ? 4 : 15, 0, 0, 1);
}

// The same for callers holding the App: the screen and the tint switch come from it.
void draw_symbol(App& app, char symbol, int x, int y, int colour) {
    draw_symbol(app.plat.screen(), symbol, x, y, colour, app.map.plot.tint);
}

// The table matters only with standard_reports on; the own set has one picture per code whatever
// the table.
void draw_station_symbol(App& app, char table, char symbol, int x, int y, int colour) {
    // Added: today's pictures with --standard-reports; the own set otherwise.
    if (app.settings.standard_reports)
        draw_todays_symbol(app.plat.screen(), table, symbol, x, y, colour, app.map.plot.tint);
    else
        draw_symbol(app, symbol, x, y, colour);
}

}  // namespace kova
