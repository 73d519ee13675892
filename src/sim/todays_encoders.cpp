#include "sim/todays_encoders.h"

#include <algorithm>
#include <cmath>

namespace kova::sim {

namespace {

// Base-91 digits, most significant first, each + 33.
std::string base91(long long v, int digits) {
    std::string s(size_t(digits), '!');
    for (auto d = s.rbegin(); d != s.rend(); ++d) {
        *d = char(33 + v % 91);
        v /= 91;
    }
    return s;
}

}  // namespace

MicEFrame encode_mic_e(double lat, double lon, int speed, int course, char symbol, char table, int message,
                       int altitude_m, const std::string& comment) {
    long long h = std::llround(std::fabs(lat) * 6000.0);  // hundredths of a minute
    int d = int(h / 6000), m = int(h % 6000 / 100), c = int(h % 100);
    int digits[6] = {d / 10, d % 10, m / 10, m % 10, c / 10, c % 10};
    long long g = std::llround(std::fabs(lon) * 6000.0);
    int ld = int(g / 6000), lm = int(g % 6000 / 100), lh = int(g % 100);
    // Message bits: A, B, C; a 1 is written with "P"-"Y", a 0 with a digit.
    int bits = 7 - std::clamp(message, 0, 7);
    bool one[6] = {bool(bits & 4), bool(bits & 2), bool(bits & 1),
                   lat >= 0,                     // north
                   ld < 10 || ld >= 100,         // longitude offset of 100
                   lon < 0};                     // west
    MicEFrame f;
    for (int i = 0; i < 6; ++i) f.destination += char((one[i] ? 'P' : '0') + digits[i]);

    int deg_byte;
    if (ld < 10) deg_byte = ld + 90;                 // 190-199 less the offset
    else if (ld < 100) deg_byte = ld;
    else if (ld < 110) deg_byte = ld - 100 + 80;     // 180-189
    else deg_byte = ld - 100;
    int min_byte = lm < 10 ? lm + 60 : lm;           // keeps the byte printable
    speed = std::clamp(speed, 0, 799);
    course = std::clamp(course, 0, 360);
    int sp = speed / 10;
    int dc = (speed % 10) * 10 + course / 100;
    int se = course % 100;
    if (sp < 4) sp += 80;   // 800 more: no control bytes for low speeds
    if (dc < 4) dc += 4;    // 400 more on the course, for the same reason
    f.report = "`";
    for (int v : {deg_byte, min_byte, lh, sp, dc, se}) f.report += char(v + 28);
    f.report += symbol;
    f.report += table;
    if (altitude_m > -10000) f.report += base91(altitude_m + 10000, 3) + "}";
    f.report += comment;
    return f;
}

std::string encode_compressed(double lat, double lon, char table, char symbol) {
    long long y = std::llround(380926.0 * (90.0 - lat));
    long long x = std::llround(190463.0 * (180.0 + lon));
    return std::string(1, table) + base91(y, 4) + base91(x, 4) + symbol + "  " + "!";
}

std::string encode_compressed(double lat, double lon, char table, char symbol, int course, int speed) {
    std::string s = encode_compressed(lat, lon, table, symbol);
    int c = int(std::lround(course / 4.0)) % 90;
    int v = int(std::lround(std::log(speed + 1.0) / std::log(1.08)));
    s[10] = char(33 + c);
    s[11] = char(33 + std::clamp(v, 0, 89));
    s[12] = char(33 + 0x20 + 0x08 + 0x06);  // current fix, from RMC, software
    return s;
}

}  // namespace kova::sim
