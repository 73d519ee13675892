#pragma once
// The map cursor: its marker and read-out, hooking the station nearest it
// and the hooked-station commands.
#include <string>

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
// Enter on the map: hooks the station nearest the cursor, or says
// "Nothing found..." and lets go of the hook.
void hook_at_cursor(App& app);
// Hooks the current entry (hook mode on, it is the entry Ins moves) and
// shows it.
void hook_current_entry(App& app);
// Shows the current entry with hook mode off and nothing for Ins to move.
void show_entry_unhooked(App& app);
// The current entry at the bottom rows: the cursor on it, the circle, its
// call, position report, last beacon, and the distance and bearing from
// the own station.
void show_entry(App& app);
// Lets go of the hooked station: the circle and the row-25 line go.
void unhook(App& app);
// U: "Cursr@", the alarm cleared, then unhook.
void unhook_key(App& app);
// "+" (direction 1) and "-" (-1): shows the next or previous POSITS entry
// at the bottom rows; its row when it lies off the window (the caller asks
// whether to redraw there, ui/map_keys.h), else -1.
int step_station(App& app, int direction);
// The entry's call, its first 9 characters and a blank.
std::string call9(const App& app, int k);
// Alt-W: the next weather station, shown unhooked with its weather values.
void step_weather_station(App& app);
// Re-centres the map when the tracked station at slot nears the window's edge.
void follow_tracked_station(App& app, int slot);

// Tolerance of the hook in degrees for a window range: 8 pixels vertically
// on the 640x350 screen at any range.
double hook_tolerance(double window_range);
// The lowest POSITS index whose position lies within the tolerance of the
// position on both axes, -1 for none.
int station_near(const App& app, float lat, float lon);
// Seconds the off-screen question waits for its answer; no answer is "N".
constexpr double kOffScreenAnswerSeconds = 5;

}  // namespace kova
