#pragma once
// A platform for the map tests: files in a temporary station directory, no
// keys, silence, and a clock that jumps ahead whenever the program waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "core/app.h"

namespace kova::test {

struct MapPlatform : Platform {
    struct JumpClock : Clock {
        double now = 36000;
        double seconds() override { return now; }
        std::string date_text() override { return "01-15-2026"; }
        std::string time_text() override { return "10:00:00"; }
        double monotonic() override { return now; }
    } clk;
    double waited = 0;

    void set_screen_mode(ScreenMode) override {}
    std::string read_key() override { return ""; }
    Clock& clock() override { return clk; }
    void wait_event(double max_seconds) override {
        clk.now += max_seconds;
        waited += max_seconds;
    }
    void tone(double, double) override {}
    void beep() override {}
    std::unique_ptr<SerialChannel> open_serial(std::string_view, int) override { return nullptr; }
};

// A fresh App over its own station directory.
struct MapFixture : ::testing::Test {
    MapPlatform plat;
    std::unique_ptr<App> app;
    std::filesystem::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& ch : name)
            if (ch == '/') ch = '_';
        dir = std::filesystem::temp_directory_path() / ("kova-map-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        plat.set_station_dir(dir.string());
        app = std::make_unique<App>(plat);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // Writes a file of lines ended by CR LF.
    void put(const std::string& name, const std::vector<std::string>& lines) {
        std::ofstream out(dir / name, std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
    std::string row(int r) { return plat.screen().row_text(r); }
    std::string screen_text() { return plat.screen().dump(); }
};

}  // namespace kova::test
