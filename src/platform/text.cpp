/*
 * Reads numbers out of text and trims, changes case, wraps and tests strings for the rest of the
 * program. text_to_number scans the text in place and works out short numbers itself; when there
 * are too many digits or the power of ten is too large, it starts over with gathered_number, which
 * goes through strtod. Both scans have to accept the same syntax, or a number would read
 * differently depending on its length. Only the blank character counts as space here, and case and
 * digits are judged as ASCII, whatever the locale.
 */
#include "platform/text.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace kova {

namespace {

// The general reading: the number's characters gathered (blanks are
// skipped everywhere) and handed to strtod.
double gathered_number(std::string_view s, bool& overflow) {
    // Only a sign, digits, one point and an exponent are ever copied, so strtod cannot meet the
    // other forms it knows, such as hex, "inf" or "nan".
    std::string digits;
    size_t i = 0;
    auto skip_blanks = [&] {
        while (i < s.size() && s[i] == ' ') ++i;
    };
    skip_blanks();
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) digits += s[i++];
    bool any_digit = false, point = false;
    for (;; ++i) {
        skip_blanks();
        if (i >= s.size()) break;
        char c = s[i];
        if (c >= '0' && c <= '9') {
            digits += c;
            any_digit = true;
        } else if (c == '.' && !point) {
            digits += c;
            point = true;
        } else {
            break;
        }
    }
    if (!any_digit) return 0;
    skip_blanks();
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        // A "D" exponent is written as "e" here, because strtod does not know that letter.
        std::string exp = "e";
        size_t j = i + 1;
        while (j < s.size() && s[j] == ' ') ++j;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp += s[j++];
        bool exp_digit = false;
        for (; j < s.size(); ++j) {
            if (s[j] == ' ') continue;
            if (s[j] < '0' || s[j] > '9') break;
            exp += s[j];
            exp_digit = true;
        }
        // An exponent letter with no digits after it is dropped: "5E" reads as 5.
        if (exp_digit) digits += exp;
    }
    double v = std::strtod(digits.c_str(), nullptr);
    // Too large a number comes back from strtod as infinity. One too small ends near or at 0,
    // which is finite and so not reported as overflow.
    if (!std::isfinite(v)) {
        overflow = true;
        return 0;
    }
    return v;
}

// Indexed by the exponent itself, 0 to 22; the caller checks that range first.
constexpr double kPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                   1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

}  // namespace

double text_to_number(std::string_view s) {
    bool overflow = false;
    return text_to_number(s, overflow);
}

// The numbers of reports and files are short: read in place, without the
// string and strtod. At most 15 significant digits and a power of ten up
// to 22 are exact in a double, so one multiplication or division rounds
// as strtod does; anything else takes the general reading.
double text_to_number(std::string_view s, bool& overflow) {
    overflow = false;
    size_t i = 0;
    auto skip_blanks = [&] {
        while (i < s.size() && s[i] == ' ') ++i;
    };
    skip_blanks();
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) negative = s[i++] == '-';
    bool any_digit = false, point = false;
    uint64_t mantissa = 0;
    int significant = 0, fraction = 0;
    for (;; ++i) {
        skip_blanks();
        if (i >= s.size()) break;
        char c = s[i];
        if (c >= '0' && c <= '9') {
            any_digit = true;
            // Leading zeros use up none of the 15 digits but still count as decimals: "0.05" gives
            // mantissa 5 and fraction 2, so 5 / 100.
            if (mantissa != 0 || c != '0') {
                if (++significant > 15) return gathered_number(s, overflow);
                mantissa = mantissa * 10 + uint64_t(c - '0');
            }
            if (point) ++fraction;
        } else if (c == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    if (!any_digit) return 0;
    skip_blanks();
    int exponent = 0;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        size_t j = i + 1;
        while (j < s.size() && s[j] == ' ') ++j;
        bool exp_negative = false;
        if (j < s.size() && (s[j] == '+' || s[j] == '-')) exp_negative = s[j++] == '-';
        int e = 0;
        for (; j < s.size(); ++j) {
            if (s[j] == ' ') continue;
            if (s[j] < '0' || s[j] > '9') break;
            e = e * 10 + (s[j] - '0');
            // Stops e long before an int could overflow, however many exponent digits follow.
            if (e > 1000) return gathered_number(s, overflow);
        }
        exponent = exp_negative ? -e : e;
    }
    // "12.5E3" has mantissa 125, fraction 1 and exponent 3, so power is 2 and the result 125 * 100
    // = 12500.
    int power = exponent - fraction;
    if (power < -22 || power > 22) return gathered_number(s, overflow);
    double v = double(mantissa);
    // Negative powers divide, because 0.1, 0.01 and so on are not exact in a double and
    // multiplying by them would round twice.
    v = power < 0 ? v / kPowersOfTen[-power] : v * kPowersOfTen[power];
    return negative ? -v : v;
}

std::string rtrim(std::string_view s) { return std::string(rtrim_view(s)); }

std::string trim(std::string_view s) {
    size_t b = 0;
    while (b < s.size() && s[b] == ' ') ++b;
    return rtrim(s.substr(b));
}

std::string upper(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
    return r;
}

// Runs of blanks shrink to one, and a text of blanks alone gives no lines. width must be at least
// 1, since each cut below shortens the word by width.
std::vector<std::string> wrap_words(std::string_view text, size_t width) {
    std::vector<std::string> lines;
    std::string line;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && text[i] == ' ') ++i;
        size_t j = text.find(' ', i);
        std::string_view word = text.substr(i, j == std::string_view::npos ? text.size() - i : j - i);
        i += word.size();
        // At width 4, "ab cdefghij" gives "ab", "cdef" and "ghij"; the last piece stays in word
        // and may share its line with the next one.
        while (word.size() > width) {  // cut a word that fits no line
            if (!line.empty()) lines.push_back(std::move(line)), line.clear();
            lines.emplace_back(word.substr(0, width));
            word.remove_prefix(width);
        }
        if (word.empty()) continue;
        // The 1 is the joining blank. The clear is needed because a moved-from string has no
        // guaranteed content.
        if (!line.empty() && line.size() + 1 + word.size() > width) lines.push_back(std::move(line)), line.clear();
        if (!line.empty()) line += ' ';
        line += word;
    }
    if (!line.empty()) lines.push_back(std::move(line));
    return lines;
}

bool all_digits(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

}  // namespace kova
