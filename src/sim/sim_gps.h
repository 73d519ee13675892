#pragma once
// A simulated GPS receiver ("sim:gps", "sim:gps@LAT,LON"): a car driving a
// loop through the map area at road speed, sending GGA and VTG once a
// second with four decimals of minutes and RMC every five seconds, with
// correct checksums, as a receiver on a serial port does.
#include <deque>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "sim/demo_traffic.h"
#include "sim/sim_channel.h"

namespace kova::sim {

struct GpsOptions {
    double latitude = 38.9;    // centre of the loop, degrees north
    double longitude = -77.0;  // degrees east (west negative)
};

// "gps" or "gps@LAT,LON" (the part of a device name after "sim:").
// Throws PlatformError 52 for anything else or a centre off the map.
GpsOptions parse_gps_name(std::string_view arg);

// "*HH": the XOR of the characters between "$" and "*".
std::string nmea_checksum(std::string_view body);

class GpsTraffic : public TrafficSource {
public:
    GpsTraffic(Clock& clock, GpsOptions options);
    std::optional<double> next_time() override;
    std::string take_line() override;

    // The sentences of one second, the position at seconds after the start.
    // The texts are the local date and time of a clock zone_hours ahead of
    // UTC; the sentences carry UTC, as a receiver does.
    std::vector<std::string> sentences_at(double seconds, std::string_view date_text, std::string_view time_text,
                                          double zone_hours = 0);

private:
    Clock& clock_;
    GpsOptions options_;
    Track route_;
    double origin_;
    long second_ = 0;   // the next second to send
    std::deque<std::string> queue_;
};

}  // namespace kova::sim
