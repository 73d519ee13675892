#include "files/track_read.h"

#include <cctype>
#include <cmath>

#include "base/numbers.h"
#include "stations/tables.h"

namespace kova {

namespace {

bool two_digits(std::string_view s, int lo, int hi, int& out) {
    if (s.size() != 2 || !std::isdigit((unsigned char)s[0]) || !std::isdigit((unsigned char)s[1])) return false;
    out = (s[0] - '0') * 10 + (s[1] - '0');
    return out >= lo && out <= hi;
}

bool digits_and_point(std::string_view s, size_t point) {
    for (size_t i = 0; i < s.size(); ++i) {
        if (i == point ? s[i] != '.' : !std::isdigit((unsigned char)s[i])) return false;
    }
    return true;
}

}  // namespace

std::optional<TrackPoint> track_record(std::string_view line) {
    using namespace posits_col;
    if (line.size() < size_t(kLonHemisphere)) return std::nullopt;
    TrackPoint p;
    p.call = rtrim(columns(line, kKey, kKeyLen));
    if (p.call.empty()) return std::nullopt;
    std::string_view t = columns(line, kRecvTime, kRecvTimeLen);
    if (!two_digits(t.substr(0, 2), 1, 31, p.day) || !two_digits(t.substr(2, 2), 0, 23, p.hour) ||
        !two_digits(t.substr(4, 2), 0, 59, p.minute))
        return std::nullopt;
    // "/DDMM.mmN/DDDMM.mmW" exactly, or with "_" for a killed object.
    std::string_view lat = columns(line, kLatField, kLatFieldLen - 1);
    std::string_view lon = columns(line, kLonField, kLonFieldLen - 1);
    char ns = line[kLatHemisphere - 1], ew = line[kLonHemisphere - 1], mark = line[kLiveMark - 1];
    if (line[kPosition - 1] != '/' || (mark != '/' && mark != '_') || !digits_and_point(lat, 4) ||
        !digits_and_point(lon, 5) || (ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W'))
        return std::nullopt;
    if (text_to_number(lat.substr(2)) >= 60 || text_to_number(lon.substr(3)) >= 60) return std::nullopt;
    p.lat = text_to_number(lat.substr(0, 2)) + text_to_number(lat.substr(2)) / 60;
    if (ns == 'S') p.lat = -p.lat;
    p.lon = text_to_number(lon.substr(0, 3)) + text_to_number(lon.substr(3)) / 60;
    if (ew == 'E') p.lon = -p.lon;
    if (std::fabs(p.lat) > 90 || std::fabs(p.lon) > 180) return std::nullopt;
    p.killed = mark == '_';
    return p;
}

std::optional<TrackPoint> track_point(std::string_view line) {
    std::optional<TrackPoint> p = track_record(line);
    if (p && p->lat == 0 && p->lon == 0) return std::nullopt;  // no position
    return p;
}

}  // namespace kova
