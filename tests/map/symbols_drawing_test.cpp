#include "map/symbols.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kova {
namespace {

constexpr int X = 100, Y = 100, C = 12;

struct SymbolsTest : ::testing::Test {
    Framebuffer fb;
    uint8_t at(int dx, int dy) const { return fb.pixel(X + dx, Y + dy); }
    int lit() const {
        int n = 0;
        for (uint8_t v : fb.pixels()) n += v != 0;
        return n;
    }
};

// Pixels of the pictures that users know them by.
TEST_F(SymbolsTest, PicturesByPixel) {
    const struct {
        char symbol;
        int dx, dy;
        int colour;
        const char* what;
    } cases[] = {
        // "[" a filled square.
        {'[', 0, 0, C, "centre inside the mark"},
        {'[', 3, 3, C, "filled inside"},
        {'[', -5, 4, C, "filled inside"},
        {'[', -4, -2, C, "filled inside"},
        {'[', 6, 0, C, "edge"},
        {'[', -6, -6, C, "corner"},
        {'[', 7, 0, 0, "nothing outside"},
        {'[', 0, -7, 0, "nothing outside"},
        {'[', 1, 0, 15, "centre mark"},
        // "]" a box with a diagonal cross, hollow elsewhere.
        {']', 6, 2, C, "edge"},
        {']', 3, 3, C, "diagonal"},
        {']', -3, 3, C, "diagonal"},
        {']', 5, -5, C, "diagonal"},
        {']', 3, 0, 0, "hollow"},
        {']', 0, 4, 0, "hollow"},
        {']', 0, -1, 15, "centre mark"},
        // "." the diagonal cross alone.
        {'.', 5, 5, C, "diagonal end"},
        {'.', -5, 5, C, "diagonal end"},
        {'.', -2, -2, C, "diagonal"},
        {'.', 6, 0, 0, "no box"},
        {'.', 6, 6, 0, "no box corner"},
        {'.', 3, 0, 0, "hollow"},
        // "/" a filled dot of radius 4.
        {'/', 2, 1, C, "filled"},
        {'/', 6, 0, 0, "outside"},
        // "\" a filled triangle.
        {'\\', 0, 3, C, "filled"},
        {'\\', -7, 5, C, "base corner"},
        {'\\', 0, -6, 0, "above the apex"},
        // "_" weather: filled circle of radius 8.
        {'_', 6, 0, C, "filled"},
        {'_', 9, 0, 0, "outside"},
        // ":" names its own colours: a red base under a brown trunk.
        {':', -15, -1, 12, "red base"},
        {':', 3, -20, 6, "brown trunk"},
        // "$" is yellow whatever the station's colour.
        {'$', 20, 0, 14, "sun's rim"},
    };
    for (const auto& c : cases) {
        fb.clear();
        draw_symbol(fb, c.symbol, X, Y, C, false);
        EXPECT_EQ(int(at(c.dx, c.dy)), c.colour)
            << "'" << c.symbol << "' at (" << c.dx << "," << c.dy << "): " << c.what;
    }
}

TEST_F(SymbolsTest, GridSquareAndUnknownDrawNothing) {
    for (char s : {'G', '?'}) {
        fb.clear();
        draw_symbol(fb, s, X, Y, C, false);
        EXPECT_EQ(lit(), 0) << s;
    }
}

TEST_F(SymbolsTest, SymbolWithoutAPictureIsTheCentreMarkAlone) {
    for (char s : {'q', ' ', 'K'}) {
        for (bool tint : {false, true}) {
            fb.clear();
            draw_symbol(fb, s, X, Y, C, tint);
            int mark = tint ? 4 : 15;
            EXPECT_EQ(int(at(1, 0)), mark) << s;
            EXPECT_EQ(int(at(-1, 0)), mark) << s;
            EXPECT_EQ(int(at(0, 1)), mark) << s;
            EXPECT_EQ(lit(), 4) << s;
        }
    }
}

// Pictures with a fill must stay inside their outline.
TEST_F(SymbolsTest, FillsStayInside) {
    for (char s : std::string("[#'Y&\\/@_Wga~")) {
        fb.clear();
        draw_symbol(fb, s, 320, 175, C, false);
        EXPECT_LT(lit(), 2000) << s;
        EXPECT_EQ(fb.pixel(0, 0), 0) << s;
        EXPECT_EQ(fb.pixel(639, 349), 0) << s;
    }
}

TEST_F(SymbolsTest, BoxCutByTheScreenEdgeDoesNotFlood) {
    draw_symbol(fb, '[', 636, 175, C, false);
    EXPECT_EQ(fb.pixel(632, 175), C);
    EXPECT_EQ(fb.pixel(639, 178), C);
    EXPECT_EQ(fb.pixel(600, 175), 0);
    EXPECT_EQ(fb.pixel(639, 190), 0);
}

// Stations beyond every edge draw nothing and do no harm.
TEST_F(SymbolsTest, OffTheScreenOnEverySide) {
    for (auto [x, y] : {std::pair{1000, 175}, {-1000, 175}, {320, 600}, {320, -600}, {100000000, -100000000}}) {
        for (char s : std::string("=>!,+zY~:$ag[_")) draw_symbol(fb, s, x, y, C, false);
    }
    EXPECT_EQ(lit(), 0);
}

// ------------------------------------------------------------ today's symbols

std::vector<uint8_t> picture(Framebuffer& fb, bool todays, char table, char s) {
    fb.clear();
    if (todays) draw_todays_symbol(fb, table, s, X, Y, C, false);
    else draw_symbol(fb, s, X, Y, C, false);
    return std::vector<uint8_t>(fb.pixels().begin(), fb.pixels().end());
}

TEST_F(SymbolsTest, TodaysSymbolsHaveTheirOwnPicturesThatStayInside) {
    // Today's common symbols with a picture of their own, none a bare dot.
    for (char s : std::string("kuv$^sjURbafdhryKHP![peXgOClTF`c<")) {
        SCOPED_TRACE(s);
        fb.clear();
        draw_todays_symbol(fb, '/', s, 320, 175, C, false);
        EXPECT_GT(lit(), 12);
        EXPECT_LT(lit(), 600);
        EXPECT_EQ(fb.pixel(0, 0), 0);
        EXPECT_EQ(fb.pixel(320, 175 - 20), 0);  // nothing reaches far
        EXPECT_EQ(fb.pixel(321, 175), 15);      // the centre mark
    }
    // "$" is a telephone, not the sun: no yellow.
    picture(fb, true, '/', '$');
    for (uint8_t v : fb.pixels()) ASSERT_NE(v, 14);
    EXPECT_NE(picture(fb, true, '/', '$'), picture(fb, false, '/', '$'));
    // Where the program's picture means the same, it is drawn.
    for (char s : std::string(">#-_;'Y+:/\\")) EXPECT_EQ(picture(fb, true, '/', s), picture(fb, false, '/', s)) << s;
    // The alternate table: the same vehicles and digipeater, the weather
    // pictures of the program's set, its own "$" unknown here: a ring.
    EXPECT_EQ(picture(fb, true, '\\', 'k'), picture(fb, true, '/', 'k'));
    EXPECT_EQ(picture(fb, true, 'S', '#'), picture(fb, false, '/', '#'));
    EXPECT_EQ(picture(fb, true, '\\', '*'), picture(fb, false, '/', '*'));
    picture(fb, true, '\\', '$');
    EXPECT_EQ(at(5, 0), C);
    EXPECT_EQ(at(1, 0), 15);
    EXPECT_LT(lit(), 60);
    // A primary symbol without a picture is a ring too; "?" and "G" nothing.
    picture(fb, true, '/', 'Q');
    EXPECT_EQ(at(-5, 0), C);
    picture(fb, true, '/', '?');
    EXPECT_EQ(lit(), 0);
}

}  // namespace
}  // namespace kova
