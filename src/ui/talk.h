#pragma once
// Talk mode: the screen a dumb terminal on the TNC's port (Ctrl-T, or a
// station that connected) or on the instrument port, until Escape. The
// TNC's commands around it are link/tnc.h's.
#include <string_view>

namespace kova {

struct App;

inline constexpr std::string_view kTalkNotice =
    "**** POSITION monitoring is disabled.   To return to program, hit ESCAPE  ****";
inline constexpr std::string_view kInstTalkBanner = "[ ***  Hit ESC to return to KOVA *** ]";

// Prints text at the cursor as a terminal does: CR and LF start a new line
// (an LF right after a CR only once), 29 moves left, 28 right, 7 beeps;
// other characters are shown.
class Terminal {
public:
    void print(App& app, std::string_view text);

private:
    bool after_cr_ = false;  // the last character shown was a CR
};

// Talk to the TNC directly until Escape or the inactivity limit
// (talk_inactivity_limit); status is printed at the top ("*** CONN..."
// when a station connected).
void talk_to_tnc(App& app, std::string_view status);
// Keys to the instrument port and its characters to the screen until Escape.
void talk_to_instrument(App& app);
// A station connected (the receive step kept its line in
// LinkState::status_text): three rising tone sequences, then talk mode.
void connected_mode(App& app);

}  // namespace kova
