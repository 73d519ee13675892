#pragma once
// The station records' fixed-width layouts and what is read from them
// without knowing the tables.
#include <string_view>

namespace kova {

// Station records hold the position text from this column on, so record
// column = position-text position + 24.
constexpr int kRecordPositionColumn = 25;
// The movement test reads the latitude DDMM.mm and the longitude DDDMM.mm
// of a record as plain numbers.
constexpr int kRecordLatNumber = 26, kRecordLatNumberLen = 7;
constexpr int kRecordLonNumber = 35, kRecordLonNumberLen = 8;

// The two numbers the movement test compares.
struct MovementNumbers {
    double lat = 0, lon = 0;
};
MovementNumbers movement_numbers(std::string_view record);
// True when the latitude or the longitude number of the two records
// differs by more than threshold (0.04 or 0.005). Across a whole degree the
// numbers jump by 40 or more, so such a change always counts.
bool position_differs(std::string_view stored, std::string_view incoming, double threshold);

}  // namespace kova
