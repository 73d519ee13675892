/*
 * Drives the map window through its redraw and its keys, then reads the results back from the
 * application state, the text rows and single pixels. ShowTest builds on DrawFixture with two
 * nested maps and a view of 39 N 76.5 W at range 64, and its press() queues a key and dispatches
 * it at once. Tests that press keys call choose_and_show first, because the redraw sets up the
 * projection and cursor that the keys work from. BordersTest fills the list and the projection by
 * hand instead and calls border_overview directly. The last cases cover grid arithmetic and
 * start-up from MAPLIST.map.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "base/numbers.h"
#include "map/draw_fixture.h"
#include "map/grid_show.h"
#include "map/maplist.h"
#include "map/show.h"
#include "ui/dispatcher.h"
#include "map/projection.h"
#include "support/app_setup.h"

namespace kova {
namespace {

using drawtest::DrawFixture;

std::string ext(unsigned char scan) { return key::extended(scan); }

// Two maps around 39 N 76.5 W: a region (entry 1) and a detail (entry 2).
struct ShowTest : DrawFixture {
    void SetUp() override {
        DrawFixture::SetUp();
        put_map(1, 0, "REGION.MAP", 39, 76.5, 300, 41, 79, 100000);
        put_map(2, 1, "BAY.MAP", 39, 76.4, 40, 39.5, 77, 100000);
        app->map.default_lat = 38.5;
        app->map.default_lon = 77;
        // Key "1" has to bring back exactly 100 in ViewKeys, while a listed range of 100 becomes
        // 64 at start-up.
        app->map.default_range = 100;  // as read, not rounded
        // Sets the view without drawing; ProjectToScreenOnlyWhileTheMapIsShown relies on there
        // being no redraw yet.
        window(39, 76.5, 64);
    }
    // Queues one key and handles it before returning, so the next line of a test can check its
    // effect.
    void press(const std::string& k) {
        plat.press(k);
        dispatch_key(*app);
    }
};

TEST_F(ShowTest, WindowRangeHeldBetweenItsLimits) {
    // NaN fails every ordered comparison, so a careless clamp would let it through; it has to land
    // on the lower limit. The scale follows the range shown, not the one asked for: 10000 / 64 =
    // 156.25, and 10000 / 0.125 = 80000.
    struct Case { double asked, shown; } cases[] = {{20000, 8192}, {0.01, 0.125}, {64, 64}, {std::nan(""), 0.125}};
    for (const auto& c : cases) {
        window(39, 76.5, c.asked);
        choose_and_show(*app);
        EXPECT_DOUBLE_EQ(app->settings.map_range, c.shown) << c.asked;
        EXPECT_DOUBLE_EQ(app->map.proj.e, 10000 / c.shown) << c.asked;
    }
}

TEST_F(ShowTest, ShowPutsTheCursorAtTheCentreAndMarksTheMapScreen) {
    test::show_screen(*app, DisplayMode::Latest);
    // Far from the view's centre, so a cursor that the redraw left alone would fail the checks
    // below.
    app->coords.cursor_lat = 10;
    app->coords.cursor_lon = 20;
    choose_and_show(*app);
    EXPECT_EQ(app->screen.mode, DisplayMode::Map);
    EXPECT_FLOAT_EQ(app->coords.cursor_lat, 39);
    EXPECT_FLOAT_EQ(app->coords.cursor_lon, 76.5);
    EXPECT_TRUE(app->coords.marker_drawn);
    EXPECT_EQ(app->coords.marker_x, 320);
    EXPECT_EQ(app->coords.marker_y, 175);
    EXPECT_EQ(row(1).substr(0, 14), " Rng  64 Miles");
    // A window of 64 is wider than the detail's range of 40, so the region is chosen.
    EXPECT_EQ(app->map.current_map, 1);
    EXPECT_EQ(row(1).find("POSITS retrieved"), std::string::npos);
    // The notice about default positions appears only after the TNC kind is set to "NONE"; the
    // redraw above must not show it.
    app->settings.tnc_kind = "NONE";
    choose_and_show(*app);
    EXPECT_EQ(row(1).substr(23, 37), "POSITS retrieved at Default Positions");
}

TEST_F(ShowTest, ProjectToScreenOnlyWhileTheMapIsShown) {
    double x = 0, y = 0;
    test::show_screen(*app, DisplayMode::Map);
    EXPECT_FALSE(project_to_screen(*app, 39, 76.5, x, y)) << "no redraw yet";
    choose_and_show(*app);
    ASSERT_TRUE(project_to_screen(*app, 39.1f, 76.5f, x, y));
    EXPECT_NEAR(x, 320, 1e-3);
    // 0.1 degree north at 156.25 pixels per degree is 15.625 pixels up, so y is 159.375. The
    // arguments are floats, hence the loose tolerance.
    EXPECT_NEAR(y, 175 - 0.1 * 156.25, 1e-3);
    test::show_screen(*app, DisplayMode::Posits);
    // The projection from the last redraw still exists here, but leaving the map screen is enough
    // to refuse the point.
    EXPECT_FALSE(project_to_screen(*app, 39, 76.5, x, y));
}

// Each zoom moves the centre to the cursor and then picks a map for the new range. PgDn halves and
// PgUp doubles the range; with Ctrl the factor is 8, so 64 goes to 8 and back to 64. Home
// recentres and leaves the range alone.
TEST_F(ShowTest, PagingKeysZoomAboutTheCursor) {
    choose_and_show(*app);
    app->coords.cursor_lat = 39.1f;
    app->coords.cursor_lon = 76.45f;
    press(ext(key::kPgDn));
    EXPECT_DOUBLE_EQ(app->settings.map_range, 32);
    EXPECT_NEAR(app->settings.map_lat, 39.1, 1e-5);
    EXPECT_NEAR(app->settings.map_lon, 76.45, 1e-5);
    EXPECT_EQ(app->map.current_map, 2) << "the detail holds a window of 32";
    EXPECT_EQ(app->map.previous_map, 1);
    press(ext(key::kPgUp));
    EXPECT_DOUBLE_EQ(app->settings.map_range, 64);
    EXPECT_EQ(app->map.current_map, 1);
    // The leading zero byte is built by count, since a string made from a plain literal would end
    // at it.
    press(std::string(1, '\0') + char(key::kCtrlPgDn));  // arrives as 118, upper-cased to 86
    EXPECT_DOUBLE_EQ(app->settings.map_range, 8);
    press(ext(key::kCtrlPgUp));
    EXPECT_DOUBLE_EQ(app->settings.map_range, 64);
    app->coords.cursor_lat = 39.2f;
    press(ext(key::kHome));
    EXPECT_DOUBLE_EQ(app->settings.map_range, 64);
    EXPECT_NEAR(app->settings.map_lat, 39.2, 1e-5);
}

TEST_F(ShowTest, ViewKeys) {
    app->map.home_lat = 40;
    app->map.home_lon = 77;
    app->map.home_range = 128;
    choose_and_show(*app);
    press(ext(key::kEnd));
    EXPECT_DOUBLE_EQ(app->settings.map_lat, 40);
    EXPECT_DOUBLE_EQ(app->settings.map_lon, 77);
    EXPECT_DOUBLE_EQ(app->settings.map_range, 128);
    press("1");
    EXPECT_DOUBLE_EQ(app->settings.map_lat, 38.5);
    EXPECT_DOUBLE_EQ(app->settings.map_range, 100);
    // "7" swaps current and previous map without choosing again.
    window(39, 76.5, 16);
    // The view from key "1" used the region, so choosing the detail at range 16 leaves the region
    // as the previous map for "7" to swap in.
    choose_and_show(*app);
    ASSERT_EQ(app->map.current_map, 2);
    app->map.show_all = false;
    press("7");
    EXPECT_EQ(app->map.current_map, 1);
    EXPECT_EQ(app->map.previous_map, 2);
    EXPECT_TRUE(app->map.show_all);
    EXPECT_EQ(row(2).substr(0, 12), " REGION.MAP ");
}

TEST_F(ShowTest, CursorKeysStepByPixelsOfLatitude) {
    // At range 8 the scale is 10000 / 8 = 1250 pixels per degree, so an arrow key's 5 pixels are
    // 0.004 degree and a digit key's 20 pixels are 0.016.
    window(39, 76.5, 8);  // e v = 1250
    choose_and_show(*app);
    struct Case { std::string key; double dlat, dlon; } cases[] = {
        {ext(key::kRight), 0, -5}, {ext(key::kLeft), 0, 5}, {ext(key::kUp), 5, 0}, {ext(key::kDown), -5, 0},
        {"6", 0, -20},             {"4", 0, 20},            {"8", 20, 0},          {"2", -20, 0},
    };
    for (const auto& c : cases) {
        // The moves add up from case to case, so each is measured from the position just before
        // its key. West longitude is positive, which is why moving right lowers it.
        float lat = app->coords.cursor_lat, lon = app->coords.cursor_lon;
        press(c.key);
        EXPECT_NEAR(app->coords.cursor_lat - lat, c.dlat / 1250, 1e-5) << int(c.key.back());
        EXPECT_NEAR(app->coords.cursor_lon - lon, c.dlon / 1250, 1e-5) << int(c.key.back());
    }
    EXPECT_DOUBLE_EQ(app->settings.map_lat, 39) << "moving the cursor does not move the map";
}

TEST_F(ShowTest, RangeRingsAboutTheCentre) {
    choose_and_show(*app);
    // 'R' - '@' is 82 - 64 = 18, the code of Ctrl-R. The range cancels out of the radii because e
    // is 10000 / range: 10000 / 51 = 196.08 and 10000 / 102 = 98.04.
    press(std::string(1, char('R' - '@')));
    // Radii e * range / 51 and / 102: 196 and 98 at any range.
    EXPECT_EQ(px(320 + 196, 175), 7);
    EXPECT_EQ(px(320 - 98, 175), 7);
}

// ------------------------------------------------------------ borders

struct BordersTest : DrawFixture {
    void SetUp() override {
        DrawFixture::SetUp();
        // No map is loaded; the overview needs only the projection.
        MapState& m = app->map;
        // The list counts from 1 and last_map is its last used entry. All four maps share one
        // centre, so their outlines differ by range alone.
        m.list[1] = {"A.MAP", 39, 76.5, 300};
        m.list[2] = {"B.MAP", 39, 76.5, 40};
        m.list[3] = {"C.MAP", 39, 76.5, 20};
        m.list[4] = {"D.MAP", 39, 76.5, 12};
        m.last_map = 4;
        // Must be set before make_projection, which takes it as an argument; 57.296 is degrees per
        // radian.
        m.centre_cos = std::cos(39 / 57.296);
        window(39, 76.5, 64);
        m.proj = make_projection(39, 76.5, 64, m.centre_cos, app->geo, 0, 0, 0);
    }
    // Top edge of the outline of a range at the centre.
    int top(double range) { return int(std::lround(175 - range * 156.25 / 60)); }
};

TEST_F(BordersTest, MinimumRangeAndLabelsAtWindowSixtyFour) {
    // Too high for this window: the overview brings it down to 32, half of 64.
    app->map.min_border_range = 256;
    border_overview(*app);
    EXPECT_DOUBLE_EQ(app->map.min_border_range, 32);
    // Range 40 is 40 / 60 degree, or 104.17 pixels at this scale, so the top edge is at lround(175
    // - 104.17) = 71.
    EXPECT_EQ(px(320, top(40)), 14) << "range 40 outlined in yellow";
    EXPECT_NE(px(320, top(20)), 10) << "range 20 is not above 32";
    std::string all = scr().dump();
    // B's box ends at row ROUND(279.2 / 14) = 20 and x 449.5, column
    // ROUND(449.5 / 8 - 5) = 51: the name ends at the corner.
    EXPECT_EQ(row(20).find("B.MAP"), 50u) << row(20);
    // C's range of 20 is above the label limit of 16, but a map that is not outlined gets no name
    // either.
    EXPECT_EQ(all.find("C.MAP"), std::string::npos);
    EXPECT_EQ(row(24).substr(0, 78), borders_caption(32));
    EXPECT_EQ(borders_caption(32).substr(74), " 32 ");
    EXPECT_EQ(row(25).substr(0, 80), " Use SPACE BAR to cancel.  Use F3 to see smaller maps and F4 to see larger maps.");
    // Text rows are 14 pixels high, so 14 * 23 = 322 is the top line of row 24 and 14 * 25 - 1 =
    // 349 the bottom line of row 25: two opposite corners of the frame.
    EXPECT_EQ(px(0, 14 * 23), 14);
    EXPECT_EQ(px(639, 14 * 25 - 1), 14);
}

TEST_F(BordersTest, OutlinedAboveTheMinimumLabelledAboveAQuarterOfTheWindow) {
    // Below half the window, so it is kept. The two limits now part: D at 12 is above 8 and
    // outlined, but not above 64 / 4 = 16 and so not named.
    app->map.min_border_range = 8;
    border_overview(*app);
    EXPECT_DOUBLE_EQ(app->map.min_border_range, 8);
    EXPECT_EQ(px(320, top(12)), 9) << "range 12 outlined in light blue";
    EXPECT_EQ(px(320, top(20)), 10);
    std::string all = scr().dump();
    EXPECT_NE(all.find("C.MAP"), std::string::npos) << "20 is above 16";
    EXPECT_EQ(all.find("D.MAP"), std::string::npos) << "12 is not";
}

TEST(BorderColour, ByRange) {
    // A limit belongs to the band below it: 16 is still 9 and 17 is 10, 256 is still 11 and 257 is
    // 13.
    struct Case { double range; int colour; } cases[] = {
        {8, 15}, {8.5, 9}, {16, 9}, {17, 10}, {33, 14}, {65, 12}, {129, 11}, {256, 11}, {257, 13}};
    for (const auto& c : cases) EXPECT_EQ(border_colour(c.range), c.colour) << c.range;
}

TEST_F(ShowTest, BorderKeys) {
    choose_and_show(*app);
    press(ext(50));  // Alt-M
    EXPECT_TRUE(app->screen.borders);
    EXPECT_EQ(row(24).substr(0, 16), " Showing BORDERS");
    EXPECT_DOUBLE_EQ(app->map.min_border_range, 32);
    press(ext(key::kF3));
    EXPECT_DOUBLE_EQ(app->map.min_border_range, 16);
    press(ext(key::kF4));
    EXPECT_DOUBLE_EQ(app->map.min_border_range, 32);
    // F3 halves the minimum. Ten presses from 32 would reach 0.03125, so this shows the floor of
    // 0.25.
    for (int i = 0; i < 10; ++i) press(ext(key::kF3));
    EXPECT_DOUBLE_EQ(app->map.min_border_range, 0.25);
    // Cleared first, so the check after the space bar proves that the key sets it again.
    app->map.show_all = false;
    press(" ");
    EXPECT_FALSE(app->screen.borders);
    EXPECT_TRUE(app->map.show_all);
    EXPECT_EQ(row(24).find("BORDERS"), std::string::npos);
}

// ------------------------------------------------------------ grid

TEST(GridSquares, SpacingAndLines) {
    EXPECT_EQ(grid_spacing(599), 2);
    EXPECT_EQ(grid_spacing(600), 20);
    // Lines alternate between east and west of the centre, moving outward: (76.5 - 76) * 100 + 320
    // = 370, then (76.5 - 78) * 100 + 320 = 170. They stop with the first pair past the limit, so
    // the eastern ones end at 9970 and 10170.
    std::vector<double> x = grid_lines(76.5, 2, 100, 320, 9999);
    ASSERT_GE(x.size(), 4u);
    EXPECT_DOUBLE_EQ(x[0], 370);  // 76 W, east of the centre
    EXPECT_DOUBLE_EQ(x[1], 170);  // 78 W
    EXPECT_DOUBLE_EQ(x[2], 570);
    EXPECT_GT(x[x.size() - 2], 9999);
    EXPECT_LE(x[x.size() - 4], 9999);
    // A flat projection gains nothing per step; the lines still end.
    EXPECT_LE(grid_lines(76.5, 2, 0, 320, 9999).size(), 400u);
}

TEST_F(ShowTest, GridKeyDrawsLinesAndTheLocator) {
    window(38.98083, 76.48333, 64);
    choose_and_show(*app);
    press("g");
    // The last pair counts 5 by 2.5 minute cells: 1.51667 degrees * 12 = 18.2 gives "s" and
    // 0.98083 degree * 24 = 23.5 gives "x".
    EXPECT_EQ(row(4).substr(0, 15), " Grid-SQ FM18sx");
    // The 76 W meridian: (76.48333 - 76) e f + 320.
    const Projection& p = app->map.proj;
    int x = int(std::lround((76.48333 - 76) * p.e * p.f + 320));
    EXPECT_EQ(px(x, 300), 1);
    int y = int(std::lround((38.98083 - 38) * p.ev + 175));
    EXPECT_EQ(px(500, y), 1);
    EXPECT_EQ(px(126, 40), 10);
}

// ------------------------------------------------------------ start-up

TEST_F(DrawFixture, MissingMapListEndsStartUpNamingTheFileAndDirectory) {
    EXPECT_THROW(load_map_list(*app), ProgramExit);
    // Joined so that the search succeeds whichever of the two rows carries the name or the
    // directory.
    std::string text = row(12) + row(13);
    EXPECT_NE(text.find("MAPLIST.map"), std::string::npos) << text;
    EXPECT_NE(text.find(dir.string()), std::string::npos) << text;
}

TEST_F(DrawFixture, StartUpViewFromTheList) {
    put("MAPLIST.map", {"39.2 lat", "76.6 lon", "100 range", "0", "* BEGIN *", "R.MAP, 39, 76.5, 300"});
    put("R.MAP", {"41", "79", "100", "0", "0", "0", "0", "title", "0,1,11", "150,100, 170,140", "0,-1,0"});
    load_map_list(*app);
    app->screen.last_key_time = plat.clk.now;  // the readout waits: row 2 keeps the name
    // The listed range of 100 is taken down to 64, a power of two like both limits of the window
    // range.
    EXPECT_DOUBLE_EQ(app->settings.map_range, 64);
    EXPECT_FLOAT_EQ(app->coords.cursor_lat, 39.2f);
    select_and_draw_map(*app);
    EXPECT_EQ(app->map.slots[0].loaded_name, "R.MAP");
    EXPECT_EQ(row(2).substr(0, 7), " R.MAP ");
}

}  // namespace
}  // namespace kova
