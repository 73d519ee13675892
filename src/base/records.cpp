#include "base/records.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"

namespace kova {

std::string station_key(std::string_view name) {
    return pad(columns(name, 1, kKeyLen), kKeyLen) + ' ';
}

bool same_key(std::string_view a, std::string_view b) {
    // Compared in place: a missing character counts as a blank.
    for (size_t i = 0; i < size_t(kKeyLen); ++i) {
        char ca = i < a.size() ? a[i] : ' ', cb = i < b.size() ? b[i] : ' ';
        if (ca != cb) return false;
    }
    return true;
}

std::string fit(std::string_view rec, int width) {
    return pad(rec, size_t(width));
}

std::string with_tail(std::string_view rec, int col, std::string_view tail) {
    return fit(pad(columns(rec, 1, col - 1), size_t(std::max(col - 1, 0))) + std::string(tail), kPositsWidth);
}

std::string latest_record(std::string_view key_field, std::string_view dtg_blank, std::string_view text) {
    return fit(std::string(key_field) + std::string(dtg_blank) + std::string(text), kLatestWidth);
}

bool latest_is_new(std::string_view rec) {
    // Asked for every line heard: the record's end looked at in place.
    size_t n = rec.find_last_not_of(' ');
    std::string_view r = rec.substr(0, n == std::string_view::npos ? 0 : n + 1);
    return r.ends_with(kNewLatestText);
}

MovementNumbers movement_numbers(std::string_view record) {
    MovementNumbers n;
    PositsView r(record);
    n.lat = text_to_number(r.latitude_number());
    n.lon = text_to_number(r.longitude_number());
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
