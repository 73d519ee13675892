/*
 * Cuts day, hour and minute out of the clock's date and time text and stores them in App as text
 * and as numbers. The numbers are read back from the new text, so it must be built first.
 */
#include "base/dtg.h"

#include "base/app.h"
#include "base/numbers.h"

namespace kova {

// Columns count from 1: a date with 14 in columns 4 and 5 and a time of 15:30:00 give "141530".
std::string dtg_from(std::string_view date_text, std::string_view time_text) {
    return std::string(columns(date_text, 4, 2)) + std::string(columns(time_text, 1, 2)) +
           std::string(columns(time_text, 4, 2));
}

std::string stamped_dtg(std::string_view dtg, double utc_offset) {
    return (utc_offset != 0 ? "@" : "z") + std::string(dtg);
}

void update_dtg(App& app) {
    Clock& clock = app.plat.clock();
    DateTimeGroup& c = app.time;
    c.dtg = dtg_from(clock.date_text(), clock.time_text());
    c.dtg_blank = c.dtg + " ";
    c.dtg_stamped = stamped_dtg(c.dtg, app.settings.utc_offset);
    c.day = int(text_to_number(columns(c.dtg, 1, 2)));
    c.hour = int(text_to_number(columns(c.dtg, 3, 2)));
    c.minute = int(text_to_number(columns(c.dtg, 5, 2)));
}

}  // namespace kova
