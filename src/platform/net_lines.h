#pragma once
// The lines of the network's internet servers: the login a client sends,
// and what each line the server sends is. A packet line is in the monitor
// form "SRC>DEST,PATH,qAx,GATE:info"; the q-construct and the gateway
// after it say how the packet entered the network, nothing of its radio
// path, so they are taken off before the line reaches reception.
#include <cstddef>
#include <string>
#include <string_view>

namespace kova::net {

// Longer lines are not packets of the network.
inline constexpr size_t kMaxServerLine = 512;

enum class LineKind {
    Packet,   // monitor: the line for reception
    Comment,  // starts with "#": the banner, the login answer, keepalives
    TooLong,  // over kMaxServerLine bytes
    Binary,   // a NUL or another byte that is no text
};

struct ServerLine {
    LineKind kind = LineKind::Comment;
    std::string monitor;
};

// One line without its line end.
ServerLine read_server_line(std::string_view line);

// The header's path without the q-construct and everything after it; the
// line as it was when it has none.
std::string without_q_construct(std::string_view line);

// "user CALL pass PASSCODE vers KOVA VERSION filter r/LAT/LON/KM" and CR LF,
// latitude north positive and longitude east positive, as the servers read
// them. Blanks and control characters of the call, passcode and version
// are left out: whatever the settings hold, the login is one line of its
// own fields.
std::string login_line(std::string_view call, std::string_view passcode, std::string_view version,
                       double lat_north, double lon_east, double range_km);

}  // namespace kova::net
