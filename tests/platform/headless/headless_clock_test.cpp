/*
 * Checks a clock that moves only when told to, so no test here waits in real time. It keeps a date
 * and time of day, which set can change, beside a monotonic count that only advance and advance_to
 * move. The tests cover the cut to hundredths, the roll over midnight, months and leap years, and
 * the refusal of bad dates.
 */
#include <gtest/gtest.h>

#include "platform/headless/virtual_clock.h"

namespace kova {
namespace {

TEST(VirtualClock, StartsAtTheScriptDefault) {
    VirtualClock c;
    EXPECT_EQ(c.date_text(), "01-15-2026");
    EXPECT_EQ(c.time_text(), "12:00:00");
    EXPECT_DOUBLE_EQ(c.seconds(), 43200.0);
    EXPECT_DOUBLE_EQ(c.monotonic(), 0.0);
}

TEST(VirtualClock, SecondsAreInWholeHundredths) {
    VirtualClock c;
    c.set(1, 1, 2026, 0, 0, 10);
    c.advance(0.057);
    EXPECT_DOUBLE_EQ(c.seconds(), 10.05);  // cut, not rounded
    // Many small steps add up exactly, as the program's 0.05 s waits do.
    for (int i = 0; i < 1000; ++i) c.advance(0.05);
    // The part below a hundredth must be kept inside: 10.057 plus 50 is 60.057, shown as 60.05,
    // while the monotonic count has all of 50.057.
    EXPECT_DOUBLE_EQ(c.seconds(), 60.05);
    EXPECT_NEAR(c.monotonic(), 50.057, 1e-9);
}

// A start, the seconds to advance, and the date, time and seconds expected after it. The cases
// fill it by position, so the order of the fields matters.
struct Roll {
    int m, d, y, hh, mm, ss;
    double advance;
    const char* date;
    const char* time;
    double seconds;
};

// gtest finds this by its name and argument type; without it a failing case would be printed as
// raw bytes.
void PrintTo(const Roll& r, std::ostream* os) { *os << r.date << " " << r.time; }

class VirtualClockRoll : public ::testing::TestWithParam<Roll> {};

TEST_P(VirtualClockRoll, DateFollowsTheTimeOfDay) {
    const Roll& r = GetParam();
    VirtualClock c;
    c.set(r.m, r.d, r.y, r.hh, r.mm, r.ss);
    c.advance(r.advance);
    EXPECT_EQ(c.date_text(), r.date);
    EXPECT_EQ(c.time_text(), r.time);
    EXPECT_DOUBLE_EQ(c.seconds(), r.seconds);
}

// 23:59:30 plus 45 s is 00:00:15 on the next day, here also the next year. 2100 has no February
// 29, being divisible by 100 but not by 400, while 2000 has one.
INSTANTIATE_TEST_SUITE_P(
    Cases, VirtualClockRoll,
    ::testing::Values(Roll{1, 15, 2026, 23, 59, 59, 0.99, "01-15-2026", "23:59:59", 86399.99},
                      Roll{1, 15, 2026, 23, 59, 59, 1.0, "01-16-2026", "00:00:00", 0.0},
                      Roll{1, 15, 2026, 23, 59, 59, 1.25, "01-16-2026", "00:00:00", 0.25},
                      Roll{12, 31, 2025, 23, 59, 30, 45, "01-01-2026", "00:00:15", 15.0},
                      Roll{2, 28, 2024, 23, 0, 0, 3600, "02-29-2024", "00:00:00", 0.0},
                      Roll{2, 28, 2025, 23, 0, 0, 3600, "03-01-2025", "00:00:00", 0.0},
                      Roll{2, 28, 2100, 12, 0, 0, 86400, "03-01-2100", "12:00:00", 43200.0},
                      Roll{2, 28, 2000, 12, 0, 0, 86400, "02-29-2000", "12:00:00", 43200.0},
                      Roll{1, 15, 2026, 12, 0, 0, 3 * 86400 + 61, "01-18-2026", "12:01:01", 43261.0}));

TEST(VirtualClock, NeverGoesBack) {
    // Going back is ignored without an error: the count stays at 10.
    VirtualClock c;
    c.advance_to(10);
    c.advance_to(5);
    c.advance(-3);
    EXPECT_DOUBLE_EQ(c.monotonic(), 10.0);
}

TEST(VirtualClock, SettingLaterKeepsMonotonicTime) {
    VirtualClock c;
    c.advance(100);
    // Setting the date moves only the calendar side, so an interval measured across it stays
    // right.
    c.set("03-01-2026", "08:30:00");
    EXPECT_EQ(c.date_text(), "03-01-2026");
    EXPECT_EQ(c.time_text(), "08:30:00");
    EXPECT_DOUBLE_EQ(c.monotonic(), 100.0);
}

TEST(VirtualClock, RejectsImpossibleDatesAndTimes) {
    VirtualClock c;
    // Fields must have their full width and the right separators, and the day must exist in that
    // month and year. 24:00:00 is refused, not taken as the next midnight.
    for (auto [d, t] : {std::pair{"02-29-2025", "12:00:00"}, {"13-01-2026", "12:00:00"},
                        {"00-10-2026", "12:00:00"}, {"04-31-2026", "12:00:00"},
                        {"01-15-2026", "24:00:00"}, {"01-15-2026", "12:60:00"},
                        {"1-15-2026", "12:00:00"}, {"01/15/2026", "12:00:00"},
                        {"01-15-2026", "12:00"}, {"01-15-2026", "1a:00:00"}})
        EXPECT_THROW(c.set(d, t), std::invalid_argument) << d << " " << t;
    EXPECT_EQ(c.date_text(), "01-15-2026");  // unchanged
}

}  // namespace
}  // namespace kova
