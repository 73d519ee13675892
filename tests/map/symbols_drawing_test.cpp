#include "map/symbols.h"

#include <gtest/gtest.h>

#include <string>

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

}  // namespace
}  // namespace kova
