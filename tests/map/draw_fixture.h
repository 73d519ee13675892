#pragma once
// A platform and an App for the map drawing tests: files in a temporary
// station directory, scripted keys, silence, and a clock that jumps ahead
// whenever the program waits. Maps are put straight into the store.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/app.h"
#include "map/mapfile.h"

namespace kova::drawtest {

struct DrawPlatform : Platform {
    struct JumpClock : Clock {
        double now = 36000;
        double seconds() override { return now; }
        std::string date_text() override { return "12-23-2026"; }
        std::string time_text() override { return "10:00:00"; }
        double monotonic() override { return now; }
    } clk;
    std::deque<std::string> keys;

    void set_screen_mode(ScreenMode mode) override { screen_.set_mode(mode, Font{}); }
    std::string read_key() override {
        if (keys.empty()) return "";
        std::string k = keys.front();
        keys.pop_front();
        return k;
    }
    Clock& clock() override { return clk; }
    void wait_event(double max_seconds) override { clk.now += max_seconds; }
    void tone(double, double) override {}
    void beep() override {}
    std::unique_ptr<SerialChannel> open_serial(std::string_view, int) override { return nullptr; }
};

struct DrawFixture : ::testing::Test {
    DrawPlatform plat;
    std::unique_ptr<App> app;
    std::filesystem::path dir;

    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "-" + info->name();
        for (char& ch : name)
            if (ch == '/') ch = '_';
        dir = std::filesystem::temp_directory_path() / ("kova-draw-" + name);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        plat.set_station_dir(dir.string());
        app = std::make_unique<App>(plat);
        // Readouts are drawn at once: the last key was long ago.
        app->core.last_key_time = -100;
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    void use_mode(ScreenMode mode) {
        plat.set_screen_mode(mode);
        app->geo = geometry_for(mode);
    }

    // List entry n with its map already in store slot s.
    MapSlot& put_map(int n, int s, const std::string& name, double lat, double lon, double range, double ref_lat,
                     double ref_lon, double scale, const std::vector<std::pair<int, int>>& records = {}) {
        MapState& m = app->map;
        m.list[size_t(n)] = MapListEntry{name, lat, lon, range};
        if (n > m.last_map) m.last_map = n;
        MapSlot& slot = m.slots[size_t(s)];
        slot = MapSlot{};
        slot.loaded_name = name;
        slot.holds_map = true;
        slot.ref_lat = ref_lat;
        slot.ref_lon = ref_lon;
        slot.scale = scale;
        slot.record_count = int(records.size());
        for (size_t k = 0; k < records.size(); ++k)
            slot.records[k + 1] = MapRecord{int16_t(records[k].first), int16_t(records[k].second)};
        if (s >= m.next_slot) m.next_slot = s + 1;
        return slot;
    }
    void add_label(MapSlot& slot, const std::string& text, double lat, double lon, double max_range) {
        MapLabel& lb = slot.labels[size_t(++slot.label_count)];
        lb.text = text;
        lb.text.resize(kLabelWidth, ' ');
        lb.lat = lat;
        lb.lon = lon;
        lb.max_range = max_range;
    }
    void window(double lat, double lon, double range) {
        app->settings.map_lat = lat;
        app->settings.map_lon = lon;
        app->settings.map_range = range;
    }
    // Writes a file of lines ended by CR LF.
    void put_file(const std::string& name, const std::vector<std::string>& lines) {
        std::ofstream out(dir / name, std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }

    Framebuffer& scr() { return plat.screen(); }
    std::string row(int r) { return scr().row_text(r); }
    int px(int x, int y) { return scr().pixel(x, y); }
    // Pixels of a colour in a rectangle.
    int count(int colour, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 349) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (scr().pixel(x, y) == colour) ++n;
        return n;
    }
};

}  // namespace kova::drawtest
