// Wires a platform to the program.
#include <cstdio>
#include <exception>

#include "core/app.h"
#include "core/startup.h"
#include "platform/make_platform.h"
#include "ui/dispatcher.h"

int main(int argc, char** argv) {
    kova::Options options;
    try {
        options = kova::parse_options(argc, argv);
    } catch (const kova::UsageError& e) {
        std::fprintf(stderr, "kova: %s\n", e.what());
        if (e.show_usage) std::fputs(kova::usage_text().c_str(), stderr);
        else std::fputs("Try 'kova --help' for the options.\n", stderr);
        return 2;
    }
    if (options.help) {
        std::fputs(kova::usage_text().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("kova %s\n", kova::Settings{}.version.c_str());
        return 0;
    }
    if (options.keys) {
        std::fputs(kova::key_list_text().c_str(), stdout);
        return 0;
    }
    std::unique_ptr<kova::Platform> platform;
    try {
        platform = kova::make_platform(options);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kova: %s\n", e.what());
        return 1;
    }
    int code = 0;
    try {
        kova::App app(*platform);
        app.settings.tidy_map = !options.original_map;
        code = kova::run_program(app, kova::platform_program_args(*platform, options));
    } catch (const kova::ProgramExit& e) {
        code = e.code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kova: %s\n", e.what());
        code = 1;
    }
    return kova::finish_platform(*platform, code);
}
