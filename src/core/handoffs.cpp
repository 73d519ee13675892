// The modules behind these call points are not built yet: each does nothing.
#include "core/handoffs.h"

namespace kova {

void flush_pending_fix(App&) {}
void satnav_line(App&) {}
void gps_reading(App&) {}
void weather_reading(App&) {}
void df_reading(App&) {}
void beam_heading_cancel(App&) {}

void show_own_station(App&, bool) {}
void centre_on_entry(App&, int) {}
void cursor_to_own_position(App&) {}
void enter_key(App&) {}
void hook_at_cursor(App&) {}

void show_list(App&, char) {}
void move_list_pointer(App&, int) {}

void page_screen_help(App&, int) {}

}  // namespace kova
