// Wires a platform to the program.
#include <cstdio>
#include <exception>

#include "base/app.h"
#include "app/startup.h"
#include "app/make_platform.h"

int main(int argc, char** argv) {
    kova::Options options;
    try {
        options = kova::parse_options(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kova: %s\n%s", e.what(), kova::usage_text().c_str());
        return 2;
    }
    if (options.help) {
        std::fputs(kova::usage_text().c_str(), stdout);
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
        app.settings.standard_reports = options.standard_reports;
        code = kova::run_program(app, kova::platform_program_args(*platform, options));
    } catch (const kova::ProgramExit& e) {
        code = e.code;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kova: %s\n", e.what());
        code = 1;
    }
    return kova::finish_platform(*platform, code);
}
