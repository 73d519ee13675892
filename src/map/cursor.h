#pragma once
// The map cursor: its marker and read-out, hooking the station nearest it
// and the hooked-station commands.
namespace kova {

struct App;

// Moves the cursor marker, sets current_position_text from the cursor and
// redraws the readout on rows 1 to 3 once no key has come for 0.1 second
// (else marks it pending for the dispatcher's next idle pass).
void show_position_readout(App& app);
// The cursor marker at its remembered place: drawn (a yellow ring; on the
// tidy map outlined in black and over everything plotted) and taken away
// (a black ring, or on the tidy map the picture it covered).
void draw_cursor_marker(App& app);
void erase_cursor_marker(App& app);
// Refreshes the cursor read-out (the dispatcher's idle pass, start-up).
void cursor_readout(App& app);
// True while a cursor read-out waits to be refreshed after the cursor moved.
bool cursor_readout_pending(App& app);

// Makes POSITS row 0 current, decodes its position and, when plot is set, plots it.
void show_own_station(App& app, bool plot);
// Makes a POSITS row current and centres the map on it, shown unhooked.
void centre_on_entry(App& app, int row);
// Puts the map cursor on the own station's position.
void cursor_to_own_position(App& app);
// Enter: hooks the station nearest the cursor, or the hooked-commands prompt of a list.
void enter_key(App& app);
// Hooks the station nearest the cursor on the map (Show does it again while hook mode is on).
void hook_at_cursor(App& app);
// Re-centres the map when the tracked station at slot nears the window's edge.
void follow_tracked_station(App& app, int slot);

}  // namespace kova
