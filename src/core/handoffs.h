#pragma once
// Call points into modules that are built later. Each is defined in
// handoffs.cpp as doing nothing (or reporting "nothing waiting") until the
// module that owns it moves the definition into its own subsystem.
#include "core/app.h"

namespace kova {

// ---- packet link
// Sends the TNC its initialization command sequence and sets its own call.
void initialize_tnc(App& app);
// Reads one monitor line from the TNC channel and dispatches it.
void receive_packet(App& app);
// The command-mode exchange or send announcement before a line goes out.
void announce_send(App& app);

// ---- instruments
// Stores a GPS fix that has waited more than a second for its VTG sentence.
void flush_pending_fix(App& app);
// Reads one line of the SATNAV receiver and decodes it.
void satnav_line(App& app);
// Reads and decodes the GPS or Loran sentences waiting on the instrument channel.
void gps_reading(App& app);
// Reads the weather station's line into the own position comment.
void weather_reading(App& app);
// Reads the Doppler DF unit's samples into the own position comment.
void df_reading(App& app);
// Cancels a beam heading set more than three hours ago.
void beam_heading_cancel(App& app);
// Refreshes the cursor read-out on rows 1 to 3 (defined by the coordinates).
void cursor_readout(App& app);
// True while a cursor read-out waits to be refreshed after the cursor moved
// (defined by the coordinates).
bool cursor_readout_pending(App& app);

// ---- map
// Chooses the map holding the window, draws it, shows the cursor and plots the stations.
void select_and_draw_map(App& app);
// Centres the map on the cursor and redraws it (after a paging key changed the range).
void zoom_map(App& app);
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

// ---- list screens
// Draws the list of a letter: 'L' LATEST, 'D' digipeaters, 'W' when heard, 'P' POSITS.
void show_list(App& app, char which);
// Up (-1) and Down (+1) on the LATEST or POSITS list: moves the list pointer one row.
void move_list_pointer(App& app, int direction);

// ---- help screens
// Up (-1) and Down (+1) while the on-screen help is open: pages it by 3 lines.
void page_screen_help(App& app, int direction);

}  // namespace kova
