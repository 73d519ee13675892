// Random bytes as an internet server's lines: what goes on to reception is
// never a "#" line, never longer than a server line may be, holds no
// control character and no q-construct in its path.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/net_lines.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view all(reinterpret_cast<const char*>(data), size);
    size_t at = 0;
    while (at <= all.size()) {
        size_t nl = all.find('\n', at);
        std::string_view line = all.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? all.size() + 1 : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        kova::net::ServerLine l = kova::net::read_server_line(line);
        if (l.kind != kova::net::LineKind::Packet) {
            if (!l.monitor.empty()) __builtin_trap();
            continue;
        }
        const std::string& m = l.monitor;
        if (m.empty() || m[0] == '#' || m.size() > kova::net::kMaxServerLine) __builtin_trap();
        for (unsigned char c : m)
            if (c < 0x20 || c == 0x7F) __builtin_trap();
        size_t colon = m.find(':'), gt = m.find('>');
        if (colon != std::string::npos && gt != std::string::npos && gt < colon &&
            m.substr(gt, colon - gt).find(",qA") != std::string::npos) {
            // In the path, only an element that is not exactly "qA" and a
            // letter may stay.
            size_t q = m.find(",qA", gt);
            size_t end = m.find_first_of(",:", q + 1);
            if (end - q - 1 == 3) {
                char x = m[q + 3];
                if ((x >= 'A' && x <= 'Z') || (x >= 'a' && x <= 'z')) __builtin_trap();
            }
        }
    }
    return 0;
}
