#pragma once
// What the map benchmarks share: a platform that only draws (a fixed
// clock, a font of solid-looking glyphs so text costs what it would), a
// full map in store slot 0 and a full POSITS list over its area.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <random>
#include <string>

#include "../tests/support/table_rows.h"
#include "app/app.h"
#include "base/geometry.h"
#include "base/numbers.h"
#include "map/mapfile.h"
#include "stations/tables.h"

namespace kova::bench {

// Centre of the benchmark map and of its stations.
constexpr double kLat = 39, kLon = 76.5;

// 14-pixel glyphs with half their pixels lit, whatever the character.
inline Font block_font() {
    Font f;
    f.height = 14;
    f.glyphs.assign(256 * 14, 0x5A);
    return f;
}

class BenchPlatform : public Platform {
public:
    // The clock stands at a time of day of 12-23-2026.
    explicit BenchPlatform(double seconds_of_day) : clk(seconds_of_day) {
        screen_.set_mode(ScreenMode::Ega640x350, block_font());
    }
    void set_screen_mode(ScreenMode) override {}
    std::string read_key() override { return ""; }
    Clock& clock() override { return clk; }
    void wait_event(double) override {}
    void tone(double, double) override {}
    void beep() override {}
    std::unique_ptr<SerialChannel> open_serial(std::string_view, int) override { return nullptr; }

private:
    struct FixedClock : Clock {
        explicit FixedClock(double s) : secs(s) {}
        double secs;
        double seconds() override { return secs; }
        std::string date_text() override { return "12-23-2026"; }
        std::string time_text() override {
            int s = int(secs);
            char b[16];
            std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
            return b;
        }
        double monotonic() override { return 0; }
    } clk;
};

// An App on the 640x350 screen with the map window at the benchmark centre.
struct BenchRig {
    BenchPlatform plat;
    App app{plat};
    explicit BenchRig(double seconds_of_day) : plat(seconds_of_day) {
        app.geo = geometry_for(ScreenMode::Ega640x350);
        app.settings.map_lat = kLat;
        app.settings.map_lon = kLon;
    }
};

// A map 2 degrees square around the centre at 1000 units per degree:
// random-walk coast lines of 50 points, each run opened by an attribute
// record, and 99 labels across the area.
inline void fill_map(App& app) {
    MapState& m = app.map;
    m.list[1] = {"BENCH.MAP", kLat, kLon, 300};
    m.last_map = 1;
    MapSlot& s = m.slots[0];
    s.loaded_name = "BENCH.MAP";
    s.holds_map = true;
    s.ref_lat = 40;
    s.ref_lon = 77.5;
    s.scale = 1000;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-30, 30), start(100, 1900);
    const int colours[] = {11, 12, 6, 9, 14, 7, 4, 10};
    int x = 1000, y = 1000;
    for (int k = 1; k <= kMaxRecords; ++k) {
        if (k % 50 == 1) {
            s.records[size_t(k)] = {0, int16_t(colours[(k / 50) % 8])};
            x = start(rng);
            y = start(rng);
            continue;
        }
        x = std::clamp(x + step(rng), 1, 2000);
        y = std::clamp(y + step(rng), 0, 2000);
        s.records[size_t(k)] = {int16_t(x), int16_t(y)};
    }
    s.record_count = kMaxRecords;
    for (int k = 1; k <= kMaxLabels; ++k) {
        MapLabel& lb = s.labels[size_t(k)];
        lb.text = "Place " + std::to_string(k);
        lb.text.resize(kLabelWidth, ' ');
        lb.lat = 38 + (k % 10) * 0.2;
        lb.lon = 75.5 + (k / 10) * 0.2;
        lb.max_range = 256;
    }
    s.label_count = kMaxLabels;
    m.next_slot = 1;
}

// 60 entries around the centre, heard at 231130: every symbol in turn, half
// of them moving (dead-reckoned, with course vectors), every tenth a DF
// report. The present stamp is set to 231200.
inline void fill_posits(App& app, int stations = kDefaultSize.posits_full()) {
    const std::string symbols = "][&}x;#=>'Y~o)u!,+-@H`pT(:%zw$ag*eO\"/._W";
    StationTables& t = app.tables;
    if (stations > t.size.stations) set_table_size(t, stations);
    for (int i = 0; i <= stations - 1; ++i) {
        char lat[16], lon[16];
        std::snprintf(lat, sizeof lat, "38%02d.%02dN", 40 + i % 40, i % 100);
        std::snprintf(lon, sizeof lon, "076%02d.%02dW", 5 + (i * 7) % 50, i % 100);
        std::string tail = std::string("@231100/") + lat + "/" + lon;
        if (i % 10 == 9) tail += "\\045/107/DF";
        else tail += std::string(1, symbols[size_t(i) % symbols.size()]) + (i % 2 ? "090/030/moving" : "Fixed");
        set_row(t.posits, i, fit(station_key("ST" + std::to_string(i)) + "231130 " + tail, kPositsWidth));
    }
    t.posits.resize(stations - 1);
    app.time.dtg = "231200";
}

}  // namespace kova::bench
