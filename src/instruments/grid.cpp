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

// Character code at position k + i of the field (1-based), 0 outside it.
int code_at(std::string_view field, int k, int i) {
    return static_cast<unsigned char>(char_at(field, (long long)k + i));
}

}  // namespace

std::string cursor_locator(float lat, float west_lon) {
    double la = lat;
    double x = 180.0 - double(west_lon);
    std::string g(6, ' ');
    g[0] = code_char('A', std::floor(x / 20));
    g[1] = code_char('A', std::floor((la + 90) / 10));
    g[2] = code_char('0', std::floor((x - 20 * std::floor(x / 20)) / 2));
    g[3] = code_char('0', std::floor(la - 10 * std::floor(la / 10)));
    g[4] = code_char('a', std::floor(24 * frac(x / 2)));
    g[5] = code_char('a', std::floor((la - std::floor(la)) * 60 / 2.5));
    return g;
}

GridForm grid_report_form(std::string_view field, int k) {
    if (code_at(field, k, 6) == ']') return GridForm::Four;
    if (code_at(field, k, 8) == ']') return GridForm::Six;
    return GridForm::None;
}

std::optional<GridReport> decode_grid_report(std::string_view field, int k, std::string_view call) {
    GridForm form = grid_report_form(field, k);
    if (form == GridForm::None) return std::nullopt;
    auto c = [&](int i) { return double(code_at(field, k, i)); };
    std::string key = pad(call, 9);
    double s1 = static_cast<unsigned char>(key[0]), s2 = static_cast<unsigned char>(key[1]);
    double s3 = static_cast<unsigned char>(key[2]), sl = static_cast<unsigned char>(key[8]);

    // 180 - 20 * field index - 2 * square digit, and -90 + 10 * field index
    // + square digit, in character codes.
    double west = 1480 - 20 * c(2) - (2 * c(4) - 96);
    double south = 10 * c(3) - 740 + (c(5) - 48);

    GridReport r;
    double lon = 0, lat = 0;
    if (form == GridForm::Four) {
        lon = west - 0.5 - (sl + s3 - 96) / 32;
        lat = south + (s1 + s2 - 110) / 96;
        r.comment = std::string(kGridComment4);
        r.threshold = kGridThreshold4;
    } else {
        lon = west - (5 * c(6) - 485) / 60 - 0.02 - (sl + s3 - 110) / 1200;
        lat = south + (c(7) - 97) * 2.5 / 60 + 0.01 + (s1 + s2 - 110) / 2400;
        r.comment = std::string(kGridComment6);
        r.threshold = kGridThreshold6;
    }
    r.position = position_text(float(lat), float(lon));
    // Blank the digits the locator does not give.
    if (form == GridForm::Four) {
        put_columns(r.position, 6, "   ");
        put_columns(r.position, 16, "   ");
    } else {
        put_columns(r.position, 8, " ");
        put_columns(r.position, 18, " ");
    }
    return r;
}

}  // namespace kova
