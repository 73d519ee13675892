#include "files/track_read.h"

#include <cctype>
#include <cmath>

#include "base/dtg.h"
#include "base/numbers.h"
#include "base/records.h"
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

// The degrees in front of the minutes of the two numbers (DDMM.mm, DDDMM.mm).
constexpr size_t kLatDegreesLen = 2, kLonDegreesLen = 3;
constexpr size_t kMinutesPoint = 2;  // the "." after the minutes' two whole digits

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
    // "/DDMM.mmN/DDDMM.mmW" exactly, or with "_" for a killed object.
    std::string_view lat = r.latitude_number(), lon = r.longitude_number();
    char ns = r.latitude().back(), ew = r.longitude().back(), mark = r.live_mark();
    if (r.position().front() != '/' || (mark != '/' && mark != '_') ||
        !digits_and_point(lat, kLatDegreesLen + kMinutesPoint) || !digits_and_point(lon, kLonDegreesLen + kMinutesPoint) ||
        (ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W'))
        return std::nullopt;
    std::string_view lat_min = lat.substr(kLatDegreesLen), lon_min = lon.substr(kLonDegreesLen);
    if (text_to_number(lat_min) >= 60 || text_to_number(lon_min) >= 60) return std::nullopt;
    p.lat = text_to_number(lat.substr(0, kLatDegreesLen)) + text_to_number(lat_min) / 60;
    if (ns == 'S') p.lat = -p.lat;
    p.lon = text_to_number(lon.substr(0, kLonDegreesLen)) + text_to_number(lon_min) / 60;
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
