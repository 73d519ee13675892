#pragma once
// The list screens: LATEST, digipeaters, when heard, POSITS, ALL.
namespace kova {

struct App;

struct ListState {
    int list_step = 0;
    int rows_per_page = 16;
    int first_latest = 0;  // first shown row of the LATEST-based lists
    int first_posits = 0;  // first shown row of the POSITS list
};

// Draws the list of a letter: 'L' LATEST, 'D' digipeaters, 'W' when heard, 'P' POSITS.
void show_list(App& app, char which);
// Up (-1) and Down (+1) on the LATEST or POSITS list: moves the list pointer one row.
void move_list_pointer(App& app, int direction);
// Rewrites the line of LATEST slot on the LATEST screen that is showing.
void latest_screen_line(App& app, int slot);
// After a backup load: the LATEST list is the screen to show, at its last page.
void after_load_screen_state(App& app);
// Clears the screen and draws the POSITS list head (bar, titles, column
// heads).
void show_posits_list_head(App& app);

}  // namespace kova
