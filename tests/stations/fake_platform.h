#pragma once
// The least Platform an App needs for the station-table tests: a fixed
// clock, no keys, silence, no serial ports.
#include <memory>
#include <string>

#include "platform/platform.h"

namespace kova::test {

struct StillPlatform : Platform {
    struct FixedClock : Clock {
        double seconds() override { return 43200; }
        std::string date_text() override { return "01-15-2026"; }
        std::string time_text() override { return "12:00:00"; }
        double monotonic() override { return 0; }
    } clk;
    int beeps = 0;

    void set_screen_mode(ScreenMode) override {}
    std::string read_key() override { return ""; }
    Clock& clock() override { return clk; }
    void wait_event(double) override { throw ProgramExit{9}; }
    void tone(double, double) override {}
    void beep() override { ++beeps; }
    std::unique_ptr<SerialChannel> open_serial(std::string_view, int) override { return nullptr; }
};

}  // namespace kova::test
