#pragma once
// Set-up of an App for tests: a test says what situation it wants, and the
// members that hold it are set here, consistently, as the program would.
#include <string_view>

#include "app/app.h"
#include "base/dtg.h"
#include "base/numbers.h"

namespace kova::test {

// The date-time group DDHHMM with its companions (the blank-ended form of
// station rows, the "z" or "@" stamped form, day, hour and minute), as the
// scheduler leaves them when the clock shows that time.
inline void set_time_group(App& app, std::string_view ddhhmm) {
    DateTimeGroup& t = app.time;
    t.dtg = std::string(ddhhmm);
    t.dtg_blank = t.dtg + " ";
    t.dtg_stamped = stamped_dtg(t.dtg, app.settings.utc_offset);
    t.day = int(text_to_number(columns(t.dtg, 1, 2)));
    t.hour = int(text_to_number(columns(t.dtg, 3, 2)));
    t.minute = int(text_to_number(columns(t.dtg, 5, 2)));
}

// The screen showing mode (the map, a list, ...).
inline void show_screen(App& app, DisplayMode mode) { app.screen.mode = mode; }

}  // namespace kova::test
