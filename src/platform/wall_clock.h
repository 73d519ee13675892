#pragma once
// The machine's clock: local time of day for the logic, a steady clock for
// deadlines and waits.
#include <chrono>
#include <string>

#include "platform/platform.h"

namespace kova {

class WallClock : public Clock {
public:
    WallClock();
    double seconds() override;          // since local midnight, in hundredths
    std::string date_text() override;   // MM-DD-YYYY
    std::string time_text() override;   // HH:MM:SS
    double monotonic() override;        // since construction
    double utc_offset_hours() override; // from the system's time zone

private:
    std::chrono::steady_clock::time_point start_;
};

}  // namespace kova
