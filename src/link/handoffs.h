#pragma once
// Call points from the packet link into Parts built later. Each body in
// handoffs.cpp leaves the packet untaken (returns false) or does nothing,
// so the receive step goes on as for a report no decoder took; the Part
// that owns one moves its body into its own files.
#include <string_view>

namespace kova {

struct App;
struct Packet;

// ---- position and object decoding (link/decode.cpp)
// Each builds p.new_record and stores it, and returns true when it took the
// report. A decoder that stored a position for a station with no text yet
// puts the comment in p.report and clears p.new_record: the receive step
// then stores that comment as the station's text.
// Timed report ("@", "z" or "*").
bool decode_timed(App& app, Packet& p);
// Untimed report whose "!" stands at line column bang.
bool decode_untimed(App& app, Packet& p, int bang);
// Grid-square report ("[").
bool decode_grid(App& app, Packet& p);

// ---- NMEA sentences
// The own GPS sentence passed through the TNC (SPM switch on), the whole line.
void own_nmea_sentence(App& app, Packet& p);
// A lone $GPVTG line: course and speed for the station of the last packet.
void lone_vtg_sentence(App& app, Packet& p);
// A station's GPS sentence sent raw through its TNC: its position.
void station_nmea_sentence(App& app, Packet& p);

// ---- Morse readout
// Reads ALL entry index out on the speaker (the CW switch is on).
void morse_readout(App& app, int all_index);

// ---- screens
// Rewrites the line of LATEST slot on the LATEST screen that is showing.
void latest_screen_line(App& app, int slot);
// The path notes before the path question: clears the screen, sets the
// marker "VIA" and leaves the cursor at row 21.
void path_notes(App& app);

}  // namespace kova
