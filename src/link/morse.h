#pragma once
// Morse readout of new reports.
namespace kova {

struct App;

// Reads ALL entry index out on the speaker (the CW switch is on).
void morse_readout(App& app, int all_index);

}  // namespace kova
