#pragma once
// The date-time group DDHHMM, rebuilt from the clock once a second, and its
// companions as station rows and reports carry them.
#include <string>
#include <string_view>

namespace kova {

struct App;

struct DateTimeGroup {
    std::string dtg = "000000";           // DDHHMM
    std::string dtg_blank = "000000 ";    // with its blank, as in station rows
    std::string dtg_stamped = "z000000";  // "z" or "@" and DDHHMM
    int day = 0, hour = 0, minute = 0;
};

// The date-time group DDHHMM from the clock's date and time texts, and its
// "z" (UTC) or "@" (local) stamped form.
std::string dtg_from(std::string_view date_text, std::string_view time_text);
std::string stamped_dtg(std::string_view dtg, double utc_offset);
// Rebuilds app.time from the clock.
void update_dtg(App& app);

}  // namespace kova
