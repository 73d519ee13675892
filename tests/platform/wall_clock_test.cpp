// The wall clock's readings agree with the local time and with each other.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <regex>

#include "base/numbers.h"
#include "platform/wall_clock.h"

namespace kova {
namespace {

std::time_t precise_now() {
    return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
}

TEST(WallClock, TextsHaveTheirFormsAndAgreeWithLocalTime) {
    WallClock c;
    for (int attempt = 0; attempt < 3; ++attempt) {
        // std::time reads a coarse clock that can lag the precise one by a
        // tick, so bracket the readings with the precise clock itself.
        std::time_t before = precise_now();
        std::string date = c.date_text(), time = c.time_text();
        double secs = c.seconds();
        std::time_t after = precise_now();
        if (before != after) continue;  // a second ticked in between
        std::tm tm{};
        localtime_r(&before, &tm);
        char d[16], t[16];
        std::strftime(d, sizeof d, "%m-%d-%Y", &tm);
        std::strftime(t, sizeof t, "%H:%M:%S", &tm);
        EXPECT_EQ(date, d);
        EXPECT_EQ(time, t);
        EXPECT_TRUE(std::regex_match(date, std::regex(R"(\d\d-\d\d-\d{4})")));
        int whole = tm.tm_hour * 3600 + tm.tm_min * 60 + tm.tm_sec;
        EXPECT_GE(secs, whole);
        EXPECT_LT(secs, whole + 1);
        // Hundredths exactly: no rounding up, nothing finer.
        EXPECT_NEAR(secs * 100, std::round(secs * 100), 1e-6);
        return;
    }
    FAIL() << "clock never held still for a reading";
}

TEST(WallClock, MonotonicStartsNearZeroAndNeverGoesBack) {
    WallClock c;
    double last = c.monotonic();
    EXPECT_GE(last, 0);
    EXPECT_LT(last, 1);
    for (int i = 0; i < 1000; ++i) {
        double now = c.monotonic();
        ASSERT_GE(now, last);
        last = now;
    }
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

// The machine's time zone as hours ahead of UTC, from TZ like any program.
TEST(WallClock, UtcOffsetFollowsTheTimeZone) {
    const char* old = std::getenv("TZ");
    std::string saved = old ? old : "";
    struct Case { const char* tz; double hours; } cases[] = {
        {"UTC0", 0}, {"EST5", -5}, {"IST-5:30", 5.5}, {"NPT-5:45", 5.75}, {"PST8", -8},
    };
    WallClock c;
    for (const auto& k : cases) {
        setenv("TZ", k.tz, 1);
        tzset();
        EXPECT_DOUBLE_EQ(c.utc_offset_hours(), k.hours) << k.tz;
    }
    if (old) setenv("TZ", saved.c_str(), 1);
    else unsetenv("TZ");
    tzset();
}

}  // namespace
}  // namespace kova
