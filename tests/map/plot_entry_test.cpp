#include "support/table_rows.h"
#include "map/plot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/numbers.h"
#include "map/plot_fixture.h"
#include "map/projection.h"
#include "map/symbols.h"
#include "stations/tables.h"
#include "support/app_setup.h"

namespace kova {
namespace {

using test::PlotFixture;

// An 80-column POSITS record from its tail (column 18 on).
std::string record(const std::string& call, const std::string& heard, const std::string& tail) {
    return fit(station_key(call) + heard + " " + tail, kPositsWidth);
}

TEST(UnpackEntry, TakesTheFieldsApart) {
    PlotEntry e = unpack_entry(record("W1AW", "151130", "z151125/3854.00S/07700.00E>090/030/comment"), kTrue);
    EXPECT_EQ(e.call, "W1AW");
    EXPECT_EQ(e.heard, "@151130");
    EXPECT_EQ(e.report_time, "z151125");
    EXPECT_EQ(e.kind, 'z');
    EXPECT_EQ(e.symbol, '>');
    EXPECT_NEAR(e.lat, -38.9, 1e-4);
    EXPECT_NEAR(e.lon, -77, 1e-4);
    EXPECT_EQ(e.course, 90);
    EXPECT_EQ(e.speed, 30);
    EXPECT_FALSE(e.wide);
    EXPECT_TRUE(e.marked);
}

TEST(UnpackEntry, FieldRules) {
    const struct {
        std::string tail;
        char symbol;
        double course, speed;
        bool wide;
    } cases[] = {
        {"!******/3900.00N/07700.00WY%%%/%%%/", 'Y', 0, 0, false},
        {"!******/3900.00N/07700.00WY12%/030/", 'Y', 0, 30, false},
        {"!******/3900.00N/07700.00WYabc/0%0/", 'Y', 0, 0, false},
        {"!******/3900.00N/07700.00W#WIDE digi", '#', 0, 0, true},
        {"!******/3900.00N/07700.00W#wide", '#', 0, 0, true},
        {"*******/3900.00N_07700.00W>045/010/killed", ' ', 45, 10, false},
        {"!******/3900.00N/07700.00W", ' ', 0, 0, false},
    };
    for (const auto& c : cases) {
        PlotEntry e = unpack_entry(record("X", "151200", c.tail), kFalse);
        EXPECT_EQ(e.symbol, c.symbol) << c.tail;
        EXPECT_EQ(e.course, c.course) << c.tail;
        EXPECT_EQ(e.speed, c.speed) << c.tail;
        EXPECT_EQ(e.wide, c.wide) << c.tail;
    }
}

TEST(AgeHours, ClockMonthEndAndUtc) {
    const struct {
        const char* now;
        const char* time;
        double offset;
        double age;
    } cases[] = {
        {"151200", "@151200", 0, 0},
        {"151200", "@150900", 0, 3},
        {"151200", "@151130", 0, 0.5},
        {"010100", "@312300", 0, 2},      // across the month's end: 31 days added
        {"010100", "@302300", 0, 26},     // a 30-day month still counts 31
        {"151200", "@151203", 0, 0.05},   // a few minutes ahead reads as that far back
        {"151200", "@151300", 0, 48},     // an hour ahead is nearly a month ago
        {"151200", "@130000", 0, 48},     // old ages stop at 48
        {"151200", "z151500", -5, 2},     // UTC 1500 at 5 hours west is 1000 local
        {"151200", "Z151500", -5, 2},
        {"151200", "@151000", -5, 2},     // local times take no offset
        {"151200", "z151100", 2, 48},     // UTC 1100 two hours east is 1300: an hour ahead
        {"151200", "!******", 0, 48},     // no time field
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(age_hours(c.now, c.time, c.offset), c.age, 1e-9) << c.now << " " << c.time << " " << c.offset;
    }
}

TEST(StationColour, ByKindAndAge) {
    const struct {
        char kind, symbol;
        bool wide;
        double age;
        int colour;
    } cases[] = {
        {'*', 'o', false, 0, 13},
        {'@', 'o', false, 0, 15},
        {'!', 'o', false, 0, 15},
        {'z', 'o', false, 0, 15},
        {'Z', 'o', false, 0, 12},   // only a lower-case z is an automatic report
        {'$', 'o', false, 0, 12},
        {'@', '_', false, 0, 9},    // weather
        {'*', '_', false, 0, 9},
        {'@', '#', true, 0, 10},    // WIDE digipeater
        {'@', 'o', false, 2, 15},   // two hours is not yet old
        {'@', 'o', false, 3, 7},    // a white station heard 3 hours ago is grey
        {'@', '#', true, 3, 7},
        {'+', 'o', false, 3, 14},   // own objects stay yellow
        {'+', '_', true, 0, 14},
    };
    for (const auto& c : cases) {
        PlotEntry e;
        e.kind = c.kind;
        e.symbol = c.symbol;
        e.wide = c.wide;
        EXPECT_EQ(station_colour(e, c.age), c.colour) << c.kind << c.symbol << c.wide << c.age;
    }
}

TEST(DfLineStyle, ByTheLastTwoDigits) {
    const struct {
        double speed;
        bool set;
        uint16_t style;
    } cases[] = {
        {107, true, 16383}, {108, true, 0xFFFF}, {104, true, 255}, {100, true, 0},
        {101, true, 3},     {808, true, 0xFFFF}, {7, true, 16383}, {109, false, 0},
        {199, false, 0},
    };
    for (const auto& c : cases) {
        uint16_t style = 0;
        EXPECT_EQ(df_line_style(c.speed, style), c.set) << c.speed;
        if (c.set) {
            EXPECT_EQ(style, c.style) << c.speed;
        }
    }
}

struct PlotTest : PlotFixture, ::testing::Test {
    ScreenPoint at(double lat, double lon) { return project(app, lat, lon); }
    void plot_entry_record(const std::string& rec) {
        set_row(app.tables.posits, 1, rec);
        app.tables.posits.resize(1);
        plot_entry(app, 1);
    }
    // An entry at screen x on the centre row, going the course at the speed.
    PlotEntry going(char symbol, double x, double course, double speed) {
        PlotEntry e = entry('@', symbol);
        e.lon = float(lon_at_x(x));
        e.course = course;
        e.speed = speed;
        return e;
    }
};

TEST_F(PlotTest, NoPositionDrawsNothing) {
    PlotEntry e = entry();
    e.lat = e.lon = 0;
    plot_one_entry(app, e);
    EXPECT_EQ(count_lit(), 0);
}

TEST_F(PlotTest, SymbolAtTheProjectedPointInItsColour) {
    PlotEntry e = entry('*', '[');
    e.lat = float(kLat + 0.02);  // 25 pixels up
    plot_one_entry(app, e);
    EXPECT_EQ(px(320 + 3, 150 + 3), 13);
    EXPECT_EQ(px(320 + 1, 150), 15);
    EXPECT_EQ(px(320, 175), 0);
}

// Course 90, speed 30, report an hour old, window range 8: 30 miles east
// in cyan, a grey line from the reported point and a grey circle there.
// At range 8 thirty miles are 857 pixels, so the station starts off the
// screen to the left.
TEST_F(PlotTest, DeadReckoningThirtyMilesEast) {
    app.map.flags.heading = false;
    app.map.flags.call = false;
    PlotEntry e = going('o', -500, 90, 30);
    e.report_time = "@151100";
    plot_one_entry(app, e);

    int x0 = to_pixel(at(e.lat, e.lon).x), y = 175;
    int x1 = to_pixel(at(e.lat, double(e.lon) - 30 / (app.map.centre_cos * 60)).x);
    ASSERT_NEAR(x1 - x0, 857, 1);
    EXPECT_EQ(px(x1 + 8, y), 11);        // the circle symbol, cyan, at the end
    EXPECT_EQ(px(x1 - 8, y), 11);
    EXPECT_EQ(px(x1 + 1, y), 15);        // its centre mark
    for (int x = 0; x < x1 - 8; ++x) ASSERT_EQ(px(x, y), 7) << x;  // solid grey line
    EXPECT_EQ(px(x1 + 12, y), 0);
    // Grey everywhere from the screen edge to the end, but for the circle's
    // outline and its centre mark.
    EXPECT_EQ(count_colour(7), x1 - 1);
}

TEST_F(PlotTest, DeadReckoningCircleAtTheReportedPoint) {
    set_range(64);
    app.map.flags.heading = false;
    app.map.flags.call = false;
    PlotEntry e = going('q', 100, 90, 30);
    e.report_time = "@151100";
    plot_one_entry(app, e);
    int x0 = 100, x1 = to_pixel(100 + east_pixels(30));
    EXPECT_EQ(px(x0, 175 - 2), 7);   // radius 3, drawn 2 high
    EXPECT_EQ(px(x0 - 3, 175), 7);
    EXPECT_EQ(px(x0 + 50, 175), 7);
    EXPECT_EQ(px(x1 + 1, 175), 15);  // the centre mark where it is now
    EXPECT_EQ(px(x1 - 1, 175), 15);
}

// A report without a time is dead-reckoned from when it was heard: heard an
// hour ago it is 30 miles on; heard now it stays where it was reported,
// never the four window ranges of two days back.
TEST_F(PlotTest, UntimedReportsAreDeadReckonedFromWhenTheyWereHeard) {
    set_range(64);
    app.map.flags.heading = false;
    app.map.flags.call = false;
    PlotEntry e = going('q', 100, 90, 30);
    e.kind = '!';
    e.report_time = "!******";
    e.heard = "@151100";
    plot_one_entry(app, e);
    int x1 = to_pixel(100 + east_pixels(30));
    EXPECT_EQ(px(x1 + 1, 175), 15);  // the centre mark 30 miles on
    EXPECT_EQ(px(x1 - 1, 175), 15);

    screen().clear();
    e.heard = "@151200";
    plot_one_entry(app, e);
    EXPECT_EQ(px(101, 175), 15);      // where it was reported
    EXPECT_EQ(px(100 + 60, 175), 0);  // no line across the screen
}

TEST_F(PlotTest, DeadReckoningStopsAtFourWindowRanges) {
    app.map.flags.heading = false;
    app.map.flags.call = false;
    PlotEntry e = going('o', -600, 90, 30);
    e.report_time = "@151000";  // two hours: 60 miles asked, 32 drawn
    plot_one_entry(app, e);
    int x1 = to_pixel(-600 + east_pixels(32));
    EXPECT_EQ(px(x1 + 8, 175), 11);
    EXPECT_EQ(px(x1 - 8, 175), 11);
    EXPECT_EQ(px(x1 + 12, 175), 0);
}

TEST_F(PlotTest, NoDeadReckoningWhenSwitchedOffOrWeatherOrStill) {
    const struct {
        char symbol;
        double course, speed, dr;
    } cases[] = {
        {'o', 90, 30, kFalse}, {'_', 90, 30, kTrue}, {'o', 0, 30, kTrue}, {'o', 90, 0, kTrue},
    };
    for (const auto& c : cases) {
        screen().clear();
        app.settings.dr = c.dr;
        app.map.flags.heading = false;
        PlotEntry e = entry('@', c.symbol);
        e.course = c.course;
        e.speed = c.speed;
        e.report_time = "@151100";
        plot_one_entry(app, e);
        EXPECT_EQ(count_colour(11), 0) << c.symbol << c.course << c.speed;
        EXPECT_EQ(count_colour(7), 0) << c.symbol << c.course << c.speed;
    }
}

// A DF report's bearing line along its course: course 90 so that the
// pattern can be read along one pixel row.
TEST_F(PlotTest, DfLineStyles) {
    const struct {
        double speed;
        int on, off;  // the repeated run of set and clear pixels
    } cases[] = {{107, 14, 2}, {108, 16, 0}, {104, 8, 8}};
    for (const auto& c : cases) {
        screen().clear();
        app.map.flags.call = false;
        PlotEntry e = going('\\', 40, 90, c.speed);
        plot_one_entry(app, e);
        ScreenPoint p = at(e.lat, e.lon);
        int x0 = to_pixel(p.x), y = to_pixel(p.y);
        for (int i = 16; i < 300; ++i) {
            bool set = i % 16 < c.on;
            EXPECT_EQ(px(x0 + i, y), set ? 14 : 0) << "speed " << c.speed << " pixel " << i;
        }
        EXPECT_EQ(px(x0, y - 2), 14) << "circle at the start";
    }
}

// Four window ranges long, whatever the range: 914 pixels due east.
TEST_F(PlotTest, DfLineLengthAndDirection) {
    app.map.flags.call = false;
    PlotEntry e = going('\\', -600, 90, 108);
    plot_one_entry(app, e);
    int x1 = to_pixel(-600 + east_pixels(32));
    ASSERT_NEAR(x1, 314, 1);
    EXPECT_EQ(px(x1, 175), 14);
    EXPECT_EQ(px(x1 + 2, 175), 0);

    // To the north-east: 0.73 pixel up for every pixel right.
    screen().clear();
    e.lon = float(lon_at_x(100));
    e.lat = float(kLat - 100.0 / 1250);
    e.course = 45;
    plot_one_entry(app, e);
    EXPECT_EQ(px(200, 275 - 73), 14);
    EXPECT_EQ(px(200, 275), 0);
}

TEST_F(PlotTest, DfLineNeedsItsSwitchABearingAndHits) {
    const struct {
        double course, speed, df;
    } cases[] = {{90, 107, kFalse}, {0, 107, kTrue}, {90, 0, kTrue}, {90, 0.5, kTrue}};
    for (const auto& c : cases) {
        screen().clear();
        app.settings.df = c.df;
        app.map.flags.call = false;
        PlotEntry e = going('\\', 40, c.course, c.speed);
        plot_one_entry(app, e);
        EXPECT_EQ(count_colour(14), 0) << c.course << " " << c.speed;
    }
}

TEST_F(PlotTest, DfCodeAboveEightReusesTheLastStyle) {
    app.map.flags.call = false;
    PlotEntry e = going('\\', 40, 90, 109);
    plot_one_entry(app, e);  // none before: the circle alone
    ScreenPoint p = at(e.lat, e.lon);
    int x0 = to_pixel(p.x), y = to_pixel(p.y);
    EXPECT_EQ(px(x0 + 20, y), 0);
    EXPECT_EQ(px(x0 - 3, y), 14);

    e.speed = 104;
    plot_one_entry(app, e);
    screen().clear();
    e.speed = 199;
    plot_one_entry(app, e);
    for (int i = 16; i < 64; ++i) EXPECT_EQ(px(x0 + i, y), i % 16 < 8 ? 14 : 0) << i;
}

TEST_F(PlotTest, CourseVector) {
    app.map.flags.call = false;
    app.settings.dr = false;
    PlotEntry e = entry('@', 'q');
    e.course = 180;
    e.speed = 20;
    plot_one_entry(app, e);
    // 9 log(22) = 27.8 pixels straight down.
    EXPECT_EQ(px(320, 175 + 20), 15);
    EXPECT_EQ(px(320, 175 + 27), 15);
    EXPECT_EQ(px(320, 175 + 30), 0);
    EXPECT_EQ(px(320, 175 - 5), 0);

    screen().clear();
    app.map.flags.heading = false;
    plot_one_entry(app, e);
    EXPECT_EQ(px(320, 175 + 20), 0);
}

TEST_F(PlotTest, CourseVectorEastIsStretchedByTheCentreCosine) {
    app.map.flags.call = false;
    app.settings.dr = false;
    PlotEntry e = entry('@', 'q');
    e.course = 90;
    e.speed = 0;  // 9 log 2 = 6.2 pixels, over cos 39 = 8.0
    plot_one_entry(app, e);
    EXPECT_EQ(px(320 + 8, 175), 15);
    EXPECT_EQ(px(320 + 10, 175), 0);
}

TEST_F(PlotTest, KilledObjectIsTheCentreMarkWithoutLineOrCall) {
    app.settings.dr = false;
    PlotEntry e = unpack_entry(record("OBJ", "151200", "*151200/3900.00N_07700.00W>180/020/"), kFalse);
    plot_one_entry(app, e);
    EXPECT_EQ(count_lit(), 4);
    EXPECT_EQ(screen().row_text(12).find("OBJ"), std::string::npos);
}

// Today's symbol tables: "\\" draws the primary picture of the symbol, an
// overlay character is drawn on it in black on a badge of the colour.
TEST_F(PlotTest, AlternateTableAndOverlay) {
    app.settings.dr = false;
    plot_one_entry(app, unpack_entry(record("ALT", "151200", "z151200/3900.00N\\07700.00W["), kFalse));
    EXPECT_EQ(px(320 + 3, 175 + 3), 15);  // the filled square of "["
    EXPECT_EQ(px(320 + 1, 175), 15);
    screen().clear(0);

    PlotEntry e = unpack_entry(record("OVL", "151200", "!******/3900.00NS07700.00W#"), kFalse);
    EXPECT_EQ(e.overlay, 'S');
    EXPECT_EQ(e.symbol, '#');
    plot_one_entry(app, e);
    // "S": rows 011, 100, 010, 001, 110 from (x-1, y-2), black on white.
    const char* rows[] = {".##", "#..", ".#.", "..#", "##."};
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 3; ++c)
            EXPECT_EQ(px(320 - 1 + c, 175 - 2 + r), rows[r][c] == '#' ? 0 : 15) << r << "," << c;
    EXPECT_EQ(px(320 + 2, 175 - 3), 15);  // the badge's corner
    EXPECT_EQ(px(320 + 6, 175 + 6), 15);  // the digi's picture around it

    // A killed object has no overlay drawn; the plain "/" table none either.
    EXPECT_EQ(unpack_entry(record("OBJ", "151200", "*151200/3900.00N_07700.00W#"), kFalse).overlay, 0);
    EXPECT_EQ(unpack_entry(record("OBJ", "151200", "*151200/3900.00N/07700.00W#"), kFalse).overlay, 0);
}

struct CallCase {
    double x;
    char symbol;
    double range;
    const char* shown;  // at column ROUND(x / 8 + 3), "" for no call
};

TEST_F(PlotTest, CallLabelPlaceCutAndRange) {
    const CallCase cases[] = {
        {600, 'o', 8, "N0"},          // cut to ROUND(16 / 8) = 2
        {620, 'o', 8, ""},            // too near the right edge
        {400, 'o', 8, "N0CALL-9"},
        {8, 'o', 8, ""},              // on the left edge
        {400, '?', 4, ""},
        {400, '?', 8, "N0CALL-9"},
        {400, 'G', 64, ""},
        {400, 'G', 128, "N0CALL-9"},
    };
    for (const auto& c : cases) {
        screen().clear();
        app.settings.map_range = c.range;
        PlotEntry e = entry('@', c.symbol);
        e.lon = float(lon_at_x(c.x));
        plot_one_entry(app, e);
        // Row ROUND(175 / 14) = 12 (a half rounds to even).
        std::string row = screen().row_text(12);
        int col = int(round_even(c.x / 8 + 3));
        std::string want = c.shown;
        if (want.empty()) {
            EXPECT_EQ(row, std::string(80, ' ')) << c.x << c.symbol << c.range;
        } else {
            EXPECT_EQ(row.substr(size_t(col - 1)), want + std::string(size_t(81 - col) - want.size(), ' '))
                << c.x << c.symbol << c.range;
        }
    }
}

TEST_F(PlotTest, CallLabelNeedsTheCallFlagAndRoomAboveAndBelow) {
    PlotEntry e = entry('@', 'o');
    app.map.flags.call = false;
    plot_one_entry(app, e);
    EXPECT_EQ(screen().row_text(12), std::string(80, ' '));

    app.map.flags.call = true;
    e.lat = float(kLat + 161.01 / 1250);  // y just above 14
    plot_one_entry(app, e);
    EXPECT_EQ(screen().row_text(1), std::string(80, ' '));
    e.lat = float(kLat + 160.0 / 1250);  // y = 15: row 1
    plot_one_entry(app, e);
    EXPECT_EQ(screen().row_text(1).substr(42, 8), "N0CALL-9");
}

TEST_F(PlotTest, SymbolFilterDrawsTheTypeAndMarkedStations) {
    app.map.show_all = false;
    app.map.plot.selected_symbol = "Y";
    app.map.flags.call = false;
    const struct {
        char symbol;
        bool marked, drawn;
    } cases[] = {{'Y', false, true}, {'o', false, false}, {'o', true, true}, {'G', true, false}};
    for (const auto& c : cases) {
        screen().clear();
        PlotEntry e = entry('@', c.symbol);
        e.marked = c.marked;
        plot_one_entry(app, e);
        EXPECT_EQ(count_lit() > 0, c.drawn) << c.symbol << c.marked;
    }
    screen().clear();
    app.map.show_all = true;
    plot_one_entry(app, entry('@', 'o'));
    EXPECT_GT(count_lit(), 0);
}

TEST_F(PlotTest, PlotAllDrawsEverySlotFromTheOwnStation) {
    app.map.flags.call = false;
    set_row(app.tables.posits, 0, record("OWN", "151200", "+151200/3900.00N/07700.00Wo"));
    set_row(app.tables.posits, 1, record("ONE", "151200", "@151200/3902.00N/07700.00W["));
    set_row(app.tables.posits, 2, record("TWO", "150800", "@150800/3858.00N/07700.00W["));
    app.tables.posits.resize(2);
    plot_all_entries(app);
    EXPECT_EQ(px(328, 175), 14);               // own station, yellow circle
    EXPECT_EQ(px(323, 175 - 42 + 3), 15);      // 2 minutes north, white
    EXPECT_EQ(px(323, 175 + 42 + 3), 7);       // 2 minutes south, 4 hours old
}

// The colour as drawn, from whole records: the receive time decides "old"
// (never as UTC), across the month's end too.
TEST_F(PlotTest, ColourOfTheDrawnSymbol) {
    app.map.flags.call = false;
    app.settings.utc_offset = -5;
    const struct {
        const char* now;
        const char* heard;
        const char* tail;
        int colour;
    } cases[] = {
        {"151200", "151200", "z151700/3900.00N/07700.00W[", 15},
        {"151200", "150900", "z151700/3900.00N/07700.00W[", 7},
        {"151200", "150900", "+151700/3900.00N/07700.00W[", 14},
        {"151200", "151200", "*151200/3900.00N/07700.00W[", 13},
        {"151200", "151200", "!******/3900.00N/07700.00W_", 9},
        {"151200", "151200", "!******/3900.00N/07700.00W[WIDE", 10},
        {"010100", "312300", "@312300/3900.00N/07700.00W[", 15},  // two hours across the month's end
        {"010100", "312200", "@312200/3900.00N/07700.00W[", 7},
        {"151200", "151200", "$151200/3900.00N/07700.00W[", 12},
    };
    for (const auto& c : cases) {
        screen().clear();
        test::set_time_group(app, c.now);
        plot_entry_record(record("X", c.heard, c.tail));
        EXPECT_EQ(int(px(323, 178)), c.colour) << c.now << " " << c.heard << " " << c.tail;
    }
}

TEST_F(PlotTest, NothingBeforeTheFirstRedraw) {
    app.map.proj.valid = false;
    plot_one_entry(app, entry());
    EXPECT_EQ(count_lit(), 0);
}

TEST_F(PlotTest, FilterCaption) {
    app.map.plot.selected_symbol = "[";
    show_filter_caption(app);
    EXPECT_EQ(screen().row_text(1).substr(17, 27), "Displaying Just     Symbols");
    EXPECT_EQ(px(276 + 3, 8 + 3), 15);
    EXPECT_EQ(px(132, 5), 14);
    EXPECT_EQ(px(356, 14), 14);
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

// On the 640x200 screen the vector's vertical part and the call row shrink
// with the map; the symbol pictures do not.
TEST(PlotCga, VerticalScale) {
    PlotFixture f;
    f.plat.set_screen_mode(ScreenMode::Cga640x200x16);
    f.app.geo = geometry_for(ScreenMode::Cga640x200x16);
    f.set_range(PlotFixture::kRange);
    f.app.settings.dr = false;
    PlotEntry e = PlotFixture::entry('@', '[');
    e.course = 180;
    e.speed = 20;  // 27.8 pixels, half of it here
    plot_one_entry(f.app, e);
    EXPECT_EQ(f.px(320, 100 + 13), 15);
    EXPECT_EQ(f.px(320, 100 + 16), 0);
    EXPECT_EQ(f.px(320 + 5, 100 - 6), 15);  // the box is 13 pixels high still
    EXPECT_EQ(f.px(320 + 5, 100 - 7), 0);
    EXPECT_EQ(f.screen().row_text(14).substr(size_t(round_even(320.0 / 8 + 3)) - 1, 8), "N0CALL-9");
}

}  // namespace
}  // namespace kova
