#pragma once
#include <string>
#include <vector>

#include "app/app.h"

namespace kova {

// Runs the program on its platform until it quits. Returns the exit code.
int run_program(App& app, const std::vector<std::string>& args);

}  // namespace kova
