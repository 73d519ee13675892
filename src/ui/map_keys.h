#pragma once
// The map keys that ask first: the Select menu (Alt-F) and the symbol
// filter (J) with its list of one type on the POSITS screen.

namespace kova {

struct App;

// Alt-F: asks, applies the answer (map/select_menu.h) and redraws.
void select_menu(App& app);
// J: asks for an object type and shows only that type (and marked stations).
void symbol_filter(App& app);

}  // namespace kova
