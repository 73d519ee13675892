#pragma once
// What the operator sees of the messages: the window above the prompt box
// (the queue as "To " rows, then the received list as "Fm " rows, framed
// in magenta), the mail screen, the routing warning, and each received
// message report kept, shown and answered in that order.
#include <string_view>

#include "base/colours.h"

namespace kova {

struct App;
struct Packet;

constexpr int kWindowWidth = 77;
constexpr int kWindowColour = kLightMagenta;
inline constexpr std::string_view kMailBanner =
    "          READING THE MAIL ...    (KOVA processing continues)                   ";

// The message window from row 24 minus its entries to row 23; it beeps.
// From the mail screen the screen is cleared first.
void show_message_window(App& app);
// True while the window is on the screen (ScreenState knows, not the rows).
bool message_window_shown(const App& app);
// R: the mail ring from the oldest entry to the newest, and the banner.
void read_mail(App& app);
// A message report from reception (the message_received upcall): kept,
// shown, then answered.
void message_arrived(App& app, Packet& p);

}  // namespace kova
