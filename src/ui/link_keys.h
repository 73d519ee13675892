#pragma once
// The link keys that ask or show: the digipeater path (Ctrl-V), the port
// to talk to (Ctrl-T), the beacon text (B, Alt-B), the raw packet view
// (Alt-V), the notes on TNCs (N), and the sending keys (T, Ctrl-P, Ctrl-W,
// Ctrl-I).
#include <string_view>

namespace kova {

struct App;

inline constexpr std::string_view kTalkPortQuestion = "Talk to (G)PS/LORAN/WX port or TNC (T)? _";
inline constexpr std::string_view kPathQuestion = "Enter new path DIGI1,DIGI2,ETC (or CR for no change)? ";
inline constexpr std::string_view kBeaconShown = " Beacon Text is: ";
inline constexpr std::string_view kBeaconQuestion = "Enter new Beacon Text... ";
inline constexpr std::string_view kViewBanner =
    "****  VIEW IS ON  ***  KOVA PROCESSING CONTINUES  ***  CANCEL WITH ANY KEY  ****";

// Ctrl-V: the path notes, the TNC's present path, and the question for a
// new one (link/tnc.h sets it).
void change_path(App& app);
// Ctrl-T: asks which port, then talks to the instrument port or the TNC
// (ui/talk.h).
void talk_command(App& app);
// Alt-V: the raw packet view; reception shows every line it takes on
// row 24 until the next key.
void raw_packet_view(App& app);
// Alt-B: shows the beacon text and asks for a new one (link/transmit.h
// sets it).
void new_beacon_text(App& app);
// B: shows the beacon text on rows 24 and 25.
void show_beacon_text(App& app);
// T, Ctrl-P, Ctrl-W (link/transmit.h); under the call NOCALL row 25 says
// why nothing goes out.
void transmit_now_command(App& app);
void ping_command(App& app);
void weather_query_command(App& app);
// Ctrl-I: the TNC initialized again under its banner, after which the
// "?KOVA?" queries go out again.
void initialize_tnc_command(App& app);
// N: the notes on TNCs that need other commands.
void tnc_notes(App& app);

}  // namespace kova
