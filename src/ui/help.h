#pragma once
// The help and information screens and the path notes.
namespace kova {

struct App;

struct HelpState {
    int position = 0;  // on-screen help, 0 when closed
};

// Up (-1) and Down (+1) while the on-screen help is open: pages it by 3 lines.
void page_screen_help(App& app, int direction);
// The path notes before the path question: clears the screen, sets the
// marker "VIA" and leaves the cursor at row 21.
void path_notes(App& app);

}  // namespace kova
