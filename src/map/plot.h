#pragma once
// Station plotting over the map.
#include "core/app.h"

namespace kova {

// Plots every POSITS entry (the own station first) over the present map.
void plot_all_entries(App& app);
// The caption of the symbol filter on row 1 while a filter is in force.
void show_filter_caption(App& app);

}  // namespace kova
