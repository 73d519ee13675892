#pragma once
// The fixed screen areas: the prompt box on row 23, the control panel on
// row 24, the row-25 message line, frames around text rows, and the two
// waits (key wait and delay).
#include <string>
#include <string_view>
#include <vector>

#include "base/app.h"
#include "base/screen_layout.h"
#include "platform/text.h"  // wrap_words

namespace kova {

// Text at a row and column (1-based) in the current colours.
void write_at(App& app, int row, int col, std::string_view text);
// A message where the text cursor stands, cut at column 80: it never
// wraps to the next row or scrolls the screen.
void print_at_cursor(App& app, std::string_view text);
// The text from column 1 of row on, broken at its blanks; the next free row.
int write_wrapped(App& app, int row, std::string_view text);
// A frame from x = 0 to kRightEdge around text rows first..last.
void frame_rows(App& app, int first, int last, int colour);

// The prompt box's frame: one pixel outside row 23, across the screen.
void prompt_box_frame(App& app, int colour);
void open_prompt_box(App& app);
void close_prompt_box(App& app);

// Waits at most 15 seconds for one key; the key in upper case, "" on Enter
// or time-out.
std::string key_wait(App& app);
// The same with a wait of the given seconds.
std::string key_wait_for(App& app, double seconds);
// Waits the given seconds (counted again from midnight when it falls in it).
void delay(App& app, double seconds);

// Row-25 message from a column; nothing while borders mode, the packet view
// or a hooked station holds the row.
void row25_message(App& app, int col, std::string_view text);

// A one-line banner on row 25 from column 1, framed in the given colour
// (11 where it waits for a key, 12 for the raw packet view).
void banner(App& app, std::string_view text, int colour);

// The row-24 fields in order; pure, for the panel and its tests.
// tnc_down: the TNC's port is not there (tnc_port_down); the panel then
// shows "tnc" and "xmt" whatever the XMT switch says, and the switch is
// kept for when the port is back.
// With log_waiting, LOG carries a "!" ("| LOG!"): lines wait to be written.
std::string control_panel_text(const Settings& s, bool tnc_down = false, bool log_waiting = false);
// Redraws row 24 and clears the refresh flag.
void control_panel(App& app);
inline constexpr std::string_view kNetconCaution =
    "***  CAUTION !  NETCON is enabled!  You control ALL POSITS!  (^N to cancel)  ***";

// Clears the whole screen in a colour; what stood on it is gone
// (ScreenState's row 24, instrument box and message window).
void clear_screen(App& app, int colour);

// The prompt on row 23 that a screen holding the loop leaves behind.
inline constexpr std::string_view kNextCommandPrompt = "Enter next KOVA command...";
// "KOVA HAS RESUMED PROCESSING..." after a screen that held the loop.
void resume_notice(App& app);

// Shift-F4.
void beeps_switch(App& app);

// The map's display flags, true when the feature is shown.
struct FeatureFlags {
    bool all = true, border = true, call = true, heading = true, label = true, road = true, water = true;
};
// " Features OFF = " and the letters of the features that are off; called
// when the map is drawn.
void features_off_notice(App& app, const FeatureFlags& f);

// Seconds since midnight; the whole-day wrap of the difference between two
// readings (a reading after midnight is smaller than one before).
double elapsed_since(double start, double now);

}  // namespace kova
