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

// The fields of a date-time group DDHHMM, cut to what it holds.
namespace dtg_pos {
constexpr size_t kDay = 0, kHour = 2, kMinute = 4, kFieldLen = 2, kHourMinuteLen = 4;
}  // namespace dtg_pos
inline std::string_view dtg_day(std::string_view dtg) { return dtg.substr(0, dtg_pos::kFieldLen); }
inline std::string_view dtg_hour(std::string_view dtg) {
    return dtg.size() > dtg_pos::kHour ? dtg.substr(dtg_pos::kHour, dtg_pos::kFieldLen) : std::string_view();
}
inline std::string_view dtg_minute(std::string_view dtg) {
    return dtg.size() > dtg_pos::kMinute ? dtg.substr(dtg_pos::kMinute, dtg_pos::kFieldLen) : std::string_view();
}
// HHMM, the time of day.
inline std::string_view dtg_time_of_day(std::string_view dtg) {
    return dtg.size() > dtg_pos::kHour ? dtg.substr(dtg_pos::kHour, dtg_pos::kHourMinuteLen) : std::string_view();
}

// The date-time group DDHHMM from the clock's date and time texts, and its
// "z" (UTC) or "@" (local) stamped form.
std::string dtg_from(std::string_view date_text, std::string_view time_text);
std::string stamped_dtg(std::string_view dtg, double utc_offset);
// Rebuilds app.time from the clock.
void update_dtg(App& app);

}  // namespace kova
