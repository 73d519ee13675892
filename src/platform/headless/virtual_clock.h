#pragma once
// The clock of headless runs: time moves only when the platform moves it,
// so a run is the same every time. Kept in whole microseconds so that jumps
// of a few hundredths add up exactly.
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/platform.h"

#include "platform/calendar.h"  // days_from_civil, civil_from_days

namespace kova {

class VirtualClock : public Clock {
public:
    // Starts at 01-15-2026 12:00:00.
    VirtualClock();

    // Sets the date and time of day the clock shows now; throws
    // std::invalid_argument on an impossible date or time.
    void set(int month, int day, int year, int hour, int minute, int second);
    // The same from "MM-DD-YYYY" and "HH:MM:SS".
    void set(std::string_view date, std::string_view time);

    double seconds() override;          // since midnight, in hundredths
    std::string date_text() override;   // MM-DD-YYYY
    std::string time_text() override;   // HH:MM:SS
    double monotonic() override;        // since construction
    // The time zone a scenario gives its machine; UTC unless set.
    double utc_offset_hours() override { return zone_hours_; }
    void set_zone(double hours) { zone_hours_ = hours; }

    // Moves time forward; never backward.
    void advance(double dt);
    void advance_to(double monotonic_seconds);

private:
    int64_t now_us() const { return start_us_ + elapsed_us_; }

    int64_t start_day_ = 0;   // days since 1970-01-01 at construction time 0
    int64_t start_us_ = 0;    // microseconds since that midnight at elapsed 0
    int64_t elapsed_us_ = 0;  // monotonic time
    double zone_hours_ = 0;
};

}  // namespace kova
