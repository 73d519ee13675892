// Call points of the station plotting, called by the map show. They do
// nothing until the plotting module replaces this file.
#include "map/plot.h"

namespace kova {

void plot_all_entries(App&) {}
void show_filter_caption(App&) {}

}  // namespace kova
