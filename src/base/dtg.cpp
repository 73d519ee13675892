/*
 * Joins the day, hour and minute fields of the clock's two texts into one string, from which
 * update_dtg derives the blank, stamped and numeric forms, so all of them show the same moment.
 */
#include "base/dtg.h"

#include "base/app.h"
#include "base/numbers.h"
#include "platform/calendar.h"

namespace kova {

std::string dtg_from(std::string_view date_text, std::string_view time_text) {
    TimeFields t = time_fields(time_text);
    return std::string(date_fields(date_text).day) + std::string(t.hour) + std::string(t.minute);
}

std::string stamped_dtg(std::string_view dtg, double utc_offset) {
    return (utc_offset != 0 ? "@" : "z") + std::string(dtg);
}

void update_dtg(App& app) {
    Clock& clock = app.plat.clock();
    DateTimeGroup& c = app.time;
    c.dtg = dtg_from(clock.date_text(), clock.time_text());
    c.dtg_blank = c.dtg + " ";
    // Reads the offset anew at each update, so a changed setting reaches the next stamp.
    c.dtg_stamped = stamped_dtg(c.dtg, app.settings.utc_offset);
    c.day = int(text_to_number(dtg_day(c.dtg)));
    c.hour = int(text_to_number(dtg_hour(c.dtg)));
    c.minute = int(text_to_number(dtg_minute(c.dtg)));
}

}  // namespace kova
