/*
 * Checks how position records are compared for movement. A helper builds records with the position
 * at its fixed columns, and the tests read the two number fields from them and compare pairs
 * against two thresholds.
 */
#include "base/records.h"

#include <gtest/gtest.h>

#include "base/numbers.h"

namespace kova {
namespace {

// A POSITS record with the given position text in columns 25-43.
std::string record_with(std::string_view pos) {
    // 10 columns of call, 7 of time and 7 of filler make 24, which puts the position at column 25.
    return pad("N0CALL", 10) + "231200 " + "!******" + std::string(pos) + "-Test";
}

// ------------------------------------------------------------ movement test

TEST(Movement, ReadsTheMinutesFieldsAsNumbers) {
    MovementNumbers n = movement_numbers(record_with("/3858.84N/07628.99W"));
    EXPECT_DOUBLE_EQ(n.lat, 3858.84);
    EXPECT_DOUBLE_EQ(n.lon, 7628.99);
    // A record too short to hold the fields reads as zeros instead of failing.
    n = movement_numbers("short");
    EXPECT_EQ(n.lat, 0);
    EXPECT_EQ(n.lon, 0);
}

// The fields are compared as plain numbers, not as degrees and minutes: 3859.99 to 3900.01 counts
// as 40.02, though the real step is 0.02 minute. A change of 0.03 passes 0.005 but not 0.04.
TEST(Movement, Thresholds) {
    struct Case { const char* from; const char* to; bool at_80_yards, at_10_yards; } cases[] = {
        {"/3859.99N/07715.00W", "/3900.01N/07715.00W", true, true},   // across a degree
        {"/3830.50N/07715.00W", "/3830.53N/07715.00W", false, true},  // 0.03 minute
        {"/3830.50N/07715.00W", "/3830.54N/07715.00W", false, true},  // exactly 0.04: not more
        {"/3830.50N/07715.00W", "/3830.55N/07715.00W", true, true},
        {"/3830.50N/07715.00W", "/3830.50N/07715.05W", true, true},   // longitude alone
        {"/3830.50N/07715.00W", "/3830.50N/07715.00W", false, false},
        {"/3830.50N/07715.00W", "/3830.50S/07715.00E", false, false}, // letters not compared
        {"/3830.50N/07715.00W", "/3830   N/07715   W", true, true},   // 0.5 minute less
    };
    for (const auto& c : cases) {
        std::string a = record_with(c.from), b = record_with(c.to);
        EXPECT_EQ(position_differs(a, b, 0.04), c.at_80_yards) << c.from << " -> " << c.to;
        EXPECT_EQ(position_differs(a, b, 0.005), c.at_10_yards) << c.from << " -> " << c.to;
    }
    // An empty record reads as position zero, so any real position differs from it.
    EXPECT_TRUE(position_differs("", record_with("/3830.50N/07715.00W"), 0.04));
}

}  // namespace
}  // namespace kova
