// A full redraw of the map window from a map of 1000 vector records and 99
// labels, as a pan or zoom key costs it when the map is in the store.
#include <benchmark/benchmark.h>

#include <cmath>
#include <random>

#include "core/app.h"
#include "core/geometry.h"
#include "map/draw.h"
#include "map/mapfile.h"
#include "map/plot.h"
#include "map/show.h"

namespace {

struct BenchPlatform : kova::Platform {
    struct FixedClock : kova::Clock {
        double seconds() override { return 36000; }
        std::string date_text() override { return "12-23-2026"; }
        std::string time_text() override { return "10:00:00"; }
        double monotonic() override { return 0; }
    } clk;
    BenchPlatform() {
        kova::Font f;
        f.height = 14;
        f.glyphs.assign(256 * 14, 0x5A);
        screen_.set_mode(kova::ScreenMode::Ega640x350, f);
    }
    void set_screen_mode(kova::ScreenMode) override {}
    std::string read_key() override { return ""; }
    kova::Clock& clock() override { return clk; }
    void wait_event(double) override {}
    void tone(double, double) override {}
    void beep() override {}
    std::unique_ptr<kova::SerialChannel> open_serial(std::string_view, int) override { return nullptr; }
};

// A map 2 degrees square around 39 N 76.5 W at 1000 units per degree:
// random-walk coast lines of 50 points, each run opened by an attribute
// record, and 99 labels across the area.
void fill_map(kova::App& app) {
    kova::MapState& m = app.map;
    m.list[1] = {"BENCH.MAP", 39, 76.5, 300};
    m.last_map = 1;
    kova::MapSlot& s = m.slots[0];
    s.loaded_name = "BENCH.MAP";
    s.holds_map = true;
    s.ref_lat = 40;
    s.ref_lon = 77.5;
    s.scale = 1000;
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> step(-30, 30), start(100, 1900);
    const int colours[] = {11, 12, 6, 9, 14, 7, 4, 10};
    int x = 1000, y = 1000;
    for (int k = 1; k <= kova::kMaxRecords; ++k) {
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
    s.record_count = kova::kMaxRecords;
    for (int k = 1; k <= kova::kMaxLabels; ++k) {
        kova::MapLabel& lb = s.labels[size_t(k)];
        lb.text = "Place " + std::to_string(k);
        lb.text.resize(kova::kLabelWidth, ' ');
        lb.lat = 38 + (k % 10) * 0.2;
        lb.lon = 75.5 + (k / 10) * 0.2;
        lb.max_range = 256;
    }
    s.label_count = kova::kMaxLabels;
    m.next_slot = 1;
}

void redraw_at(benchmark::State& st, double range) {
    BenchPlatform plat;
    kova::App app(plat);
    app.geo = kova::geometry_for(kova::ScreenMode::Ega640x350);
    fill_map(app);
    app.settings.map_lat = 39;
    app.settings.map_lon = 76.5;
    for (auto _ : st) {
        app.settings.map_range = range;
        kova::choose_and_show(app);
        benchmark::DoNotOptimize(plat.screen().pixels().data());
    }
    st.SetItemsProcessed(st.iterations() * kova::kMaxRecords);
}

// The whole map on the screen.
void BM_MapRedraw_Range64(benchmark::State& st) { redraw_at(st, 64); }
BENCHMARK(BM_MapRedraw_Range64)->Unit(benchmark::kMicrosecond);

// Zoomed in: most lines lie far off the screen and are cut away.
void BM_MapRedraw_Range1(benchmark::State& st) { redraw_at(st, 1); }
BENCHMARK(BM_MapRedraw_Range1)->Unit(benchmark::kMicrosecond);

// The vector drawing alone with the factors of the last redraw.
void BM_DrawVectors(benchmark::State& st) {
    BenchPlatform plat;
    kova::App app(plat);
    app.geo = kova::geometry_for(kova::ScreenMode::Ega640x350);
    fill_map(app);
    app.settings.map_lat = 39;
    app.settings.map_lon = 76.5;
    app.settings.map_range = 64;
    kova::choose_and_show(app);
    for (auto _ : st) kova::draw_vectors(app);
    st.SetItemsProcessed(st.iterations() * kova::kMaxRecords);
}
BENCHMARK(BM_DrawVectors)->Unit(benchmark::kMicrosecond);

}  // namespace
