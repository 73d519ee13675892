// Plot all entries over the present picture with a full POSITS list, as a
// Select answer that adds calls or vectors, or a plotting switch, costs it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>

#include "core/app.h"
#include "core/geometry.h"
#include "core/numbers.h"
#include "map/plot.h"
#include "map/projection.h"
#include "stations/tables.h"

namespace {

struct BenchPlatform : kova::Platform {
    struct FixedClock : kova::Clock {
        double seconds() override { return 43200; }
        std::string date_text() override { return "12-23-2026"; }
        std::string time_text() override { return "12:00:00"; }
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

// 60 entries around 39 N 76.5 W: every symbol in turn, half of them moving
// (dead-reckoned, with course vectors), every tenth a DF report.
void fill_posits(kova::App& app) {
    const std::string symbols = "][&}x;#=>'Y~o)u!,+-@H`pT(:%zw$ag*eO\"/._W";
    kova::StationTables& t = app.tables;
    for (int i = 0; i <= kova::kPositsFull - 1; ++i) {
        char lat[16], lon[16];
        std::snprintf(lat, sizeof lat, "38%02d.%02dN", 40 + i % 40, i % 100);
        std::snprintf(lon, sizeof lon, "076%02d.%02dW", 5 + (i * 7) % 50, i % 100);
        std::string tail = std::string("@231100/") + lat + "/" + lon;
        if (i % 10 == 9) tail += "\\045/107/DF";
        else tail += std::string(1, symbols[size_t(i) % symbols.size()]) + (i % 2 ? "090/030/moving" : "Fixed");
        t.posits[size_t(i)] = kova::fit(kova::station_key("ST" + std::to_string(i)) + "231130 " + tail,
                                        kova::kPositsWidth);
    }
    t.posits_count = kova::kPositsFull - 1;
}

void BM_PlotAllEntries(benchmark::State& st) {
    BenchPlatform plat;
    kova::App app(plat);
    app.geo = kova::geometry_for(kova::ScreenMode::Ega640x350);
    app.settings.map_lat = 39;
    app.settings.map_lon = 76.5;
    app.settings.map_range = 32;
    app.map.centre_cos = std::cos(39 / 57.296);
    app.map.proj = kova::make_projection(39, 76.5, 32, app.map.centre_cos, app.geo, 0, 0, 0);
    app.core.dtg = "231200";
    fill_posits(app);
    for (auto _ : st) {
        kova::plot_all_entries(app);
        benchmark::DoNotOptimize(plat.screen().pixels().data());
    }
    st.SetItemsProcessed(st.iterations() * kova::kPositsFull);
}
BENCHMARK(BM_PlotAllEntries)->Unit(benchmark::kMicrosecond);

}  // namespace
