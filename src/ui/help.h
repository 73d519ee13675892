#pragma once
// The help and information screens, the on-screen help of F1 and the path
// notes.
#include <array>
#include <string>
#include <string_view>

namespace kova {

struct App;

constexpr int kScreenHelpLines = 75;

struct HelpState {};  // the on-screen help's place is ScreenState::help_position

// H or ?: the next help page by what the screen shows (1, 2, 3, the
// information page, then 1 again; any other screen restarts at 1).
void help_page(App& app);
// I: the information page.
void information_page(App& app);
// The pages one by one.
void help_page_1(App& app);
void help_page_2(App& app);
void help_page_3(App& app);

// Entry i (1..75) of the on-screen help table; "" for the blank entries.
std::string_view screen_help_line(int i);
// The on-screen help at a position: 0 refreshes the cursor read-out; below
// 0 wraps to 73, above 75 to 1; 1..73 draws three lines in the top-left
// corner in a red frame. The position is kept.
void screen_help(App& app, int position);
// F1: the on-screen help from its first line.
void open_screen_help(App& app);
// Up (-1) and Down (+1) while the on-screen help is open: pages it by 3 lines.
void page_screen_help(App& app, int direction);
// The path notes before the path question: clears the screen, sets the
// marker "VIA" and leaves the cursor at row 21.
void path_notes(App& app);

// " Free Memory:" figure: the bytes the system has available, 0 when it
// cannot say.
double free_memory(App& app);

}  // namespace kova
