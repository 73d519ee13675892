#pragma once
// Morse readout of new reports: new beacon texts and messages to this
// station are read out on the speaker while the CW switch is on.
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kova {

struct App;

// The readout's tones and rests (a rest is an inaudible 20 kHz tone).
constexpr double kMorseTone = 800;
constexpr double kMorseRest = 20000;
constexpr double kMorseGapTicks = 3;   // after each character, whatever the speed
constexpr double kCwSpeedDefault = 15;  // one clock tick per unit
// Readouts waiting for the speaker beyond the one playing; a flood of new
// beacons drops the oldest waiting one.
constexpr size_t kMorseQueueMax = 4;

// The pattern of a character (upper case), "" when it is not in the table:
// "-" is one unit of tone, a blank one unit of rest.
std::string_view morse_pattern(char c);
// What is read out of an ALL entry: "de " + the entry without trailing
// blanks; a beacon entry (14th character not ":") skips characters 14 to 28,
// the date-time group and the report's time field.
std::string morse_text(std::string_view all_entry);
// The tones of a text: every element one unit (cw_speed / 15 ticks), each
// character followed by 3 ticks of rest; characters not in the table are
// skipped without a pause.
std::vector<Tone> morse_tones(std::string_view text, double cw_speed);

// Reads ALL entry index out on the speaker (the CW switch is on). Returns at
// once: the tones are queued and play while the program goes on.
void morse_readout(App& app, int all_index);
// Hands the next waiting readout to the speaker when the one before it is
// about to end; called on every pass of the main loop.
void morse_step(App& app);

}  // namespace kova
