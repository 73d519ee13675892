// A full redraw of the map window from a map of 1000 vector records and 99
// labels, as a pan or zoom key costs it when the map is in the store.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "map/draw.h"
#include "map/show.h"

namespace {

using kova::bench::BenchRig;

void redraw_at(benchmark::State& st, double range, bool stations, int count = 60) {
    BenchRig rig(36000);
    kova::App& app = rig.app;
    kova::bench::fill_map(app);
    if (stations) kova::bench::fill_posits(app, count);
    for (auto _ : st) {
        app.settings.map_range = range;
        kova::choose_and_show(app);
        benchmark::DoNotOptimize(rig.plat.screen().pixels().data());
    }
    st.SetItemsProcessed(st.iterations() * kova::kMaxRecords);
}

// The whole map on the screen.
void BM_MapRedraw_Range64(benchmark::State& st) { redraw_at(st, 64, false); }
BENCHMARK(BM_MapRedraw_Range64)->Unit(benchmark::kMicrosecond);

// Zoomed in: most lines lie far off the screen and are cut away.
void BM_MapRedraw_Range1(benchmark::State& st) { redraw_at(st, 1, false); }
BENCHMARK(BM_MapRedraw_Range1)->Unit(benchmark::kMicrosecond);

// What every map change costs on a busy frequency: the whole map and then
// a full POSITS list plotted over it (the redraw plots all entries).
void BM_MapRedraw_Range64_60Stations(benchmark::State& st) { redraw_at(st, 64, true); }
BENCHMARK(BM_MapRedraw_Range64_60Stations)->Unit(benchmark::kMicrosecond);

// A busy area: 2000 stations in view (--stations 2000), labels decluttered.
void BM_MapRedraw_Range64_2000Stations(benchmark::State& st) { redraw_at(st, 64, true, 2000); }
BENCHMARK(BM_MapRedraw_Range64_2000Stations)->Unit(benchmark::kMicrosecond);

// The vector drawing alone with the factors of the last redraw.
void BM_DrawVectors(benchmark::State& st) {
    BenchRig rig(36000);
    kova::App& app = rig.app;
    kova::bench::fill_map(app);
    app.settings.map_range = 64;
    kova::choose_and_show(app);
    for (auto _ : st) kova::draw_vectors(app);
    st.SetItemsProcessed(st.iterations() * kova::kMaxRecords);
}
BENCHMARK(BM_DrawVectors)->Unit(benchmark::kMicrosecond);

}  // namespace

namespace {

// The tidy map's redraw after a station moved: the map window, the cursor
// and a full POSITS list with calls kept apart, as the once-a-second check
// runs it.
void BM_RedrawMovedStations(benchmark::State& st) {
    BenchRig rig(36000);
    kova::App& app = rig.app;
    kova::bench::fill_map(app);
    kova::bench::fill_posits(app);
    app.settings.map_range = 64;
    kova::choose_and_show(app);
    for (auto _ : st) {
        app.map.plot.moved = true;
        kova::redraw_moved_stations(app);
        benchmark::DoNotOptimize(rig.plat.screen().pixels().data());
    }
}
BENCHMARK(BM_RedrawMovedStations)->Unit(benchmark::kMicrosecond);

}  // namespace
