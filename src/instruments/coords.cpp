#include "instruments/coords.h"

#include <utility>

#include <algorithm>
#include <charconv>
#include <cctype>
#include <cfloat>
#include <cmath>
#include <cstdlib>

#include "base/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"

namespace kova {

namespace {

using namespace postext;

char upper_at(std::string_view text, int pos) {
    std::string_view c = columns(text, pos, 1);
    if (c.empty()) return ' ';
    char ch = c[0];
    return (ch >= 'a' && ch <= 'z') ? char(ch - 'a' + 'A') : ch;
}

// Positions are single precision. A value beyond its range (only an
// exponent in the digits can make one) would become infinity and poison
// every later computation, so it reads as 0 like other unreadable numbers.
float to_single(double v) {
    if (!std::isfinite(v) || std::fabs(v) > double(FLT_MAX)) return 0;
    return float(v);
}

// The last width digits of the whole degrees, zero-filled.
std::string degrees_text(double d, size_t width) {
    long n = long(std::fmod(d, 1000.0));
    std::string s = std::string(width, '0') + std::to_string(n);
    return s.substr(s.size() - width);
}

// Five characters, truncated to hundredths, blank-filled when short.
std::string minutes_text(float m) {
    std::string t = number_to_text(m).substr(1);  // without the leading blank
    if (m >= 10) return pad(t, 5);
    if (m >= 1) return pad("0" + t, 5);
    if (m >= 0.1f) return pad("00" + t, 5);
    // Below a tenth the text is ".0d..." (or an exponent form below a
    // hundredth): its third character is the hundredths digit.
    char h = '0';
    if (t.size() >= 3 && t[0] == '.' && t[1] == '0' && t[2] >= '0' && t[2] <= '9') h = t[2];
    return std::string("00.0") + h;
}

// Mended: a position typed in decimal (47.6) is stored a little low in
// single precision, and truncating the float's minutes lost a hundredth
// ("35.99"). The hundredths are taken instead from the shortest decimal
// that reads back as the same float (what was typed), in whole numbers;
// when they differ from the text, the minutes are written as them with
// two decimals. Text that already reads so is kept as it was.
std::string exact_minutes(float value, const std::string& text) {
    float a = std::fabs(value);
    if (!(a < 1000)) return text;
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed);
    if (r.ec != std::errc()) return text;
    std::string_view dec(buf, size_t(r.ptr - buf));
    size_t point = dec.find('.');
    if (point == std::string_view::npos) return text;  // whole degrees: minutes 0, as written
    std::string_view frac = dec.substr(point + 1);
    if (frac.size() > 12) return text;
    long long f = 0, scale = 1;
    for (char c : frac) {
        f = f * 10 + (c - '0');
        scale *= 10;
    }
    long long h = f * 6000 / scale;  // hundredths of a minute, truncated
    if (std::llround(text_to_number(text) * 100.0) == h) return text;
    std::string t = std::to_string(h / 100) + "." + std::to_string(h % 100 / 10) + std::to_string(h % 10);
    return h < 1000 ? "0" + t : t;
}

// Degrees and truncated minutes of an absolute value.
std::string field_text(float value, size_t degree_digits) {
    double v = std::fabs(double(value));
    // Infinity or NaN cannot be split; written as no position instead of
    // failing the conversion to whole degrees.
    if (!std::isfinite(v)) v = 0;
    double d = std::floor(v);
    float m = float((v - d) * 60.0);
    std::string minutes = minutes_text(m);
    if (std::isfinite(value)) minutes = exact_minutes(value, minutes);
    return degrees_text(d, degree_digits) + minutes;
}

// The fixed-width field at the cursor. A receiver field shorter than the
// width would carry its comma and the next field's characters into the
// text; it is cut at the comma and blank-filled instead, which reads the
// same and keeps the text 19 characters long.
std::string nmea_field(std::string_view sentence, int cursor, int width) {
    std::string_view f = columns(sentence, cursor, width);
    size_t comma = f.find(',');
    if (comma != std::string_view::npos) f = f.substr(0, comma);
    return pad(f, size_t(width));
}

}  // namespace

void read_position(std::string_view text, float& lat, float& lon) {
    double deg = text_to_number(columns(text, kLatDegrees, kLatDegreesLen));
    double min = text_to_number(columns(text, kLatMinutes, kLatMinutesLen));
    char h = upper_at(text, kLatHemisphere);
    if (h == 'N') lat = to_single(deg + min / 60);
    else if (h == 'S') lat = to_single(-deg - min / 60);

    double lo = text_to_number(columns(text, kLonDegrees, kLonDegreesLen)) +
                text_to_number(columns(text, kLonMinutes, kLonMinutesLen)) / 60;
    if (upper_at(text, kLonHemisphere) == 'E') lo = -lo;
    lon = to_single(lo);
}

void read_record_position(std::string_view record, float& lat, float& lon) {
    read_position(PositsView(record).position(), lat, lon);
}

LatLonFields format_lat_lon(float lat, float lon) {
    LatLonFields f;
    f.lat = field_text(lat, 2) + (lat >= 0 ? "N" : "S");
    f.lon = field_text(lon, 3) + (lon >= 0 ? "W" : "E");
    return f;
}

std::string position_text(float lat, float lon) {
    LatLonFields f = format_lat_lon(lat, lon);
    return "/" + f.lat + "/" + f.lon;
}

void next_field(App& app, std::string_view sentence, int& cursor, bool& failed) {
    if (cursor > 0 && cursor < 100) {
        size_t from = size_t(cursor - 1);
        size_t comma = from < sentence.size() ? sentence.find(',', from) : std::string_view::npos;
        if (comma == std::string_view::npos) {
            failed = true;
        } else {
            cursor = int(comma) + 2;
        }
        return;
    }
    failed = true;
    print_at_cursor(app, " Can't find comma ");
    cursor = 1;
}

std::string nmea_position_text(App& app, std::string_view sentence, int& cursor, bool& failed) {
    next_field(app, sentence, cursor, failed);
    std::string text = "/" + nmea_field(sentence, cursor, 7);
    next_field(app, sentence, cursor, failed);
    text += nmea_field(sentence, cursor, 1) + "/";
    next_field(app, sentence, cursor, failed);
    text += nmea_field(sentence, cursor, 8);
    next_field(app, sentence, cursor, failed);
    text += nmea_field(sentence, cursor, 1);
    if (failed) return std::string(kNoPositionText);
    return text;
}

float longitude_scale(float lat) { return float(std::cos(double(lat) / 57.296)); }

LatLon offset_along_course(float lat, float lon, float course, float distance, float scale) {
    double a = (90.0 - double(course)) / 57.3;
    LatLon p;
    p.lat = to_single(double(lat) + std::sin(a) * double(distance) / 60);
    p.lon = to_single(double(lon) - std::cos(a) * double(distance) / (60 * double(scale)));
    return p;
}

namespace {
constexpr double kRadian = 3.14159265358979323846 / 180;
constexpr double kMinutesPerRadian = 60 / kRadian;  // nautical miles
}  // namespace

double great_circle_distance(float from_lat, float from_lon, float to_lat, float to_lon) {
    double p1 = from_lat * kRadian, p2 = to_lat * kRadian;
    double dp = p2 - p1, dl = (double(from_lon) - double(to_lon)) * kRadian;  // east positive
    // The haversine form: exact for short distances too.
    double h = std::sin(dp / 2) * std::sin(dp / 2) + std::cos(p1) * std::cos(p2) * std::sin(dl / 2) * std::sin(dl / 2);
    return 2 * std::asin(std::sqrt(std::min(1.0, h))) * kMinutesPerRadian;
}

int great_circle_bearing(float from_lat, float from_lon, float to_lat, float to_lon) {
    double p1 = from_lat * kRadian, p2 = to_lat * kRadian;
    double dl = (double(from_lon) - double(to_lon)) * kRadian;
    double east = std::sin(dl) * std::cos(p2);
    double north = std::cos(p1) * std::sin(p2) - std::sin(p1) * std::cos(p2) * std::cos(dl);
    if (std::fabs(east) < 1e-12 && std::fabs(north) < 1e-12) return 0;
    int b = int(std::lround(std::atan2(east, north) / kRadian));
    return ((b % 360) + 360) % 360;
}

ReadoutLines readout_lines(double range, const LatLonFields& f) {
    ReadoutLines r;
    r.rng = " Rng" + std::string(last_chars("  " + number_to_text(range), 4)) + " Miles  ";
    r.lat = " Lat  " + std::string(first_chars(f.lat, 2)) + " " + std::string(last_chars(f.lat, 6));
    r.lon = " Lon " + std::string(first_chars(f.lon, 3)) + " " + std::string(last_chars(f.lon, 6));
    return r;
}

bool possible_position(std::string_view text) {
    // Cut short: the longitude's hemisphere letter is not there (a relayed
    // object's report is blank-filled beyond its end).
    if (text.size() < size_t(kLength) || char_at(text, kLonHemisphere) == ' ') return false;
    // Mended: no range test was made, so minutes of 99 or a latitude of 91
    // went onto the map at some other place.
    auto field = [&](int deg, int deg_len, int min, double max_deg) {
        double d = text_to_number(columns(text, deg, deg_len));
        double m = text_to_number(columns(text, min, kLatMinutesLen));
        return d >= 0 && m >= 0 && m < 60 && d + m / 60 <= max_deg;
    };
    return field(kLatDegrees, kLatDegreesLen, kLatMinutes, 90) && field(kLonDegrees, kLonDegreesLen, kLonMinutes, 180);
}

bool possible_record_position(std::string_view record) {
    return possible_position(columns(record, posits_col::kPosition, posits_col::kPositionLen));
}

std::optional<std::string> checked_position_text(std::string_view text) {
    if (text.size() != size_t(kLength) || text[0] != '/' || text[kSeparator - 1] != '/') return std::nullopt;
    std::string t(text);
    auto digits = [&](int pos, int len) {
        for (int i = pos; i < pos + len; ++i)
            if (char_at(t, i) < '0' || char_at(t, i) > '9') return false;
        return true;
    };
    // DDMM.mm and DDDMM.mm: whole degrees, then minutes with two decimals.
    auto field = [&](int deg, int deg_len, int min) {
        return digits(deg, deg_len) && digits(min, 2) && char_at(t, min + 2) == '.' && digits(min + 3, 2);
    };
    // The hemisphere letters are taken in either case.
    auto upper_at = [&](int col) {
        char c = char(std::toupper(static_cast<unsigned char>(char_at(t, col))));
        put_columns(t, col, std::string_view(&c, 1));
        return c;
    };
    char ns = upper_at(kLatHemisphere);
    char ew = upper_at(kLonHemisphere);
    if ((ns != 'N' && ns != 'S') || (ew != 'E' && ew != 'W')) return std::nullopt;
    if (!field(kLatDegrees, kLatDegreesLen, kLatMinutes) || !field(kLonDegrees, kLonDegreesLen, kLonMinutes) ||
        !possible_position(t))
        return std::nullopt;
    return t;
}

}  // namespace kova
