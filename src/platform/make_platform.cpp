/*
 * Chooses the headless or the windowed platform at run time among those whose headers were found
 * at build time, and lets the headless one supply the exit code and program arguments.
 */
#include "platform/make_platform.h"

#include <stdexcept>

#if __has_include("platform/headless_platform.h")
#include "platform/headless_platform.h"
#define KOVA_HAVE_HEADLESS 1
#endif
#if __has_include("platform/sdl_platform.h")
#include "platform/sdl_platform.h"
#define KOVA_HAVE_SDL 1
#endif

namespace kova {

std::unique_ptr<Platform> make_platform(const Options& options) {
    if (options.headless) {
#ifdef KOVA_HAVE_HEADLESS
        return std::make_unique<HeadlessPlatform>(options);
#endif
    } else {
#ifdef KOVA_HAVE_SDL
        return std::make_unique<SdlPlatform>(options);
#endif
    }
    // Reached when the branch asked for was not compiled in.
    throw std::runtime_error("this build has no such platform");
}

int finish_platform(Platform& platform, int program_code) {
#ifdef KOVA_HAVE_HEADLESS
    // The pointer cast gives null for another platform, whose program code then passes unchanged.
    if (auto* h = dynamic_cast<HeadlessPlatform*>(&platform)) return h->finish(program_code);
#endif
    return program_code;
}

std::vector<std::string> platform_program_args(Platform& platform, const Options& options) {
#ifdef KOVA_HAVE_HEADLESS
    if (auto* h = dynamic_cast<HeadlessPlatform*>(&platform)) return h->program_args();
#endif
    return options.program_args;
}

}  // namespace kova
