#pragma once
// The one way numbers are read from and written to text.
#include <optional>
#include <string>
#include <string_view>

#include "platform/text.h"  // text_to_number, trim, rtrim, upper

namespace kova {

constexpr double kTrue = -1;   // truth values as the files write them
constexpr double kFalse = 0;
inline bool truth(double v) { return v != 0; }
inline double as_truth(bool b) { return b ? kTrue : kFalse; }


// Leading blank (or "-"), shortest single-precision form with at most 7
// significant digits, no trailing zeros, ".5" for magnitudes below 1.
std::string number_to_text(double v);
// number_to_text followed by one blank: the form used on screen and in files.
std::string number_display(double v);
// True when the text reads entirely as a number (blanks allowed), in the
// forms text_to_number takes: the questions that want a number ask again
// otherwise.
bool is_number_text(std::string_view s);

// INT: toward minus infinity.
double int_floor(double v);
// ROUND: nearest integer, halves to even.
double round_even(double v);

// Fixed-width records: the columns [col, col + len) counted from 1, cut to
// what the record holds; never reads outside it.
inline std::string_view columns(std::string_view rec, int col, int len) {
    if (col < 1) { len += col - 1; col = 1; }
    if (len <= 0 || size_t(col - 1) >= rec.size()) return {};
    return rec.substr(size_t(col - 1), size_t(len));
}
// Columns from col to the end.
inline std::string_view columns_from(std::string_view rec, int col) {
    if (col < 1) col = 1;
    if (size_t(col - 1) >= rec.size()) return {};
    return rec.substr(size_t(col - 1));
}
// Overwrites columns [col, col + text.size()) of a fixed-width record,
// growing it with blanks when needed.
void put_columns(std::string& rec, int col, std::string_view text);
// The last width characters of "000" + the digits of v (v from 0 on).
std::string zero_filled(long v, size_t width);
// Text blank-padded or cut to exactly width characters.
std::string pad(std::string_view s, size_t width);

// An operator's answer that is a plain number (blanks around it, an
// optional sign, digits with at most one point) read with text_to_number;
// nothing for any other text.
std::optional<double> typed_number(std::string_view answer);

}  // namespace kova
