#pragma once
// The main loop and its once-a-second scheduler: date-time group, hour
// slots, alarm, time box, transmit step and queries.
#include <string>
#include <string_view>

#include "app/app.h"

namespace kova {

// How the time box shows a countdown of v seconds.
std::string countdown_text(double v);
// Draws the row-1 "ToGo" and "At" fields.
void time_box(App& app);

// Opens a new hour slot and runs the beam-heading cancel test.
void hour_rollover(App& app);
void scheduler(App& app);

// One pass of the main loop; true when it found something to do.
bool main_loop_pass(App& app);
// Passes until the program ends, waiting for the next event or whole
// second when a pass found nothing to do.
[[noreturn]] void main_loop(App& app);


}  // namespace kova
