#pragma once
// The link keys that ask: the digipeater path (Ctrl-V) and the beacon
// text (Alt-B).

namespace kova {

struct App;

// Ctrl-V: the path notes, the TNC's present path, and the question for a
// new one (link/tnc.h sets it).
void change_path(App& app);
// Alt-B: shows the beacon text and asks for a new one (link/transmit.h
// sets it).
void new_beacon_text(App& app);

}  // namespace kova
