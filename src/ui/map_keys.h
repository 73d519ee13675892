#pragma once
// The map keys that ask: the Select menu (Alt-F), the symbol filter (J)
// with its list of one type on the POSITS screen, and the off-screen
// question of "+" and "-".

namespace kova {

struct App;

// Alt-F: asks, applies the answer (map/select_menu.h) and redraws.
void select_menu(App& app);
// J: asks for an object type and shows only that type (and marked stations).
void symbol_filter(App& app);
// "+" and "-": the next or previous station (map/cursor.h), and the
// question whether to redraw the map around it when it is off the screen.
void station_step_up(App& app);
void station_step_down(App& app);

}  // namespace kova
