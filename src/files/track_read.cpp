#include "files/track_read.h"

#include <cctype>
#include <cmath>
#include <optional>

#include "base/dtg.h"
#include "base/numbers.h"
#include "base/records.h"
#include "stations/tables.h"

namespace kova {

namespace {

// Blanks and signs are refused as well. out is changed even when the value is out of range, so use
// it only after true.
bool two_digits(std::string_view s, int lo, int hi, int& out) {
    if (s.size() != 2 || !std::isdigit((unsigned char)s[0]) || !std::isdigit((unsigned char)s[1])) return false;
    out = (s[0] - '0') * 10 + (s[1] - '0');
    return out >= lo && out <= hi;
}

// Minutes "MM.mm" as the map places them. Digits left out from the right
// (today's imprecise positions, the "." still there) stand for the middle
// of what they leave open: "58.  " is 58.5, "  .  " 30. The records' blank
// fill ("30   ", no "."; "05.5 ") reads as written. nullopt for other text.
std::optional<double> record_minutes(std::string_view m) {
    if (m.size() != 5) return std::nullopt;
    const size_t digits[] = {0, 1, 3, 4};
    const double weight[] = {10, 1, 0.1, 0.01};
    if (m[2] != '.' && m[2] != ' ') return std::nullopt;
    double value = 0, open = 0;
    bool blank = false;
    for (size_t k = 0; k < 4; ++k) {
        char c = m[digits[k]];
        if (c == ' ') {
            if (!blank) open = k == 0 ? 60 : weight[k] * 10;
            blank = true;
        } else if (std::isdigit((unsigned char)c) && !blank) {
            value += (c - '0') * weight[k];
        } else {
            return std::nullopt;  // a digit after a blank, or no digit
        }
    }
    // The point left out too: blank fill, exact.
    if (m[2] == ' ') {
        if (!blank || m[0] == ' ') return std::nullopt;
        return value;
    }
    return value + open / 2;
}

// The degrees in front of the minutes of the two numbers (DDMM.mm, DDDMM.mm).
constexpr size_t kLatDegreesLen = 2, kLonDegreesLen = 3;

}  // namespace

std::optional<TrackPoint> track_record(std::string_view line) {
    if (line.size() < size_t(posits_col::kLonHemisphere)) return std::nullopt;
    TrackRecord r(line);
    TrackPoint p;
    p.call = rtrim(r.key());
    if (p.call.empty()) return std::nullopt;
    std::string_view t = r.recv_time();
    if (!two_digits(dtg_day(t), 1, 31, p.day) || !two_digits(dtg_hour(t), 0, 23, p.hour) ||
        !two_digits(dtg_minute(t), 0, 59, p.minute))
        return std::nullopt;
    // "/DDMM.mmN/DDDMM.mmW", with "_" for a killed object or today's symbol
    // table or overlay character in the middle. Mended: only "/" and "_"
    // and whole digits were taken, so stations on the alternate table, with
    // an overlay or with digits left out were passed over.
    std::string_view lat = r.latitude_number(), lon = r.longitude_number();
    char ns = r.latitude().back(), ew = r.longitude().back(), mark = r.live_mark();
    bool table = mark == '/' || mark == '_' || mark == '\\' || std::isdigit((unsigned char)mark) ||
                 (mark >= 'A' && mark <= 'Z');
    if (r.position().front() != '/' || !table || lat.size() != kLatDegreesLen + 5 ||
        lon.size() != kLonDegreesLen + 5 || (ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W'))
        return std::nullopt;
    for (char c : lat.substr(0, kLatDegreesLen))
        if (!std::isdigit((unsigned char)c)) return std::nullopt;
    for (char c : lon.substr(0, kLonDegreesLen))
        if (!std::isdigit((unsigned char)c)) return std::nullopt;
    std::optional<double> lat_min = record_minutes(lat.substr(kLatDegreesLen));
    std::optional<double> lon_min = record_minutes(lon.substr(kLonDegreesLen));
    if (!lat_min || !lon_min || *lat_min >= 60 || *lon_min >= 60) return std::nullopt;
    p.lat = text_to_number(lat.substr(0, kLatDegreesLen)) + *lat_min / 60;
    if (ns == 'S') p.lat = -p.lat;
    p.lon = text_to_number(lon.substr(0, kLonDegreesLen)) + *lon_min / 60;
    if (ew == 'E') p.lon = -p.lon;
    if (std::fabs(p.lat) > 90 || std::fabs(p.lon) > 180) return std::nullopt;
    p.killed = mark == '_';
    p.table = p.killed ? '/' : mark;
    p.symbol = r.symbol();
    return p;
}

std::optional<TrackPoint> track_point(std::string_view line) {
    std::optional<TrackPoint> p = track_record(line);
    if (p && p->lat == 0 && p->lon == 0) return std::nullopt;  // no position
    return p;
}

std::string symbol_description(const TrackPoint& p) {
    std::string d = "symbol " + std::string(1, p.symbol == ' ' ? '?' : p.symbol);
    if (p.table == '/') return d + " (primary table)";
    if (p.table == '\\') return d + " (alternate table)";
    return d + " (alternate table, overlay " + std::string(1, p.table) + ")";
}

}  // namespace kova
