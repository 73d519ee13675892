/*
 * Reads the system clock afresh for each date, time or zone query, and measures monotonic time
 * separately from a steady-clock point taken at construction, so that resetting the system time
 * does not move deadlines.
 */
#include "platform/wall_clock.h"

#include <cstdio>
#include <ctime>

namespace kova {

namespace {

struct LocalNow {
    std::tm tm{};
    long millis = 0;
};

LocalNow local_now() {
    using namespace std::chrono;
    // Seconds and milliseconds come from this one reading, so they cannot fall on different sides
    // of a second boundary.
    auto now = system_clock::now();
    auto since_epoch = duration_cast<milliseconds>(now.time_since_epoch()).count();
    std::time_t t = std::time_t(since_epoch / 1000);
    LocalNow out;
    localtime_r(&t, &out.tm);
    out.millis = long(since_epoch % 1000);
    return out;
}

}  // namespace

WallClock::WallClock() : start_(std::chrono::steady_clock::now()) {}

// tm_gmtoff counts seconds east of UTC with daylight saving included: -18000 gives -5.
double WallClock::utc_offset_hours() { return double(local_now().tm.tm_gmtoff) / 3600.0; }

double WallClock::seconds() {
    LocalNow n = local_now();
    // Whole hundredths, counted as integers so no reading ever rounds up
    // past the true time (23:59:59.999 must not become 86400).
    long centis = (long(n.tm.tm_hour) * 3600 + n.tm.tm_min * 60 + n.tm.tm_sec) * 100 + n.millis / 10;
    return double(centis) / 100.0;
}

std::string WallClock::date_text() {
    LocalNow n = local_now();
    char buf[40];
    // tm_mon counts from 0 and tm_year from 1900.
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", n.tm.tm_mon + 1, n.tm.tm_mday, n.tm.tm_year + 1900);
    return buf;
}

std::string WallClock::time_text() {
    LocalNow n = local_now();
    char buf[40];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", n.tm.tm_hour, n.tm.tm_min, n.tm.tm_sec);
    return buf;
}

double WallClock::monotonic() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
}

}  // namespace kova
