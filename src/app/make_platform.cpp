/*
 * Picks the headless or the SDL platform from the options and returns it as a plain Platform; the
 * later calls find the headless one again by dynamic_cast and otherwise hand back what the caller
 * passed in.
 */
#include "app/make_platform.h"

#include "app/sim_ports.h"
#include "platform/headless/headless_platform.h"
#include "platform/sdl_platform.h"

namespace kova {

std::unique_ptr<Platform> make_platform(const Options& options) {
    std::unique_ptr<Platform> p;
    if (options.headless)
        p = std::make_unique<HeadlessPlatform>(options, make_sim_ports());
    else
        p = std::make_unique<SdlPlatform>(options, make_sim_ports());
    p->set_station_dir(options.dir);
    // A seed of 0 counts as none given, and seed() is not called.
    if (options.seed) p->seed(options.seed);
    return p;
}

int finish_platform(Platform& platform, int program_code) {
    if (auto* h = dynamic_cast<HeadlessPlatform*>(&platform)) return h->finish(program_code);
    return program_code;
}

std::vector<std::string> platform_program_args(Platform& platform, const Options& options) {
    if (auto* h = dynamic_cast<HeadlessPlatform*>(&platform)) return h->program_args();
    return options.program_args;
}

}  // namespace kova
