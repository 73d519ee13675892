/*
 * Checks how a text record becomes a position with a call, day and time, and how such a time is
 * written out as ISO 8601 text. One table drives track_point through accepted and rejected
 * records, then a few accepted records are read for their other fields and for symbol_description.
 * point_time is tested on its own with plain numbers, so neither test depends on the other.
 */
#include "files/track_read.h"

#include <gtest/gtest.h>

#include "files/export.h"

namespace kova {
namespace {

// The day and time come from the six digits after the call, not from the stamp behind the type
// character: 322400 is refused although @241200 follows it, and a stamp of asterisks is accepted.
TEST(TrackPoint, StationRecordsWithATimeAndAPosition) {
    const struct {
        const char* line;
        bool point;
        // Degrees, north and west positive: 3330.25S is -(33 + 30.25 / 60) = -33.504166..., and
        // 15112.50E is -151.208333.... Rows that expect no point hold zeros that are not compared.
        double lat, lon;
    } cases[] = {
        {"K1ABC     241200 @241200/4030.00N/07400.00W>090/010/mobile", true, 40.5, 74.0},
        {"VK2AB     010000 !******/3330.25S/15112.50E-", true, -33.504166666, -151.208333333},
        {"OBJ       241229 *241229/0130.00N_00015.00E_", true, 1.5, -0.25},  // a killed object
        {"K1ABC     241200 @241200/4030.00N/07400.00W", true, 40.5, 74.0},    // nothing after the position
        {"K1ABC     241200 @241200/4030.00N/07400.00", false, 0, 0},          // cut inside it
        {"NEW       241206 @******/0000.00N/00000.00W/000/000", false, 0, 0}, // placeholder
        {"K1ABC     241200 @241200/4030.00X/07400.00W>", false, 0, 0},
        {"K1ABC     241200 @241200/4061.00N/07400.00W>", false, 0, 0},        // 61 minutes
        {"K1ABC     241200 @241200/9530.00N/07400.00W>", false, 0, 0},
        {"K1ABC     322400 @241200/4030.00N/07400.00W>", false, 0, 0},        // no such time
        {"K1ABC     24 200 @241200/4030.00N/07400.00W>", false, 0, 0},
        {"          241200 @241200/4030.00N/07400.00W>", false, 0, 0},        // no call
        {"K1ABC     241200 @241200/40 0.00N/07400.00W>", false, 0, 0},        // a blank among the digits
        // Today's symbol tables and overlays; digits left out stand for the
        // middle of what they leave open; the records' blank fill is exact.
        {"K1ABC     241200 @241200/4030.00N\\07400.00Wk", true, 40.5, 74.0},
        {"K1ABC     241200 @241200/4030.00NS07400.00W#", true, 40.5, 74.0},
        {"K1ABC     241200 !******/4030.  N/07400.  W>", true, 40 + 30.5 / 60, 74 + 0.5 / 60},
        {"K1ABC     241200 !******/40  .  N/0740 .  W>", true, 40.5, 74 + 5.0 / 60},
        {"K1ABC     241200 !******/4030.00N/074 0.  W>", false, 0, 0},          // a digit after a blank
        {"K1ABC     241200 !******/4030.1 N/07400.0 W>", true, 40 + 30.15 / 60, 74 + 0.05 / 60},
        {"K1ABC     241200 !******/4030   N/07406   W>", true, 40.5, 74.1},
        {"K1ABC     241200 !******/40  .  N/074  .  W>", true, 40.5, 74.5},
        {"K1ABC     241200 !******/4 30.00N/07400.00W>", false, 0, 0},          // degrees left out
        {"K1ABC     241200 @241200/4030.00Nx07400.00W>", false, 0, 0},          // no table
        {"K1ABC     241200 !******/4030.1xN/07400.00W>", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const auto& c : cases) {
        auto p = track_point(c.line);
        ASSERT_EQ(p.has_value(), c.point) << c.line;
        if (!p) continue;
        // The tolerance is tighter than single precision can hold near 33 or 151 degrees, so the
        // result must be computed in double.
        EXPECT_NEAR(p->lat, c.lat, 1e-9) << c.line;
        EXPECT_NEAR(p->lon, c.lon, 1e-9) << c.line;
    }
    // This record is not in the table, so it needs its own check before p is dereferenced; 031745
    // splits into day 3, 17:45.
    auto p = track_point("W2XYZ-9   031745 !******/3330.25S/15112.50E-");
    ASSERT_TRUE(p);
    EXPECT_EQ(p->call, "W2XYZ-9");
    EXPECT_EQ(p->day, 3);
    EXPECT_EQ(p->hour, 17);
    EXPECT_EQ(p->minute, 45);
    EXPECT_EQ(symbol_description(*p), "symbol - (primary table)");
    // The records from here on also stand in the table, where a refusal would already have ended
    // the test, so p is dereferenced unchecked.
    p = track_point("K1ABC     241200 @241200/4030.00N\\07400.00Wk");
    EXPECT_EQ(symbol_description(*p), "symbol k (alternate table)");
    p = track_point("K1ABC     241200 @241200/4030.00NS07400.00W#");
    EXPECT_EQ(symbol_description(*p), "symbol # (alternate table, overlay S)");
    p = track_point("OBJ       241229 *241229/0130.00N_00015.00E_");
    EXPECT_EQ(symbol_description(*p), "symbol _ (primary table)");
}

TEST(PointTime, MonthDaysAndOffsets) {
    EXPECT_EQ(point_time(2026, 12, 24, 15, 30, 0), "2026-12-24T15:30:00Z");
    // The offset only labels the time and does not shift it: 15:30 stays 15:30.
    EXPECT_EQ(point_time(2026, 12, 24, 15, 30, -5), "2026-12-24T15:30:00-05:00");
    // Offsets are in hours and may be fractional, so 5.5 gives +05:30.
    EXPECT_EQ(point_time(2026, 12, 24, 15, 30, 5.5), "2026-12-24T15:30:00+05:30");
    EXPECT_EQ(point_time(2028, 2, 29, 0, 0, 0), "2028-02-29T00:00:00Z");
    // 2026 is no leap year, so the 29th that passes for 2028 gives no text here.
    EXPECT_EQ(point_time(2026, 2, 29, 0, 0, 0), std::nullopt);
    EXPECT_EQ(point_time(2026, 11, 31, 0, 0, 0), std::nullopt);
}

}  // namespace
}  // namespace kova
