#include "base/records.h"

#include <cmath>

#include "base/numbers.h"

namespace kova {

MovementNumbers movement_numbers(std::string_view record) {
    MovementNumbers n;
    n.lat = text_to_number(columns(record, kRecordLatNumber, kRecordLatNumberLen));
    n.lon = text_to_number(columns(record, kRecordLonNumber, kRecordLonNumberLen));
    return n;
}

bool position_differs(std::string_view stored, std::string_view incoming, double threshold) {
    MovementNumbers a = movement_numbers(stored), b = movement_numbers(incoming);
    // The fields carry hundredths of a minute; the slack (below half a
    // hundredth) keeps a difference of exactly the threshold from counting
    // as a move through binary rounding of the field values.
    constexpr double kSlack = 0.003;
    return std::fabs(a.lat - b.lat) > threshold + kSlack || std::fabs(a.lon - b.lon) > threshold + kSlack;
}

}  // namespace kova
