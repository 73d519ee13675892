// The window platform's present path on SDL's dummy video driver: what it
// costs to show nothing new, the one text row the time box rewrites every
// second, and a whole new picture.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>

#include "platform/sdl_platform.h"

namespace {

std::unique_ptr<kova::SdlPlatform> open_window() {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto p = std::make_unique<kova::SdlPlatform>(kova::Options{});
    p->set_screen_mode(kova::ScreenMode::Ega640x350);
    p->screen().clear(0);
    p->present();
    return p;
}

void BM_WindowPresent_NothingChanged(benchmark::State& st) {
    auto p = open_window();
    for (auto _ : st) p->present();
}
BENCHMARK(BM_WindowPresent_NothingChanged)->Unit(benchmark::kMicrosecond);

void BM_WindowPresent_TimeBoxRow(benchmark::State& st) {
    auto p = open_window();
    kova::Framebuffer& fb = p->screen();
    int s = 0;
    char t[16];
    for (auto _ : st) {
        std::snprintf(t, sizeof t, "%02d:%02d:%02d", s / 3600 % 24, s / 60 % 60, s % 60);
        ++s;
        fb.locate(1, 70);
        fb.print(t);
        p->present();
    }
}
BENCHMARK(BM_WindowPresent_TimeBoxRow)->Unit(benchmark::kMicrosecond);

void BM_WindowPresent_WholePicture(benchmark::State& st) {
    auto p = open_window();
    kova::Framebuffer& fb = p->screen();
    int c = 0;
    for (auto _ : st) {
        fb.fill_box(0, 0, 639, 349, c = (c + 1) & 15);
        p->present();
    }
}
BENCHMARK(BM_WindowPresent_WholePicture)->Unit(benchmark::kMicrosecond);

}  // namespace
