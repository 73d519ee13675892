#pragma once
// The proleptic Gregorian calendar as day numbers, for the clocks and for
// the days that NMEA time stamps and simulated receivers need.
#include <cstdint>

namespace kova {

// Days since 1970-01-01 of a civil date, and back.
int64_t days_from_civil(int year, int month, int day);
void civil_from_days(int64_t days, int& year, int& month, int& day);

}  // namespace kova
