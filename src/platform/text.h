#pragma once
// The text primitives the machine's own readers need (file numbers, script
// words) as well as the program: base/numbers.h builds on these.
#include <string>
#include <string_view>
#include <vector>

namespace kova {

// Blanks anywhere are skipped; optional sign, digits with at most one point,
// optional exponent; stops at the first other character; no digits gives 0.
double text_to_number(std::string_view s);
// The same, and overflow tells whether the number was too large for a
// double (1e309, ten thousand digits): it reads as 0 all the same.
double text_to_number(std::string_view s, bool& overflow);

std::string rtrim(std::string_view s);
// rtrim without a copy, for comparisons on the per-line paths.
inline std::string_view rtrim_view(std::string_view s) {
    size_t n = s.size();
    while (n > 0 && s[n - 1] == ' ') --n;
    return s.substr(0, n);
}
std::string trim(std::string_view s);
std::string upper(std::string_view s);

// Lines of at most width characters, broken at blanks (a single
// word longer than width is cut).
std::vector<std::string> wrap_words(std::string_view text, size_t width = 80);

// A control character: below a blank, or DEL.
inline bool is_control_char(char c) { return (unsigned char)c < ' ' || c == 0x7f; }
// True for a text of one or more of the digits 0-9 and nothing else.
bool all_digits(std::string_view s);
// The first or the last n characters of s, or all of it when it is shorter.
inline std::string_view first_chars(std::string_view s, size_t n) { return s.substr(0, n); }
inline std::string_view last_chars(std::string_view s, size_t n) {
    return n >= s.size() ? s : s.substr(s.size() - n);
}
// The character at a 1-based position, 0 outside the text.
inline char char_at(std::string_view s, long long pos) {
    return pos >= 1 && pos <= (long long)s.size() ? s.substr(size_t(pos - 1), 1)[0] : '\0';
}
// width blanks.
inline std::string blanks(size_t width) { return std::string(width, ' '); }

}  // namespace kova
