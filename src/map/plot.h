#pragma once
// Station plotting over the map.
#include "core/app.h"

namespace kova {

// Plots every POSITS entry (the own station first) over the present map.
void plot_all_entries(App& app);
// The caption of the symbol filter on row 1. The show calls it while a
// filter is in force, that is while app.core.show_all is false (the space
// bar and "7" set it again).
void show_filter_caption(App& app);

}  // namespace kova
