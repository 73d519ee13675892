// Drawing primitives: a map redraw is thousands of lines plus symbols and text.
#include <benchmark/benchmark.h>

#include "bench_support.h"
#include "platform/screen.h"

namespace {

kova::Framebuffer make() {
    kova::Framebuffer fb;
    fb.set_mode(kova::ScreenMode::Ega640x350, kova::bench::block_font());
    return fb;
}

void BM_Line(benchmark::State& st) {
    auto fb = make();
    int i = 0;
    for (auto _ : st) {
        fb.line(i % 640, 0, 639 - i % 640, 349, i & 15, 0xFFFF);
        ++i;
    }
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Line);

void BM_StyledLine(benchmark::State& st) {
    auto fb = make();
    for (auto _ : st) fb.line(0, 175, 639, 100, 9, 16383);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_StyledLine);

void BM_Circle(benchmark::State& st) {
    auto fb = make();
    for (auto _ : st) fb.circle(320, 175, int(st.range(0)), 14);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Circle)->Arg(4)->Arg(100);

void BM_Arc(benchmark::State& st) {
    auto fb = make();
    for (auto _ : st) fb.arc(320, 175, 60, 12, 5.5, 0.8);
    st.SetItemsProcessed(st.iterations());
}
BENCHMARK(BM_Arc);

// Fills from the centre, inside a ring of the border colour when one is given.
void flood_fill_within(benchmark::State& st, int ring_radius) {
    auto fb = make();
    if (ring_radius > 0) fb.circle(320, 175, ring_radius, 15);
    int c = 1;
    for (auto _ : st) {
        fb.flood_fill(320, 175, c, 15);
        c = c == 1 ? 2 : 1;
    }
    st.SetItemsProcessed(st.iterations());
}

void BM_FloodFillScreen(benchmark::State& st) { flood_fill_within(st, 0); }
BENCHMARK(BM_FloodFillScreen);

void BM_FloodFillSymbol(benchmark::State& st) { flood_fill_within(st, 5); }
BENCHMARK(BM_FloodFillSymbol);

// A full screen of text, every character new: the rows alternate between
// two texts.
void BM_TextFullScreen(benchmark::State& st) {
    auto fb = make();
    const std::string rows[2] = {std::string(80, 'K'), std::string(80, 'A')};
    int n = 0;
    for (auto _ : st) {
        for (int r = 1; r <= 25; ++r) {
            fb.locate(r, 1);
            fb.print(rows[n & 1]);
        }
        // Looked at, as a present does: the text is painted.
        benchmark::DoNotOptimize(fb.pixels().data());
        ++n;
    }
    st.SetItemsProcessed(st.iterations() * 2000);
}
BENCHMARK(BM_TextFullScreen);

// The same full screen of text printed again over itself.
void BM_TextFullScreen_Unchanged(benchmark::State& st) {
    auto fb = make();
    std::string row(80, 'K');
    for (auto _ : st) {
        for (int r = 1; r <= 25; ++r) {
            fb.locate(r, 1);
            fb.print(row);
        }
        benchmark::DoNotOptimize(fb.pixels().data());
    }
    st.SetItemsProcessed(st.iterations() * 2000);
}
BENCHMARK(BM_TextFullScreen_Unchanged);

}  // namespace
