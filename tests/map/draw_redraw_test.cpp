#include <gtest/gtest.h>

#include <cmath>

#include "base/numbers.h"
#include "map/draw.h"
#include "map/draw_fixture.h"
#include "map/show.h"
#include "support/app_setup.h"

namespace kova {
namespace {

using drawtest::DrawFixture;

// ------------------------------------------------------------ pure rules

TEST(NeverEnlarge, DoublesUntilThreeHundredTwentyOverScale) {
    struct Case { double range, scale, want; } cases[] = {
        {2, 100, 4},        // 320 / 100 = 3.2 > 2, then 3.2 < 4
        {3.2, 100, 3.2},    // not strictly above: kept
        {0.125, 100, 4},    // 0.125 .. 0.25 .. 4
        {8, 1000, 8},       // a detailed map is not touched
        {0.125, 0, 0.125},  // no scale: left alone instead of looping
        {5, -100, 5},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(never_enlarge(c.range, c.scale), c.want) << c.range << " " << c.scale;
    // A scale whose limit is not finite must not loop for ever either.
    EXPECT_TRUE(std::isfinite(never_enlarge(1, 1e-320)));
}

TEST(MapProjection, FactorsAtRangeEightAndThirtyNineDegrees) {
    Geometry g = geometry_for(ScreenMode::Ega640x350);
    double cosine = std::cos(39 / 57.296);
    Projection p = make_projection(39, 76.5, 8, cosine, g, 1000, 39.5, 77);
    EXPECT_DOUBLE_EQ(p.e, 1250);
    EXPECT_NEAR(p.e * p.f, 1332, 1);  // pixels per degree of longitude
    EXPECT_DOUBLE_EQ(p.ev, 1250);
    EXPECT_DOUBLE_EQ(p.e_s, 1.25);
    EXPECT_NEAR(p.x_offset, (76.5 - 77) * p.e * p.f + 320, 1e-9);
    EXPECT_NEAR(p.y_offset, (39 - 39.5) * 1250 + 175, 1e-9);
    // The centre is at the screen centre; a degree north is e pixels up.
    ScreenPoint c = project(p, 39, 76.5), n = project(p, 40, 76.5), w = project(p, 39, 77.5);
    EXPECT_DOUBLE_EQ(c.x, 320);
    EXPECT_DOUBLE_EQ(c.y, 175);
    EXPECT_DOUBLE_EQ(n.y, 175 - 1250);
    EXPECT_NEAR(w.x, 320 - 1332, 1);  // west positive: west is left

    // The small screen: half the vertical pixels about y 100.
    Projection q = make_projection(39, 76.5, 8, cosine, geometry_for(ScreenMode::Cga640x200x16), 1000, 39.5, 77);
    EXPECT_DOUBLE_EQ(q.ev, 625);
    EXPECT_DOUBLE_EQ(project(q, 40, 76.5).y, 100 - 625);
    // No scale: the map-unit factors stay 0 instead of dividing by it.
    Projection z = make_projection(39, 76.5, 8, cosine, g, 0, 0, 0);
    EXPECT_EQ(z.e_s, 0);
    EXPECT_EQ(z.ef_s, 0);
    EXPECT_TRUE(z.valid);
}

TEST(MapLabels, PlacementRules) {
    struct Case {
        const char* what;
        double max_range, window, x, y;
        bool shown;
        int row, col;
    } cases[] = {
        {"range 16 at 16", 16, 16, 300, 140, true, 10, 28},
        {"range 16 at 32", 16, 32, 300, 140, false, 0, 0},
        {"left edge: 8 len + 8 is not enough", 64, 8, 8 * 9 + 8, 140, false, 0, 0},
        {"one pixel more is", 64, 8, 8 * 9 + 9, 140, true, 10, 1},
        {"right edge", 64, 8, 632, 140, false, 0, 0},
        {"top row", 64, 8, 300, 14, false, 0, 0},
        {"below the screen", 64, 8, 300, 350, false, 0, 0},
        {"halves to even", 64, 8, 300, 21, true, 2, 28},  // 21 / 14 = 1.5, 28.5
    };
    for (const auto& c : cases) {
        auto p = label_place("Annapolis   ", c.max_range, c.window, c.x, c.y, 1, true);
        ASSERT_EQ(p.has_value(), c.shown) << c.what;
        if (!p) continue;
        EXPECT_EQ(p->row, c.row) << c.what;
        EXPECT_EQ(p->col, c.col) << c.what;
        EXPECT_EQ(p->text, "Annapolis") << c.what;
    }
    EXPECT_FALSE(label_place("Annapolis", 64, 8, 300, 140, 1, false)) << "labels off";
    // The small screen's rows are 14 v = 7 pixels for the test and the row.
    auto small = label_place("Annapolis", 64, 8, 300, 70, 0.5, true);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->row, 10);
    EXPECT_FALSE(label_place("Annapolis", 64, 8, 300, 175, 0.5, true));
}

TEST(VectorPen, HidingThenDimming) {
    DisplayFlags all;
    DisplayFlags no_road = all, no_water = all, no_boarder = all, dim = all, dim_no_boarder = all;
    no_road.road = 0;
    no_water.water = 0;
    no_boarder.boarder = 0;
    dim.dim = true;
    dim_no_boarder.dim = true;
    dim_no_boarder.boarder = 0;
    struct Case {
        const char* what;
        int colour;
        DisplayFlags flags;
        bool borders;
        bool on;
        int drawn;
    } cases[] = {
        {"all on", 12, all, false, true, 12},
        {"road off: 12", 12, no_road, false, false, 12},
        {"road off: 4", 4, no_road, false, false, 4},
        {"road off: 7", 7, no_road, false, false, 7},
        {"road off: 11 stays", 11, no_road, false, true, 11},
        {"water off", 11, no_water, false, false, 11},
        {"boarder off", 6, no_boarder, false, false, 6},
        {"dim 14 -> 6", 14, dim, false, true, 6},
        {"dim leaves 8", 8, dim, false, true, 8},
        {"dim 14 with boarder off still shown", 14, dim_no_boarder, false, true, 6},
        {"dim 6 with boarder off hidden", 6, dim_no_boarder, false, false, 6},
        {"borders mode dims", 11, all, true, true, 3},
    };
    for (const auto& c : cases) {
        VectorPen p = attribute_pen(c.colour, c.flags, c.borders);
        EXPECT_EQ(p.on, c.on) << c.what;
        EXPECT_EQ(p.colour, c.drawn) << c.what;
    }
}

TEST(TrackMemory, HalfTheEntriesAsPercent) {
    struct Case { int entries; const char* want; } cases[] = {
        {0, "Track Memory is 0 % full."},
        {1, "Track Memory is 0 % full."},
        {120, "Track Memory is 60 % full."},
        {199, "Track Memory is 99 % full."},
    };
    for (const auto& c : cases) EXPECT_EQ(track_memory_text(c.entries), c.want);
}

TEST(MapLine, FarEndsStayOnTheirCourse) {
    Framebuffer f;
    // From far left to far right through the middle: a full row.
    draw_map_line(f, -1e9, 100, 1e9, 100, 12);
    for (int x : {0, 1, 320, 638, 639}) EXPECT_EQ(f.pixel(x, 100), 12) << x;
    // A diagonal whose far end lies a million pixels away: the on-screen part
    // lies where the true line does (slope 1 through 320, 175).
    f.clear();
    draw_map_line(f, 320, 175, 320 + 1e6, 175 + 1e6, 10);
    EXPECT_EQ(f.pixel(400, 255), 10);
    EXPECT_EQ(f.pixel(500, 355 - 100), 0);
    // Both ends beyond one edge: nothing.
    f.clear();
    draw_map_line(f, -5, -100, -5, 500, 9);
    draw_map_line(f, std::nan(""), 0, 10, 10, 9);
    int lit = 0;
    for (int y = 0; y < 350; ++y)
        for (int x = 0; x < 640; ++x) lit += f.pixel(x, y) != 0;
    EXPECT_EQ(lit, 0);
}

// ------------------------------------------------------------ the redraw

// A map at latitude 0 (cosine 1) with 1250 units per degree and its corner
// at 0, 0: at range 8 a unit is 1 pixel down and 48/35 pixels across, and
// unit (0, 0) is the screen centre.
struct RedrawTest : DrawFixture {
    static constexpr double kPx = 1.3714286;
    void SetUp() override {
        DrawFixture::SetUp();
        window(0, 0, 8);
        test::show_screen(*app, DisplayMode::Map);
        // A key has just come: the readout waits, rows 1 to 3 keep the redraw's text.
        app->screen.last_key_time = plat.clk.now;
    }
    MapSlot& flat_map(const std::vector<std::pair<int, int>>& records) {
        return put_map(1, 0, "FLAT.MAP", 0, 0, 500, 0, 0, 1250, records);
    }
    int sx(int unit_x) { return int(std::lround(unit_x * kPx + 320)); }
};

TEST_F(RedrawTest, LinesInTheirColoursBrokenByAttributes) {
    flat_map({{0, 12}, {-100, 0}, {100, 0},      // red at y 175
              {0, 11}, {-100, 50}, {100, 50},    // cyan at y 225
              {0, 6}, {-100, -50}, {100, -50},   // brown at y 125
              {0, 14}, {-100, 100}, {100, 100}}); // yellow at y 275
    choose_and_show(*app);
    EXPECT_EQ(app->map.current_slot, 0);
    EXPECT_EQ(px(400, 175), 12);
    EXPECT_EQ(px(400, 225), 11);
    EXPECT_EQ(px(400, 125), 6);
    EXPECT_EQ(px(400, 275), 14);
    // Nothing is drawn to an attribute record or from it: no line joins
    // the end of one run to the start of the next.
    EXPECT_EQ(px(sx(100), 200), 0);
    EXPECT_EQ(px(sx(-100) + 1, 150), 0);
    EXPECT_EQ(count(12, 0, 176, 639, 224), 0);
    EXPECT_DOUBLE_EQ(app->map.slots[0].usage, 1);
    EXPECT_EQ(row(1).substr(0, 11), " ReDrawing ");
    EXPECT_EQ(row(2).substr(0, 10), " FLAT.MAP ");
}

TEST_F(RedrawTest, SwitchedOffFeaturesVanishAndDimDarkens) {
    flat_map({{0, 12}, {-100, 0}, {100, 0}, {0, 11}, {-100, 50}, {100, 50}, {0, 6}, {-100, -50}, {100, -50},
              {0, 14}, {-100, 100}, {100, 100}});
    DisplayFlags& f = app->map.flags;
    f.road = 0;
    f.water = 0;
    f.boarder = 0;
    f.dim = true;
    choose_and_show(*app);
    EXPECT_EQ(px(400, 175), 0);
    EXPECT_EQ(px(400, 225), 0);
    EXPECT_EQ(px(400, 125), 0);
    EXPECT_EQ(px(400, 275), 6);  // 14 dimmed
    EXPECT_EQ(row(1).substr(17, 26), " Features OFF = B R W     ");

    f = DisplayFlags{};
    f.all = 0;
    choose_and_show(*app);
    EXPECT_EQ(px(400, 275), 0) << "All off draws no vectors";
    EXPECT_EQ(row(1).substr(17, 19), " Features OFF = A  ");
}

TEST_F(RedrawTest, FeaturesCaptionListsCallThenWater) {
    flat_map({});
    app->map.flags.call = false;
    app->map.flags.water = false;
    choose_and_show(*app);
    EXPECT_EQ(row(1).substr(17, 20), " Features OFF = C W ");
    app->map.flags = DisplayFlags{};
    choose_and_show(*app);
    EXPECT_EQ(row(1).find("Features"), std::string::npos);
}

TEST_F(RedrawTest, PenAndColourCarryOverToAMapWithoutAttributeFirst) {
    flat_map({{-100, 0}, {100, 0}});
    choose_and_show(*app);
    EXPECT_EQ(count(10, 0, 170, 639, 180), 0) << "the pen starts off";
    app->map.pen = VectorPen{true, 10};
    choose_and_show(*app);
    EXPECT_EQ(px(400, 175), 10);
    // Record 0 reads as the point 0, 0, joined to the first record.
    EXPECT_EQ(px(250, 175), 10);
}

TEST_F(RedrawTest, LabelsBeforeVectorsAndByRange) {
    MapSlot& s = flat_map({{0, 12}, {-300, 0}, {300, 0}});
    // 0.05 degree east and 7 pixels south: x about 363, text row 13 (y 168
    // to 181) from x 320, across the line at y 175.
    add_label(s, "Here", -7.0 / 625, -0.05, 16);
    add_label(s, "Wide", 0.05, 0, 4);
    window(0, 0, 16);
    choose_and_show(*app);
    std::string r = row(13);
    EXPECT_NE(r.find("Here"), std::string::npos) << r;
    EXPECT_EQ(scr().dump().find("Wide"), std::string::npos) << "max range 4 is below the window";
    EXPECT_EQ(r.find("Here"), 40u) << r;
    // The line crosses the text: it was drawn after the label.
    EXPECT_EQ(px(340, 175), 12);
    window(0, 0, 32);
    choose_and_show(*app);
    EXPECT_EQ(scr().dump().find("Here"), std::string::npos);
}

TEST_F(RedrawTest, ScaleBarAndTrackMemory) {
    flat_map({});
    app->tables.track_index = 120;
    choose_and_show(*app);
    EXPECT_EQ(row(25).substr(15, 25), "|<-- 8 Statute Mi -->   |");
    EXPECT_EQ(row(25).substr(53, 26), "Track Memory is 60 % full.");
    EXPECT_EQ(px(120, 348), 14);
    EXPECT_EQ(px(320, 349), 14);
    EXPECT_EQ(px(220, 348), 14);
}

TEST_F(RedrawTest, NeverEnlargedBeyondTheMapsScale) {
    put_map(1, 0, "COARSE.MAP", 0, 0, 500, 0, 0, 100);
    window(0, 0, 2);
    choose_and_show(*app);
    EXPECT_DOUBLE_EQ(app->settings.map_range, 4);
    EXPECT_DOUBLE_EQ(app->map.proj.e, 2500);
}

TEST_F(RedrawTest, SlotThatNeverHeldAMapDrawsNoVectors) {
    // The list names a file that is not there: slot 0 is used although it
    // never held a map, and its scale is 0.
    app->map.list[1] = MapListEntry{"MISSING.MAP", 0, 0, 500};
    app->map.last_map = 1;
    app->map.pen = VectorPen{true, 12};
    choose_and_show(*app);
    EXPECT_EQ(app->map.current_slot, 0);
    EXPECT_TRUE(app->map.proj.valid);
    EXPECT_DOUBLE_EQ(app->map.proj.e, 1250);
    EXPECT_EQ(app->map.proj.e_s, 0);
    EXPECT_DOUBLE_EQ(app->settings.map_range, 8);
    EXPECT_EQ(count(12, 0, 50, 639, 320), 0);
    EXPECT_EQ(row(25).substr(15, 4), "|<--");
}

TEST_F(RedrawTest, OldCursorMarkerIsNotErasedIntoTheNewPicture) {
    flat_map({{0, 12}, {-200, 0}, {200, 0}});
    choose_and_show(*app);
    // The marker was last drawn on the red line, 60 pixels east of the centre.
    app->coords.marker_x = 380;
    app->coords.marker_y = 175;
    app->coords.marker_drawn = true;
    choose_and_show(*app);
    EXPECT_EQ(px(376, 175), 12);
    EXPECT_EQ(px(384, 175), 12);
    EXPECT_EQ(app->coords.marker_x, 320);
}

TEST_F(RedrawTest, SmallScreenScalesTheBoxes) {
    use_mode(ScreenMode::Cga640x200x16);
    flat_map({{0, 12}, {-100, 0}, {100, 0}});
    choose_and_show(*app);
    EXPECT_EQ(px(400, 100), 12) << "the centre row is 100";
    EXPECT_EQ(px(220, 199), 14) << "scale bar at 348 r";
}

TEST_F(RedrawTest, FirstRunHintWhileTheOwnPositionIsUnknown) {
    flat_map({});
    app->settings.own_position_unset = true;
    choose_and_show(*app);
    EXPECT_EQ(row(3).substr(50, 29), "Move cursor to your  QTH with");
    EXPECT_EQ(row(4).substr(50, 29), "(shift)arrows, NumLok off and");
    EXPECT_EQ(row(5).substr(50, 29), "(ctrl) PgDn.  Then press INS.");
    EXPECT_EQ(row(20).substr(66, 13), "ALT-M to show");
    EXPECT_EQ(row(21).substr(66, 13), "map  boarders");
    EXPECT_EQ(row(25).substr(0, 24), "*****  Hit H for Help...");
    EXPECT_EQ(px(396, 50), 10);
    EXPECT_EQ(px(524, 280), 15);
    EXPECT_EQ(px(0, 340), 14);
    app->settings.own_position_unset = false;
    choose_and_show(*app);
    EXPECT_EQ(row(3).find("QTH"), std::string::npos);
}

}  // namespace
}  // namespace kova
