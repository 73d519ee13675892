/*
 * Turns civil dates into day counts from 1970-01-01 and back in integer arithmetic, and picks
 * fields out of fixed-layout date and time texts. Both conversions count years from March, which
 * puts the leap day last, in blocks of 400 years or 146097 days; their constants must change
 * together. The field functions return views into the caller's text, which must outlive them.
 */
#include "platform/calendar.h"

namespace kova {

// Howard Hinnant's civil calendar algorithms.
int64_t days_from_civil(int y, int m, int d) {
    y -= m <= 2;
    const int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = unsigned(y - era * 400);
    // May is month 2 counted from March: (153 * 2 + 2) / 5 = 61, the days of March and April.
    const unsigned doy = (153 * unsigned(m + (m > 2 ? -3 : 9)) + 2) / 5 + unsigned(d) - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    // 1970-01-01 has era 4 and doe 135080: 584388 + 135080 - 719468 = 0.
    return era * 146097 + int64_t(doe) - 719468;
}

void civil_from_days(int64_t z, int& y, int& m, int& d) {
    z += 719468;
    const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = unsigned(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    y = int(int64_t(yoe) + era * 400 + (m <= 2));
}

int days_in_month(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (month < 1 || month > 12) return 31;
    bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return kDays[month - 1] + (month == 2 && leap ? 1 : 0);
}

namespace {
// Characters [at, at + n) of s (from 0), cut to what it holds.
std::string_view cut(std::string_view s, size_t at, size_t n) { return at < s.size() ? s.substr(at, n) : std::string_view(); }
// Where the fields stand, from 0: MM-DD-YYYY and HH:MM:SS.
constexpr size_t kMonthAt = 0, kDayAt = 3, kYearAt = 6, kYearLen = 4;
constexpr size_t kHourAt = 0, kMinuteAt = 3, kSecondAt = 6, kPairLen = 2;
}  // namespace

DateFields date_fields(std::string_view t) {
    return {cut(t, kMonthAt, kPairLen), cut(t, kDayAt, kPairLen), cut(t, kYearAt, kYearLen)};
}

TimeFields time_fields(std::string_view t) {
    return {cut(t, kHourAt, kPairLen), cut(t, kMinuteAt, kPairLen), cut(t, kSecondAt, kPairLen)};
}

}  // namespace kova
