/*
 * Checks the conversion between positions and grid locators in both directions. cursor_locator
 * turns a latitude and a west-positive longitude into six characters; decode_grid_report turns a
 * bracketed locator into position text, a comment and a range threshold, shifting the point by the
 * station's call. Several tests close the loop by passing the decoded text through read_position
 * and back to cursor_locator, which must name the same square. The remaining tests give both sides
 * cut, random or out-of-range input.
 */
#include "instruments/grid.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

#include "base/numbers.h"
#include "instruments/coords.h"

namespace kova {
namespace {

TEST(CursorLocator, Squares) {
    // First case: 180 - 76.48333 = 103.51667, which is 5 twenties (F), 1 pair of degrees, and
    // 1.51667 * 12 = 18.2 (s). Latitude 38.98083 + 90 = 128.98083 is 12 tens (M), 8, and 0.98083 *
    // 24 = 23.5 (x).
    struct Case { float lat, west_lon; const char* want; } cases[] = {
        {38.98083f, 76.48333f, "FM18sx"},
        {-33.9f, -151.2f, "QF56oc"},   // south and east
        {38.5f, 76.0f, "FM28am"},      // an exact even-degree longitude gives "a"
        {38.5f, 76.01f, "FM18xm"},
        {0.0f, 0.0f, "JJ00aa"},
        {-0.01f, 0.01f, "II99xx"},     // floor below zero, not truncation
        {89.99f, -179.99f, "RR99xx"},
        {-90.0f, 180.0f, "AA00aa"},
    };
    for (const auto& c : cases) EXPECT_EQ(cursor_locator(c.lat, c.west_lon), c.want) << c.lat << " " << c.west_lon;
}

TEST(CursorLocator, OffTheGlobeStaysSixCharacters) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // 95 + 90 = 185 gives 18 tens, the letter S, one past the R that ends the normal range.
    EXPECT_EQ(cursor_locator(95.0f, 76.0f).substr(1, 1), "S");  // arithmetic as it comes
    // Values that cannot be turned into a letter or digit become question marks, so the text keeps
    // its length.
    EXPECT_EQ(cursor_locator(nan, inf), "??????");
    EXPECT_EQ(cursor_locator(1e30f, -1e30f).substr(0, 2), "??");
    EXPECT_EQ(cursor_locator(-5000.0f, 3000.0f).size(), 6u);
}

// The parts before the position fill 24 columns and the position takes 19, so the first character
// of the comment falls in column 44, where a record has its symbol. That is how a report picks its
// symbol: G for four characters, ? for six.
std::string record_for(std::string_view call, const GridReport& g) {
    return pad(call, 10) + "231200 " + "!******" + g.position + g.comment;
}

TEST(GridReport, FourCharacterReportFromN0CALL) {
    auto g = decode_grid_report("[FM18]", 0, "N0CALL   ");
    ASSERT_TRUE(g);
    // 38 + 16/96 = 38.1667 and 78 - 0.5 - 3/32 = 77.40625, minutes' point
    // and decimals blanked.
    EXPECT_EQ(g->position, "/3810   N/07724   W");
    EXPECT_EQ(g->comment, "Grid SQ rept (not shown below 128 mi)");
    EXPECT_EQ(g->threshold, 128);
    EXPECT_EQ(columns(record_for("N0CALL", *g), 44, 1), "G");  // the symbol column
    // The call is blank-filled to 9 when given short.
    EXPECT_EQ(decode_grid_report("[FM18]", 0, "N0CALL")->position, g->position);
}

TEST(GridReport, SixCharacterReportBlanksOnlyTheHundredths) {
    auto g = decode_grid_report("[FM18sx]Annapolis", 0, "N0CALL   ");
    ASSERT_TRUE(g);
    // lat 38 + 23 * 2.5/60 + 0.01 + 16/2400 = 38.975 (58.50 minutes, not
    // the 58.49 of its single-precision value); lon 78 - 1.5 - 0.02 + 11/1200.
    EXPECT_EQ(g->position, "/3858.5 N/07629.3 W");
    EXPECT_EQ(g->comment, "?Grid SQ rept (not shown below 8 mi)");
    EXPECT_EQ(g->threshold, 8);
    EXPECT_EQ(columns(record_for("N0CALL", *g), 44, 1), "?");
    // The blanked digit must not move the point out of its square: x covers minutes 57.5 to 60 of
    // latitude and s covers 25 to 30 of west longitude, and 58.5 and 29.3 lie inside.
    float lat = 0, lon = 0;
    read_position(g->position, lat, lon);
    EXPECT_EQ(cursor_locator(lat, lon), "FM18sx");  // lands inside its own subsquare
}

// Without the shift, stations reporting the same square would be drawn on one point. The shift
// must stay small enough that the first four characters still read back as FM18.
TEST(GridReport, CallsSpreadStationsOfOneSquare) {
    auto a = decode_grid_report("[FM18]", 0, "N0CALL   ");
    auto b = decode_grid_report("[FM18]", 0, "W3XYZ-9  ");
    ASSERT_TRUE(a && b);
    EXPECT_NE(a->position, b->position);
    float lat = 0, lon = 0;
    read_position(b->position, lat, lon);
    EXPECT_EQ(cursor_locator(lat, lon).substr(0, 4), "FM18");
}

TEST(GridReport, SouthAndEastSquares) {
    auto g = decode_grid_report("[QF56oc]", 0, "N0CALL   ");
    ASSERT_TRUE(g);
    // The text has 19 characters counted from 0: slashes at 0 and 9, hemisphere letters at 8 and
    // 18.
    EXPECT_EQ(g->position[8], 'S');
    EXPECT_EQ(g->position[18], 'E');
    float lat = 0, lon = 0;
    read_position(g->position, lat, lon);
    EXPECT_EQ(cursor_locator(lat, lon), "QF56oc");
}

TEST(GridReport, FormIsReadTheSameWayByCallerAndDecoder) {
    // k is the index of the opening bracket, counted from 0. Negative and huge values must give
    // None, so the bounds test itself may not overflow when k is the largest int.
    struct Case { const char* field; int k; GridForm want; } cases[] = {
        {"[FM18]", 0, GridForm::Four},
        {"[FM18sx]", 0, GridForm::Six},
        {"[FM18]x]", 0, GridForm::Four},  // both hold "]": the locator ended first
        {"[FM18sx", 0, GridForm::None},
        {"xyz[FM18]", 3, GridForm::Four},
        {"[FM18]", 3, GridForm::None},
        {"", 0, GridForm::None},
        {"[FM18]", -10, GridForm::None},
        {"[FM18]", std::numeric_limits<int>::max(), GridForm::None},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(grid_report_form(c.field, c.k), c.want) << c.field << " at " << c.k;
        // A caller may choose by the form alone, so the decoder has to return a report exactly
        // when the form is not None.
        EXPECT_EQ(decode_grid_report(c.field, c.k, "N0CALL").has_value(), c.want != GridForm::None) << c.field;
    }
    auto g = decode_grid_report("[FM18]x]", 0, "N0CALL");
    EXPECT_EQ(g->threshold, kGridThreshold4);
    EXPECT_EQ(decode_grid_report("xyz[FM18]", 3, "N0CALL")->position, "/3810   N/07724   W");
}

TEST(GridReport, EveryCutOfAReportIsSafe) {
    for (std::string full : {"[FM18sx]Comment", "[FM18]Comment"}) {
        // Cut to 7 characters, "[FM18sx" has no closing bracket and gives nothing; at 8 the report
        // is whole and the comment may be missing.
        for (size_t n = 0; n <= full.size(); ++n) {
            std::string cut = full.substr(0, n);  // a copy: the sanitizer sees reads past it
            for (int k : {-1, 0, 1}) {
                auto g = decode_grid_report(cut, k, "N0CALL");
                EXPECT_EQ(g.has_value(), grid_report_form(cut, k) != GridForm::None);
                if (g) {
                    EXPECT_EQ(g->position.size(), 19u) << cut;
                }
            }
        }
    }
}

TEST(GridReport, GarbageGivesAPositionTextOrNothing) {
    // The fixed seed makes a failure repeatable. Lengths from 0 to 12 include empty fields and
    // calls.
    std::mt19937 rng(11);
    std::uniform_int_distribution<int> byte(0, 255), len(0, 12);
    for (int i = 0; i < 5000; ++i) {
        std::string field(size_t(len(rng)), ' ');
        for (char& ch : field) ch = char(byte(rng));
        if (field.size() > 6 && i % 3 == 0) field[6] = ']';
        if (field.size() > 8 && i % 3 == 1) field[8] = ']';
        std::string call(size_t(len(rng)), ' ');
        for (char& ch : call) ch = char(byte(rng));
        auto g = decode_grid_report(field, 0, call);
        // No result is a valid answer to garbage. When there is one, only its shape is checked,
        // because code that cuts the record by column depends on that.
        if (g) {
            ASSERT_EQ(g->position.size(), 19u);
            EXPECT_EQ(g->position[0], '/');
            EXPECT_EQ(g->position[9], '/');
        }
    }
}

}  // namespace
}  // namespace kova
