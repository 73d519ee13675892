#pragma once
// Where the plotting keys hand over to modules built elsewhere. Each is
// defined in plot_handoffs.cpp until its owner takes it over.

namespace kova {

struct App;

// Clears the screen and draws the POSITS list head (bar, titles, column
// heads). The list screens take it over.
void show_posits_list_head(App& app);

}  // namespace kova
