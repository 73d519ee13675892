#pragma once
#include "base/app.h"

namespace kova {

// The title screen drawn during start-up; it stays while start-up goes on.
void title_screen(App& app);

}  // namespace kova
