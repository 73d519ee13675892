#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/options.h"
#include "platform/platform.h"

namespace kova {

// The window platform, or the headless one with --headless.
std::unique_ptr<Platform> make_platform(const Options& options);
// After the run: the process exit code (the headless platform reports the
// script's verdict here).
int finish_platform(Platform& platform, int program_code);
// The program's command line: a scenario script may set it (its args line).
std::vector<std::string> platform_program_args(Platform& platform, const Options& options);

}  // namespace kova
