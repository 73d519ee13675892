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
    // control panel marks LOG with "!". Set by show_log_notices (ui/) from
    // what the log writers return.
    bool log_waiting = false;
    // Row-25 messages of reception leave the line alone until then
    // (monotonic seconds): a failure notice stays readable.
    double notice_held_until = 0;

    // What lies over the map. Each flag is set by the steps that show the
    // thing and cleared by those that take it away; nothing reads it back
    // from the screen.
    // Border overview: toggle_borders flips it, space_bar clears it
    // (map/show.cpp).
    bool borders = false;
    // A hooked station's rows: hook_current_entry sets it; unhook and
    // show_entry_unhooked (map/cursor.cpp), the hooked station's deletion
    // (ui/lists.cpp) and a key that leaves the map (common_end,
    // ui/dispatcher.cpp) clear it.
    bool hooked = false;
    // Raw packet view: raw_packet_view (ui/link_keys.cpp) sets it; the
    // next key or click clears it (dispatch_key, ui/dispatcher.cpp).
    bool packet_view = false;
    // On-screen help's first line, 0 while closed: screen_help (ui/help.cpp)
    // sets it; every key but F1, Up and Down closes it (common_end).
    int help_position = 0;

    // What stands on the screen that a later step tests; clear_screen
    // (base/screen_areas.h) ends all three.
    // Row 24: control_panel sets Panel and the NETCON caution (common_end,
    // ui/dispatcher.cpp) Netcon; any other write_at on row 24 and the
    // backup's notice (files/backup.cpp) set Other.
    enum class Row24 { Other, Panel, Netcon };
    Row24 row24 = Row24::Other;
    // The colour of the weather or DF display's box on row 1, 0 when none:
    // the weather and DF displays (map/instrument_show.cpp) set it.
    int instrument_box = 0;
    // The message window's top row, 0 when none: show_message_window
    // (ui/message_window.cpp) sets it, also to 0 when the window has no
    // rows; read_mail, clear_screen and a write_at on that row from its
    // first columns (the prompt box's too) end it.
    int message_window_top = 0;
    // The rows the window covered when last drawn, which a shorter one
    // blanks: show_message_window sets it; read_mail and the window's
    // return from the mail screen zero it (clear_screen leaves it).
    int message_window_rows = 0;
};

// True while borders mode, the raw packet view or a hooked station holds
// row 25, so a row-25 message is not written.
inline bool message_line_held(const ScreenState& s) { return s.borders || s.packet_view || s.hooked; }

// True while something drawn over the map would be wiped by a redraw.
inline bool map_overlaid(const ScreenState& s) { return message_line_held(s) || s.help_position != 0; }

// True while the map is on the screen.
inline bool map_is_shown(const ScreenState& s) { return s.mode == DisplayMode::Map; }

}  // namespace kova
