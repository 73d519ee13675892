#include "platform/net_lines.h"

#include <cstdio>

#include "platform/text.h"

namespace kova::net {

namespace {

// Printable ASCII and whole UTF-8 sequences are text; control characters,
// DEL and broken sequences are not.
bool is_text(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        unsigned char c = (unsigned char)s[i];
        if (c < 0x80) {
            if (is_control_char(char(c))) return false;
            ++i;
            continue;
        }
        size_t more = (c & 0xE0) == 0xC0 ? 1 : (c & 0xF0) == 0xE0 ? 2 : (c & 0xF8) == 0xF0 ? 3 : 0;
        if (more == 0 || c == 0xC0 || c == 0xC1 || c > 0xF4 || i + more >= s.size()) return false;
        for (size_t k = 1; k <= more; ++k)
            if (((unsigned char)s[i + k] & 0xC0) != 0x80) return false;
        i += more + 1;
    }
    return true;
}

// "qA" and one letter: the q-construct of a path.
bool is_q_construct(std::string_view element) {
    return element.size() == 3 && element[0] == 'q' && element[1] == 'A' &&
           ((element[2] >= 'A' && element[2] <= 'Z') || (element[2] >= 'a' && element[2] <= 'z'));
}

std::string number_text(double v, int decimals) {
    char b[32];
    std::snprintf(b, sizeof b, "%.*f", decimals, v);
    std::string s = b;
    if (s.find('.') != std::string::npos) {
        while (s.back() == '0') s.pop_back();
        if (s.back() == '.') s.pop_back();
    }
    if (s == "-0") s = "0";
    return s;
}

}  // namespace

std::string without_q_construct(std::string_view line) {
    size_t colon = line.find(':');
    size_t gt = line.find('>');
    if (colon == std::string_view::npos || gt == std::string_view::npos || gt > colon) return std::string(line);
    // Path elements, each after a comma, up to the header's ":".
    for (size_t at = line.find(',', gt); at != std::string_view::npos && at < colon; at = line.find(',', at + 1)) {
        size_t end = line.find_first_of(",:", at + 1);
        if (is_q_construct(line.substr(at + 1, end - at - 1)))
            return std::string(line.substr(0, at)) + std::string(line.substr(colon));
    }
    return std::string(line);
}

ServerLine read_server_line(std::string_view line) {
    ServerLine out;
    if (line.size() > kMaxServerLine) {
        out.kind = LineKind::TooLong;
        return out;
    }
    if (!is_text(line)) {
        out.kind = LineKind::Binary;
        return out;
    }
    if (!line.empty() && line[0] == '#') {
        out.kind = LineKind::Comment;
        return out;
    }
    if (line.empty()) {
        out.kind = LineKind::Comment;  // nothing to hand on
        return out;
    }
    out.kind = LineKind::Packet;
    out.monitor = without_q_construct(line);
    return out;
}

namespace {
// One field of the login: its blanks and control characters left out, so
// that nothing in it can add a field ("pass ...") or a line.
std::string login_field(std::string_view s) {
    std::string out;
    for (char c : s)
        if (c != ' ' && !is_control_char(c)) out += c;
    return out;
}
}  // namespace

std::string login_line(std::string_view call, std::string_view passcode, std::string_view version,
                       double lat_north, double lon_east, double range_km) {
    return "user " + login_field(call) + " pass " + login_field(passcode) + " vers KOVA " + login_field(version) +
           " filter r/" + number_text(lat_north, 2) + "/" + number_text(lon_east, 2) + "/" + number_text(range_km, 1) +
           "\r\n";
}

}  // namespace kova::net
