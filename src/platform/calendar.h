#pragma once
// The proleptic Gregorian calendar as day numbers, for the clocks and for
// the days that NMEA time stamps and simulated receivers need.
#include <cstdint>
#include <string_view>

namespace kova {

// Days since 1970-01-01 of a civil date, and back.
int64_t days_from_civil(int year, int month, int day);
void civil_from_days(int64_t days, int& year, int& month, int& day);
// Days of a month (1-12) in a year; 31 for a month outside them.
int days_in_month(int year, int month);

// The fields of the clock's texts: the date "MM-DD-YYYY" and the time
// "HH:MM:SS", each cut to what the text holds.
struct DateFields {
    std::string_view month, day, year;
};
struct TimeFields {
    std::string_view hour, minute, second;
};
DateFields date_fields(std::string_view date_text);
TimeFields time_fields(std::string_view time_text);

}  // namespace kova
