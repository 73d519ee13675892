#include "instruments/grid.h"

#include <cmath>

#include "base/numbers.h"
#include "instruments/coords.h"

namespace kova {

namespace {

// base + index as a character. Out of the character range (a cursor moved
// far off the globe) it shows "?" rather than failing.
char code_char(char base, double index) {
    double c = double(static_cast<unsigned char>(base)) + index;
    if (!std::isfinite(c) || c < 0 || c > 255) return '?';
    return char(static_cast<unsigned char>(int(c)));
}

double frac(double x) { return x - std::floor(x); }

// A locator's characters: field (letters), square (digits), subsquare
// (letters), longitude first in each pair; from 0 in the locator, and from
// 1 after the "[" of a report (its position k), with the "]" after 4 or 6.
namespace loc {
constexpr size_t kFieldLon = 0, kFieldLat = 1, kSquareLon = 2, kSquareLat = 3, kSubLon = 4, kSubLat = 5;
constexpr size_t kLength = 6;
constexpr int kReportOffset = 2;  // report position of the locator's first character, after k and "["
constexpr int kClose4 = 6, kClose6 = 8;
}  // namespace loc
// The call's characters that spread a grid-square station: its first three
// and its ninth.
constexpr size_t kSpread1 = 0, kSpread2 = 1, kSpread3 = 2, kSpreadLast = 8, kSpreadKeyLen = 9;

// Character code at position k + i of the field (1-based), 0 outside it.
int code_at(std::string_view field, int k, int i) {
    return static_cast<unsigned char>(char_at(field, (long long)k + i));
}

}  // namespace

std::string cursor_locator(float lat, float west_lon) {
    double la = lat;
    double x = 180.0 - double(west_lon);
    std::string g(loc::kLength, ' ');
    g[loc::kFieldLon] = code_char('A', std::floor(x / 20));
    g[loc::kFieldLat] = code_char('A', std::floor((la + 90) / 10));
    g[loc::kSquareLon] = code_char('0', std::floor((x - 20 * std::floor(x / 20)) / 2));
    g[loc::kSquareLat] = code_char('0', std::floor(la - 10 * std::floor(la / 10)));
    g[loc::kSubLon] = code_char('a', std::floor(24 * frac(x / 2)));
    g[loc::kSubLat] = code_char('a', std::floor((la - std::floor(la)) * 60 / 2.5));
    return g;
}

GridForm grid_report_form(std::string_view field, int k) {
    if (code_at(field, k, loc::kClose4) == ']') return GridForm::Four;
    if (code_at(field, k, loc::kClose6) == ']') return GridForm::Six;
    return GridForm::None;
}

std::optional<GridReport> decode_grid_report(std::string_view field, int k, std::string_view call) {
    GridForm form = grid_report_form(field, k);
    if (form == GridForm::None) return std::nullopt;
    // The locator's i-th character (from 0) as a character code.
    auto c = [&](size_t i) { return double(code_at(field, k, loc::kReportOffset + int(i))); };
    std::string key = pad(call, kSpreadKeyLen);
    double s1 = static_cast<unsigned char>(key[kSpread1]), s2 = static_cast<unsigned char>(key[kSpread2]);
    double s3 = static_cast<unsigned char>(key[kSpread3]), sl = static_cast<unsigned char>(key[kSpreadLast]);

    // 180 - 20 * field index - 2 * square digit, and -90 + 10 * field index
    // + square digit, in character codes.
    double west = 1480 - 20 * c(loc::kFieldLon) - (2 * c(loc::kSquareLon) - 96);
    double south = 10 * c(loc::kFieldLat) - 740 + (c(loc::kSquareLat) - 48);

    GridReport r;
    double lon = 0, lat = 0;
    if (form == GridForm::Four) {
        lon = west - 0.5 - (sl + s3 - 96) / 32;
        lat = south + (s1 + s2 - 110) / 96;
        r.comment = std::string(kGridComment4);
        r.threshold = kGridThreshold4;
    } else {
        lon = west - (5 * c(loc::kSubLon) - 485) / 60 - 0.02 - (sl + s3 - 110) / 1200;
        lat = south + (c(loc::kSubLat) - 97) * 2.5 / 60 + 0.01 + (s1 + s2 - 110) / 2400;
        r.comment = std::string(kGridComment6);
        r.threshold = kGridThreshold6;
    }
    r.position = position_text(float(lat), float(lon));
    // Blank the digits the locator does not give.
    if (form == GridForm::Four) {
        // The point and the hundredths: whole minutes only.
        put_columns(r.position, postext::kLatPoint, blanks(size_t(postext::kLatLastDigit - postext::kLatPoint + 1)));
        put_columns(r.position, postext::kLonPoint, blanks(size_t(postext::kLonLastDigit - postext::kLonPoint + 1)));
    } else {
        put_columns(r.position, postext::kLatLastDigit, " ");
        put_columns(r.position, postext::kLonLastDigit, " ");
    }
    return r;
}

}  // namespace kova
