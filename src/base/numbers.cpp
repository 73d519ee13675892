/*
 * Turns numbers into text, tests typed text for being a number, and fills fixed-width records.
 * number_to_text narrows to single precision, takes bare digits and a decimal exponent from
 * shortest_digits, and places the point itself. typed_number takes plain decimals only, while
 * is_number_text also allows inner blanks and an E or D exponent.
 */
#include "base/numbers.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace kova {

namespace {

// Shortest %.Ng (N <= 7) that reads back as the same single-precision value.
std::string shortest_digits(float f, int& exponent) {
    char buf[64];
    // 0.1 already reads back at p = 1 as "1e-01"; p = 7 ends the search even without an exact
    // match.
    for (int p = 1; p <= 7; ++p) {
        std::snprintf(buf, sizeof buf, "%.*e", p - 1, double(f));
        if (std::strtof(buf, nullptr) == f || p == 7) break;
    }
    // buf is d.ddddde+XX
    std::string m(buf);
    size_t e = m.find('e');
    exponent = std::atoi(m.c_str() + e + 1);
    std::string mant;
    for (size_t k = 0; k < e; ++k)
        if (m[k] != '.' && m[k] != '-') mant += m[k];
    while (mant.size() > 1 && mant.back() == '0') mant.pop_back();
    return mant;
}

}  // namespace

std::string number_to_text(double v) {
    float f = float(v);
    if (std::isnan(f)) f = 0;
    // An infinity prints without the "e" that shortest_digits looks for, so the largest single
    // value stands in.
    if (std::isinf(f)) f = f > 0 ? 3.4028235e38f : -3.4028235e38f;
    std::string out = std::signbit(f) && f != 0 ? "-" : " ";
    if (f == 0) return " 0";
    int exp = 0;
    std::string mant = shortest_digits(std::fabs(f), exp);
    int n = int(mant.size());
    if (exp >= 7 || exp < -7) {
        // Too wide for seven places: mantissa and a signed two-digit exponent.
        out += mant.substr(0, 1);
        if (n > 1) out += "." + mant.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exp < 0 ? '-' : '+', std::abs(exp));
        return out + e;
    }
    if (exp >= 0) {
        // 1200 has digits "12" and exponent 3, so two zeros follow; 12.5 has "125" and exponent 1,
        // so the point goes after two digits.
        if (n <= exp + 1) {
            out += mant + std::string(size_t(exp + 1 - n), '0');
        } else {
            out += mant.substr(0, size_t(exp + 1)) + "." + mant.substr(size_t(exp + 1));
        }
    } else {
        // 0.05 has exponent -2: one zero, then the digit, giving ".05".
        out += "." + std::string(size_t(-exp - 1), '0') + mant;
    }
    return out;
}

std::string number_display(double v) { return number_to_text(v) + " "; }

double int_floor(double v) { return std::floor(v); }

double round_even(double v) {
    double r = std::floor(v);
    double d = v - r;
    if (d > 0.5) return r + 1;
    if (d < 0.5) return r;
    // Exactly halfway: 2.5 stays at 2, 3.5 goes to 4, and -2.5 (floor -3, odd) goes to -2.
    return std::fmod(r, 2.0) == 0 ? r : r + 1;
}

void put_columns(std::string& rec, int col, std::string_view text) {
    if (col < 1) return;
    size_t end = size_t(col - 1) + text.size();
    // Must come before the replace, which throws when its start lies past the end.
    if (rec.size() < end) rec.resize(end, ' ');
    rec.replace(size_t(col - 1), text.size(), text);
}

std::string pad(std::string_view s, size_t width) {
    std::string r(s.substr(0, std::min(s.size(), width)));
    r.resize(width, ' ');
    return r;
}

std::optional<double> typed_number(std::string_view answer) {
    std::string a = trim(answer);
    size_t i = 0, digits = 0;
    bool point = false;
    if (i < a.size() && (a[i] == '+' || a[i] == '-')) ++i;
    for (; i < a.size(); ++i) {
        if (a[i] >= '0' && a[i] <= '9') {
            ++digits;
        } else if (a[i] == '.' && !point) {
            point = true;
        } else {
            return std::nullopt;
        }
    }
    // A lone sign or point has passed the loop but is no number.
    if (digits == 0) return std::nullopt;
    return text_to_number(a);
}

std::string zero_filled(long v, size_t width) {
    // 7 at width 3 gives "007"; 1234 keeps only "234". The width may be at most three more than
    // the digits of v.
    std::string t = "000" + std::to_string(v);
    return t.substr(t.size() - width);
}

bool is_number_text(std::string_view s) {
    std::string t;
    for (char ch : s)
        if (ch != ' ') t += ch;
    size_t i = 0;
    if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
    size_t digits = 0;
    bool point = false;
    for (; i < t.size(); ++i) {
        if (std::isdigit((unsigned char)t[i])) {
            ++digits;
        } else if (t[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (digits == 0) return false;
    if (i < t.size() && (t[i] == 'E' || t[i] == 'e' || t[i] == 'D' || t[i] == 'd')) {
        ++i;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        size_t exp_digits = 0;
        while (i < t.size() && std::isdigit((unsigned char)t[i])) ++i, ++exp_digits;
        if (exp_digits == 0) return false;
    }
    // Anything left over, as in "12x", makes the text no number.
    return i == t.size();
}

}  // namespace kova
