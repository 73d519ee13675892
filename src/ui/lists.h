#pragma once
// The list screens: LATEST, digipeaters, when heard, POSITS, ALL; the row
// pointer and the commands on the row it points at; ordering, killing old
// beacons and deleting entries.
namespace kova {

struct App;

// The text rows a list page's entries are written on.
constexpr int kFirstListTextRow = 6, kLastListTextRow = 22;

struct ListState {
    int list_step = 0;
    int rows_per_page = 16;
    int first_latest = 0;  // first shown row of the LATEST-based lists
    int first_posits = 0;  // first shown row of the POSITS list
    // The row pointer's pixel row; Enter acts on the list row under it.
    double pointer_y = 62;
    // The LATEST screen shows whole rows (F) instead of 80 characters (L),
    // and the rows from first_latest to latest_last.
    bool latest_full = false;
    int latest_last = -1;
    int latest_count_shown = -1;  // the LATEST count the page was drawn with
};

// Draws the list of a letter: 'L' LATEST (80 characters), 'F' LATEST (whole
// rows), 'D' digipeaters, 'W' when heard, 'P' POSITS, 'A' ALL.
void show_list(App& app, char which);
// Up (-1) and Down (+1) on the LATEST or POSITS list: moves the list pointer one row.
void move_list_pointer(App& app, int direction);
// Puts the list pointer on a text row of the list screen (a click there).
void point_at_row(App& app, int text_row);
// The list index under the pointer for a first shown row (may lie outside the list).
int pointed_row(const App& app, int first);
// Rewrites the line of LATEST slot on the LATEST screen that is showing.
void latest_screen_line(App& app, int slot);
// After a backup load: the LATEST list is the screen to show, at its last page.
void after_load_screen_state(App& app);
// Clears the screen and draws the POSITS list head (bar, titles, column
// heads).
void show_posits_list_head(App& app);

// Enter on the LATEST list: the hooked commands of the row under the pointer.
void latest_hooked_commands(App& app);
// Enter on the POSITS list: the CMDS commands of the row under the pointer.
void posits_commands(App& app);

// O: both lists by time, latest last (the screen shows what is being done).
void order_lists(App& app);
// Alt-K: orders the lists, then removes the beacons more than a day old.
void kill_old_beacons(App& app);
// The difference in days the kill compares: of the two days of the month,
// as they stand (so the 31st and the 1st are 30 apart).
int beacon_day_difference(int today, int day);
// Del and the CMDS "D": POSITS row k goes (the own row never), and the
// hook with it.
void delete_posits_entry(App& app, int k);
// The LATEST hooked command "D": LATEST row k goes (never row 0).
void delete_latest_entry(App& app, int k);
// The ALL list of the station of LATEST row j (the LATEST hooked command "A").
void show_station_beacons(App& app, int j);

}  // namespace kova
