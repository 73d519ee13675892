// Plot all entries over the present picture with a full POSITS list, as a
// Select answer that adds calls or vectors, or a plotting switch, costs it.
#include <benchmark/benchmark.h>

#include <cmath>

#include "bench_support.h"
#include "map/plot.h"
#include "map/projection.h"

namespace {

void BM_PlotAllEntries(benchmark::State& st) {
    kova::bench::BenchRig rig(43200);
    kova::App& app = rig.app;
    app.settings.map_range = 32;
    app.map.centre_cos = std::cos(kova::bench::kLat / 57.296);
    app.map.proj = kova::make_projection(kova::bench::kLat, kova::bench::kLon, 32, app.map.centre_cos, app.geo, 0, 0, 0);
    kova::bench::fill_posits(app);
    for (auto _ : st) {
        kova::plot_all_entries(app);
        benchmark::DoNotOptimize(rig.plat.screen().pixels().data());
    }
    st.SetItemsProcessed(st.iterations() * kova::kDefaultSize.posits_full());
}
BENCHMARK(BM_PlotAllEntries)->Unit(benchmark::kMicrosecond);

}  // namespace
