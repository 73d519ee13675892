#pragma once
// What the link tells the operator as it works: the announcement before a
// line goes on the air (with the GATE warning), the TNC that does not
// answer, the raw packet view's lines, a station's new text, the Morse
// readout, the initialization banner, a port that went away or came back,
// and why nothing is sent under the call NOCALL. The steps themselves are
// link/'s; these draw and sound.
#include <string>
#include <string_view>

#include "base/upcalls.h"
#include "platform/platform.h"

namespace kova {

struct App;

inline constexpr std::string_view kInitBanner = " * Initializing TNC *";
inline constexpr std::string_view kSendingBanner = " Sending to TNC      ";
inline constexpr std::string_view kNotRespondingBanner = " *TNC not respondng*";
inline constexpr std::string_view kNoCallNotice =
    " Call sign is NOCALL: nothing is sent.  Alt-C, D, restart and enter your call ";

inline constexpr std::string_view kSendingCwBanner = " Sending CW         ";

// The link's notice (base/upcalls.h): the send announcement or the TNC's
// silence on row 1; a received line over 12 characters on row 25 from
// column 5, then its status tag in front; the raw packet view's line on row 24 (and its frame
// round rows 24 and 25 for an NMEA sentence); a station's new text on row
// 24 ("Bcn:" and its LATEST record); a Morse readout's entry on row 25
// with " Sending CW" on row 1.
void show_link_notice(App& app, LinkNotice what, std::string_view text);
// Before every line on the air: " Sending to TNC" on row 1, a 3000 Hz
// tick unless beeps are off, 0.2 s, and on VHF with GATE in the path the
// GATE warning.
void show_send_announcement(App& app);
// The red GATE warning box, a beep before and after.
void gate_warning(App& app);

// The TNC initialized (link/tnc.h) under the row-1 banner; nothing when
// there is no TNC to talk to.
void initialize_tnc_shown(App& app);

// Under the call NOCALL: row 25 says why nothing is sent and how to set
// the call.
void no_call_notice(App& app);

inline constexpr std::string_view kPortLost = "TNC port lost";
inline constexpr std::string_view kPortBack = "TNC port back";
// The row-25 notices of a port that went and came back.
std::string port_lost_text(std::string_view port, std::string_view why, const PortStatus& st = {});
std::string port_back_text(std::string_view port, bool tnc);
// Row 25 cleared, the notice written and framed (red for lost, green for back).
void port_notice(App& app, const std::string& text, bool lost);

}  // namespace kova
