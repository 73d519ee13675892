#pragma once
// The demo stations' encoders of today's report forms: Mic-E and the
// compressed position. They belong to the simulated stations, not to the
// program: an independent device does not share the program's mistakes.
// Latitude is north positive, longitude EAST positive, as a GPS gives them.
#include <string>

namespace kova::sim {

// Mic-E: the destination call carries the latitude and the message bits,
// the report the longitude, speed, course, symbol and table.
struct MicEFrame {
    std::string destination;  // six characters
    std::string report;       // "`" + 8 data bytes + comment
};
// message: 0 Off Duty, 1 En Route, 2 In Service, 3 Returning, 4 Committed,
// 5 Special, 6 Priority, 7 Emergency. altitude_m < -10000 for none.
MicEFrame encode_mic_e(double lat, double lon, int speed_knots, int course, char symbol, char table, int message,
                       int altitude_m, const std::string& comment);

// The 13 characters of a compressed position with course and speed.
std::string encode_compressed(double lat, double lon, char table, char symbol, int course, int speed_knots);
// The same without course and speed.
std::string encode_compressed(double lat, double lon, char table, char symbol);

}  // namespace kova::sim
