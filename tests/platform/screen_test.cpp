#include "platform/screen.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <vector>

namespace kova {
namespace {

// A font whose every glyph is a filled block except blank, so text shows
// as solid cells without needing the system fonts.
Font block_font(int h) {
    Font f;
    f.height = h;
    f.glyphs.assign(size_t(256) * h, 0xFF);
    for (int y = 0; y < h; ++y) f.glyphs[size_t(' ') * h + y] = 0;
    return f;
}

struct ScreenTest : ::testing::Test {
    Framebuffer fb;
    void SetUp() override { fb.set_mode(ScreenMode::Ega640x350, block_font(14)); }
    int count(int colour) const {
        int n = 0;
        for (uint8_t p : fb.pixels()) n += p == colour;
        return n;
    }
};

TEST_F(ScreenTest, LineStyleRepeatsLowestBitFirst) {
    fb.line(0, 10, 31, 10, 14, 0x0005);  // bits 0 and 2 of every 16
    std::string got;
    for (int x = 0; x < 32; ++x) got += fb.pixel(x, 10) ? '#' : '.';
    EXPECT_EQ(got, "#.#.............#.#.............");
    fb.line(0, 20, 100, 20, 14, 0);
    EXPECT_EQ(fb.pixel(50, 20), 0) << "style 0 draws nothing";
    fb.line(0, 30, 100, 30, 9, 0xFFFF);
    for (int x = 0; x <= 100; ++x) ASSERT_EQ(fb.pixel(x, 30), 9);
}

TEST_F(ScreenTest, LinesClipAtTheEdges) {
    fb.line(-100, -50, 700, 400, 12);
    EXPECT_EQ(fb.pixel(0, 0), 0);
    EXPECT_GT(count(12), 300);
    fb.line(-5000, 5, -10, 5, 3);  // wholly off screen
    EXPECT_EQ(count(3), 0);
}

// The walk stops once it has left the page for good: the pixels set are
// those of the whole walk, for lines that leave, cross and start off the
// page, solid or styled.
TEST_F(ScreenTest, LinesLeavingThePageSetWhatTheWholeWalkSets) {
    std::mt19937 rng(5);
    std::uniform_int_distribution<int> x(-2000, 2640), y(-2000, 2350);
    for (int n = 0; n < 400; ++n) {
        int x1 = x(rng), y1 = y(rng), x2 = x(rng), y2 = y(rng);
        uint16_t style = n % 3 ? 0xFFFF : uint16_t(rng());
        if (style == 0) style = 1;
        fb.clear(0);
        fb.line(x1, y1, x2, y2, 7, style);
        // The same Bresenham walk, every point of it.
        std::vector<uint8_t> want(size_t(640) * 350, 0);
        long long dx = std::llabs((long long)x2 - x1), dy = -std::llabs((long long)y2 - y1);
        int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
        long long err = dx + dy, px = x1, py = y1;
        for (unsigned bit = 0;; ++bit) {
            if (((style >> (bit & 15)) & 1) && px >= 0 && py >= 0 && px < 640 && py < 350)
                want[size_t(py) * 640 + size_t(px)] = 7;
            if (px == x2 && py == y2) break;
            long long e2 = 2 * err;
            if (e2 >= dy) { err += dy; px += sx; }
            if (e2 <= dx) { err += dx; py += sy; }
        }
        ASSERT_TRUE(std::equal(want.begin(), want.end(), fb.pixels().begin()))
            << x1 << "," << y1 << " " << x2 << "," << y2 << " style " << style;
    }
}

// Solid lines along a row or a column set exactly their span cut to the
// page, in either direction, from off the page too.
TEST_F(ScreenTest, SolidRowAndColumnLinesSetTheirClippedSpan) {
    struct Case {
        int x1, y1, x2, y2;
        int lo_x, lo_y, hi_x, hi_y;  // the pixels set; lo > hi for none
    } cases[] = {
        {10, 20, 30, 20, 10, 20, 30, 20},       {30, 20, 10, 20, 10, 20, 30, 20},
        {-50, 7, 700, 7, 0, 7, 639, 7},         {600, 349, 900, 349, 600, 349, 639, 349},
        {5, -30, 5, 400, 5, 0, 5, 349},         {639, 300, 639, 100, 639, 100, 639, 300},
        {8, 8, 8, 8, 8, 8, 8, 8},               {-5, 10, -1, 10, 1, 1, 0, 0},
        {10, 350, 20, 350, 1, 1, 0, 0},         {640, 0, 640, 349, 1, 1, 0, 0},
    };
    for (const Case& c : cases) {
        fb.clear(0);
        fb.line(c.x1, c.y1, c.x2, c.y2, 13);
        int n = 0;
        for (int y = 0; y < 350; ++y)
            for (int x = 0; x < 640; ++x) {
                bool in = x >= c.lo_x && x <= c.hi_x && y >= c.lo_y && y <= c.hi_y;
                n += in;
                ASSERT_EQ(fb.pixel(x, y), in ? 13 : 0) << c.x1 << "," << c.y1 << " " << c.x2 << "," << c.y2;
            }
        EXPECT_EQ(count(13), n);
    }
}

TEST_F(ScreenTest, BoxAndFilledBox) {
    fb.box(10, 10, 20, 15, 6);
    EXPECT_EQ(fb.pixel(10, 10), 6);
    EXPECT_EQ(fb.pixel(20, 15), 6);
    EXPECT_EQ(fb.pixel(15, 12), 0);
    fb.fill_box(30, 30, 20, 20, 2);  // corners in any order
    EXPECT_EQ(count(2), 11 * 11);
    // Wholly off the page on any side: nothing drawn, nothing overrun.
    fb.fill_box(700, 10, 720, 20, 3);
    fb.fill_box(10, 400, 20, 420, 3);
    fb.fill_box(-30, 10, -10, 20, 3);
    fb.fill_box(10, -30, 20, -10, 3);
    EXPECT_EQ(count(3), 0);
}

TEST_F(ScreenTest, CircleIsAnEllipseOfTheModeAspect) {
    fb.circle(320, 175, 100, 15);
    EXPECT_EQ(fb.pixel(420, 175), 15);
    EXPECT_EQ(fb.pixel(220, 175), 15);
    int ry = int(std::lround(100 * 187.0 / 256));
    EXPECT_EQ(fb.pixel(320, 175 - ry), 15);
    EXPECT_EQ(fb.pixel(320, 175 + ry), 15);
    EXPECT_EQ(fb.pixel(320, 175 - 100), 0);

    Framebuffer cga;
    cga.set_mode(ScreenMode::Cga640x200x16, block_font(8));
    cga.circle(320, 100, 100, 15);
    EXPECT_EQ(cga.pixel(320, 100 - int(std::lround(100 * 107.0 / 256))), 15);
}

TEST_F(ScreenTest, ArcRunsCounterClockwiseAndThroughZero) {
    // Quarter from 0 to pi/2: right and top, not left or bottom.
    fb.arc(320, 175, 80, 10, 0, 1.5707963);
    int ry = int(std::lround(80 * 187.0 / 256));
    EXPECT_EQ(fb.pixel(400, 175), 10);
    EXPECT_EQ(fb.pixel(320, 175 - ry), 10);
    EXPECT_EQ(fb.pixel(240, 175), 0);
    EXPECT_EQ(fb.pixel(320, 175 + ry), 0);

    // Start above end: from 3pi/2 through 0 to pi/2, the right half only.
    Framebuffer b;
    b.set_mode(ScreenMode::Ega640x350, block_font(14));
    b.arc(320, 175, 80, 10, 4.712389, 1.5707963);
    EXPECT_EQ(b.pixel(400, 175), 10);
    EXPECT_EQ(b.pixel(320, 175 + ry), 10);
    EXPECT_EQ(b.pixel(240, 175), 0);
    int right = 0, left = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x)
            if (b.pixel(x, y)) (x > 320 ? right : x < 320 ? left : right)++;
    EXPECT_GT(right, 100);
    EXPECT_EQ(left, 0);
}

// An arc is the points of its circle whose angle, seen on a round circle,
// lies between start and end (with 1e-6 of slack), whatever shortcut the
// drawing takes: arcs ending on and near the quadrant boundaries, wrapping
// through 0, empty, whole and not a number, in both aspects.
TEST(ScreenArcs, AreThePointsOfTheCircleWhoseAngleIsInside) {
    const double two_pi = 6.283185307179586, half_pi = std::atan2(1.0, 0.0), pi = std::atan2(0.0, -1.0);
    const double angles[] = {0,      1e-7,        -1e-7,          1e-6,          3e-6,   half_pi - 1e-6, half_pi,
                             half_pi + 2e-6, pi,   pi + 1e-6,      1.5 * pi,      two_pi - 1e-7, two_pi, 7,
                             -0.5,   0.8,         5.5,            std::nan("")};
    auto norm = [&](double a) {
        a = std::fmod(a, two_pi);
        return a < 0 ? a + two_pi : a;
    };
    for (ScreenMode mode : {ScreenMode::Ega640x350, ScreenMode::Cga640x200x16}) {
        Framebuffer round;
        round.set_mode(mode, Font{});
        int cx = 320, cy = round.height() / 2;
        for (int r : {1, 3, 8, 40, 100}) {
            int ry = int(std::lround(r * round.aspect()));
            round.clear(0);
            round.circle(cx, cy, r, 15);
            for (double start : angles)
                for (double end : angles) {
                    Framebuffer fb;
                    fb.set_mode(mode, Font{});
                    fb.arc(cx, cy, r, 15, start, end);
                    double s0 = norm(start), e0 = norm(end);
                    for (int y = cy - ry - 1; y <= cy + ry + 1; ++y)
                        for (int x = cx - r - 1; x <= cx + r + 1; ++x) {
                            bool want = false;
                            if (round.pixel(x, y)) {
                                int dx = x - cx, dy = y - cy;
                                double a = norm(std::atan2(ry > 0 ? -double(dy) / ry : 0.0, double(dx) / r));
                                want = s0 <= e0 ? (a >= s0 - 1e-6 && a <= e0 + 1e-6)
                                                : (a >= s0 - 1e-6 || a <= e0 + 1e-6);
                            }
                            ASSERT_EQ(fb.pixel(x, y) != 0, want)
                                << "r " << r << " from " << start << " to " << end << " at " << x << "," << y;
                        }
                }
        }
    }
}

TEST_F(ScreenTest, FloodFillStopsAtTheBorderColour) {
    fb.box(100, 100, 200, 150, 4);
    fb.line(150, 110, 150, 140, 2);  // another colour inside: filled over
    fb.flood_fill(120, 120, 9, 4);
    EXPECT_EQ(fb.pixel(120, 120), 9);
    EXPECT_EQ(fb.pixel(180, 140), 9);
    EXPECT_EQ(fb.pixel(150, 120), 9);
    EXPECT_EQ(fb.pixel(100, 120), 4);
    EXPECT_EQ(fb.pixel(99, 120), 0);
    EXPECT_EQ(fb.pixel(300, 300), 0);
    EXPECT_EQ(count(9), 99 * 49);
    // Starting on the border colour fills nothing.
    fb.flood_fill(100, 100, 1, 4);
    EXPECT_EQ(count(1), 0);
}

TEST_F(ScreenTest, TextDrawsOverGraphicsAndKeepsAShadowGrid) {
    fb.fill_box(0, 0, 639, 349, 2);
    fb.set_colour(15, 1);
    fb.locate(3, 5);
    fb.print("A B");
    EXPECT_EQ(fb.row_text(3).substr(4, 3), "A B");
    // Cell of "A" is solid foreground, cell of the blank is background.
    EXPECT_EQ(fb.pixel(4 * 8 + 3, 2 * 14 + 5), 15);
    EXPECT_EQ(fb.pixel(5 * 8 + 3, 2 * 14 + 5), 1);
    EXPECT_EQ(fb.pixel(8 * 8 + 3, 2 * 14 + 5), 2) << "graphics beside the text stay";
    EXPECT_EQ(fb.cursor_col(), 8);
}

TEST_F(ScreenTest, PrintWrapsZonesAndScrollsPastRow25) {
    fb.locate(1, 78);
    fb.print("WXYZ");
    EXPECT_EQ(fb.row_text(1).substr(77), "WXY");
    EXPECT_EQ(fb.row_text(2).substr(0, 1), "Z");
    fb.locate(5, 1);
    fb.print("old text on the row");
    fb.locate(5, 3);
    fb.next_zone();
    EXPECT_EQ(fb.cursor_col(), 15);
    EXPECT_EQ(fb.row_text(5).substr(0, 19), "ol            e row");  // the zone blanked
    fb.next_zone();
    EXPECT_EQ(fb.cursor_col(), 29);
    fb.locate(5, 71);
    fb.next_zone();
    EXPECT_EQ(fb.cursor_row(), 6);
    EXPECT_EQ(fb.cursor_col(), 1);

    fb.locate(25, 1);
    fb.print("LAST", true);
    EXPECT_EQ(fb.cursor_row(), 25);
    EXPECT_EQ(fb.row_text(24).substr(0, 4), "LAST");
    EXPECT_EQ(fb.row_text(25), std::string(80, ' '));
    EXPECT_EQ(fb.row_text(1).substr(0, 1), "Z") << "the page moved up one row";
}

TEST_F(ScreenTest, TwoColourModeMapsColoursToOnOff) {
    Framebuffer m;
    m.set_mode(ScreenMode::Cga640x200x2, block_font(8));
    m.pset(1, 1, 4);
    m.pset(2, 1, 0);
    EXPECT_EQ(m.pixel(1, 1), 15);
    EXPECT_EQ(m.pixel(2, 1), 0);
    EXPECT_EQ(m.height(), 200);
    EXPECT_EQ(m.cell_height(), 8);
}

TEST(Fonts, Cp437FromConsoleFonts) {
    Font f;
    try {
        f = load_cp437_font(14);
    } catch (const std::exception& e) {
        GTEST_SKIP() << e.what();
    }
    EXPECT_EQ(f.height, 14);
    Font f8 = load_cp437_font(8);
    EXPECT_EQ(f8.height, 8);
    // The degree sign (248) has ink; the blank has none.
    int ink = 0, blank = 0;
    for (int y = 0; y < 14; ++y) {
        ink += f.glyph(248)[y] != 0;
        blank += f.glyph(' ')[y] != 0;
    }
    EXPECT_GT(ink, 0);
    EXPECT_EQ(blank, 0);
    // The cent sign differs from code page 865's o-slash at 0x9B.
    Font cp865 = load_psf("/usr/share/consolefonts/cp865-8x14.psf.gz");
    EXPECT_NE(std::vector<uint8_t>(f.glyph(0x9B), f.glyph(0x9B) + 14),
              std::vector<uint8_t>(cp865.glyph(0x9B), cp865.glyph(0x9B) + 14));
}

TEST(Fonts, MissingFontNamesThePackage) {
    try {
        load_cp437_font(14, "/nonexistent");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_NE(std::string(e.what()).find("console-data"), std::string::npos);
    }
}

}  // namespace
}  // namespace kova
