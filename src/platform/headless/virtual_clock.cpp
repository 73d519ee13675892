/*
 * Keeps a simulated date and time as a start point plus an elapsed count of microseconds. Setting
 * the date moves the start point and leaves the count alone, so monotonic() does not jump when the
 * calendar does. The date and time readers work from the sum of the two, while the advance calls
 * touch only the count.
 */
#include "platform/headless/virtual_clock.h"

#include "platform/calendar.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace kova {

namespace {
constexpr int64_t kUsPerDay = 86400LL * 1000000LL;

// Reads exactly n digits.
bool digits(std::string_view s, size_t pos, size_t n, int& out) {
    // Writes out only once all n characters have proved to be digits; on failure the caller's
    // variable stays as it was.
    if (pos + n > s.size()) return false;
    int v = 0;
    for (size_t i = pos; i < pos + n; ++i) {
        if (s[i] < '0' || s[i] > '9') return false;
        v = v * 10 + (s[i] - '0');
    }
    out = v;
    return true;
}
}  // namespace

VirtualClock::VirtualClock() { set(1, 15, 2026, 12, 0, 0); }

void VirtualClock::set(int month, int day, int year, int hour, int minute, int second) {
    if (month < 1 || month > 12 || year < 1 || year > 9999 || day < 1 ||
        day > days_in_month(year, month))
        throw std::invalid_argument("no such date");
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59)
        throw std::invalid_argument("no such time of day");
    // Whatever time has passed already, the clock shows this date and time now.
    int64_t day_count = days_from_civil(year, month, day);
    int64_t us = (int64_t(hour) * 3600 + minute * 60 + second) * 1000000LL;
    // Reached only after the checks, so a throw leaves the clock unchanged. Setting 00:00:10 after
    // 60 s have elapsed stores a start of -50 s, and the sum reads 10 s.
    start_day_ = day_count;
    start_us_ = us - elapsed_us_;
}

void VirtualClock::set(std::string_view date, std::string_view time) {
    int mo, d, y, h, mi, s;
    if (date.size() != 10 || !digits(date, 0, 2, mo) || date[2] != '-' || !digits(date, 3, 2, d) ||
        date[5] != '-' || !digits(date, 6, 4, y))
        throw std::invalid_argument("date must be MM-DD-YYYY");
    if (time.size() != 8 || !digits(time, 0, 2, h) || time[2] != ':' || !digits(time, 3, 2, mi) ||
        time[5] != ':' || !digits(time, 6, 2, s))
        throw std::invalid_argument("time must be HH:MM:SS");
    set(mo, d, y, h, mi, s);
}

double VirtualClock::seconds() {
    int64_t us = now_us();
    int64_t in_day = ((us % kUsPerDay) + kUsPerDay) % kUsPerDay;
    // Cut down to hundredths, not rounded: 19999 us past midnight reads 0.01.
    return double(in_day / 10000) / 100.0;
}

std::string VirtualClock::date_text() {
    int64_t us = now_us();
    // Integer division truncates toward zero, so a negative offset is rounded down by hand: -1 us
    // gives day -1, not 0.
    int64_t day = start_day_ + (us >= 0 ? us / kUsPerDay : -((-us + kUsPerDay - 1) / kUsPerDay));
    int y, m, d;
    civil_from_days(day, y, m, d);
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d-%02d-%04d", m, d, y);
    return buf;
}

std::string VirtualClock::time_text() {
    int64_t us = now_us();
    int64_t s = (((us % kUsPerDay) + kUsPerDay) % kUsPerDay) / 1000000;
    char buf[16];
    std::snprintf(buf, sizeof buf, "%02d:%02d:%02d", int(s / 3600), int(s / 60 % 60), int(s % 60));
    return buf;
}

double VirtualClock::monotonic() { return double(elapsed_us_) / 1e6; }

void VirtualClock::advance(double dt) {
    // Rounds to the nearest microsecond; zero and negative steps are ignored.
    if (dt > 0) elapsed_us_ += int64_t(std::llround(dt * 1e6));
}

void VirtualClock::advance_to(double t) {
    // Up to the first whole microsecond that reads back as at least t: a
    // rounded-down target leaves what falls due at t not yet due, and a
    // wait for it would never move the clock.
    int64_t target = int64_t(std::ceil(t * 1e6));
    while (double(target) / 1e6 < t) ++target;
    if (target > elapsed_us_) elapsed_us_ = target;
}

}  // namespace kova
