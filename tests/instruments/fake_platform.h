#pragma once
// A platform for tests of the instrument routines: scripted keys, a clock
// the test sets, and a screen to read back. Waiting with no keys left ends
// the run, so a routine that keeps asking cannot hang a test.
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kova::testing {

struct FakeClock : Clock {
    double now = 0;
    double seconds() override { return now; }
    std::string date_text() override { return "12-23-2026"; }
    std::string time_text() override { return "12:00:00"; }
    double monotonic() override { return now; }
};

struct FakePlatform : Platform {
    FakeClock clk;
    std::deque<std::string> keys;
    // Row 23 as it stood each time Enter was taken: the question answered.
    std::vector<std::string> answered_rows;

    // Queues a typed line and its Enter.
    void type_line(const std::string& text) {
        for (char c : text) keys.push_back(std::string(1, c));
        keys.push_back("\r");
    }

    void set_screen_mode(ScreenMode mode) override { screen_.set_mode(mode, Font{}); }
    std::string read_key() override {
        if (keys.empty()) return "";
        std::string k = keys.front();
        keys.pop_front();
        if (k == "\r") answered_rows.push_back(screen_.row_text(23));
        return k;
    }
    Clock& clock() override { return clk; }
    void wait_event(double) override {
        if (keys.empty()) throw ProgramExit{99};
    }
    void tone(double, double) override {}
    void beep() override {}
    std::unique_ptr<SerialChannel> open_serial(std::string_view, int) override { return nullptr; }
};

}  // namespace kova::testing
