#pragma once
// The link keys that ask: the digipeater path (Ctrl-V), the port to talk
// to (Ctrl-T), the beacon text (Alt-B), and the raw packet view (Alt-V).

namespace kova {

struct App;

// Ctrl-V: the path notes, the TNC's present path, and the question for a
// new one (link/tnc.h sets it).
void change_path(App& app);
// Ctrl-T: asks which port, then talks to the instrument port or the TNC
// (link/tnc.h).
void talk_command(App& app);
// Alt-V: the raw packet view; reception shows every line it takes on
// row 24 until the next key.
void raw_packet_view(App& app);
// Alt-B: shows the beacon text and asks for a new one (link/transmit.h
// sets it).
void new_beacon_text(App& app);

}  // namespace kova
