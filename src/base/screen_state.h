#pragma once
// What every layer knows of the screen and keyboard: what the screen shows,
// the text colours, the control panel's refresh and the last key's time.
#include <string>
#include <string_view>

namespace kova {

// What the screen shows; its text (display_mode_text) is the marker other
// screens and the help key test.
enum class DisplayMode { Other, Map, Latest, Posits, All, Digis, When, Help1, Help2, Help3, Info, Via, Mail };

// The marker's text: "OTHR", "MAP", "LATEST", ... as the screens set it.
std::string_view display_mode_text(DisplayMode m);

struct ScreenState {
    DisplayMode mode = DisplayMode::Other;
    int text_fg = 15, text_bg = 0;
    bool panel_refresh = false;  // control panel redrawn at the end of the key
    double last_key_time = 0;    // clock reading of the last key taken
    std::string last_command;    // the last command key (the list keys page by it)
    // Track-history or beacon-log lines wait for a write that worked: the
    // control panel marks LOG with "!". Set by the log writers.
    bool log_waiting = false;
    // Row-25 messages of reception leave the line alone until then
    // (monotonic seconds): a failure notice stays readable.
    double notice_held_until = 0;
};

// True while the map is on the screen.
inline bool map_is_shown(const ScreenState& s) { return s.mode == DisplayMode::Map; }

}  // namespace kova
