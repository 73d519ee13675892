#pragma once
// Simulated instruments for the instrument port: a weather station
// ("sim:wx") and a Doppler DF unit ("sim:df", "sim:df@BEARING"). Each keeps
// its own model of what it measures and of the format it speaks.
#include <optional>
#include <string>
#include <string_view>

#include "sim/demo_traffic.h"
#include "sim/sim_channel.h"

namespace kova::sim {

// The weather station's line: 15 hexadecimal digits, upper case. Digit 3 is
// the wind direction in sixteenths of a circle, digits 4-5 the wind speed
// (mph), 6-7 the temperature + 56 (degrees Fahrenheit), 12-15 the rain
// counter in tenths; the rest are the station's address and readings the
// program does not use.
std::string weather_station_line(int direction_sixteenths, int speed_mph, int temperature_f, int rain_tenths,
                                 int unused = 0);

// A weather station that sends its line, ended by CR LF, every few
// seconds, with the wind veering and gusting, the temperature drifting and
// the rain gauge filling slowly.
class WeatherStation : public SimDevice {
public:
    static constexpr double kEvery = 5;  // seconds between lines
    explicit WeatherStation(Clock& clock, uint64_t seed = 1603);
    std::string_view kind() const override { return "wx"; }

protected:
    void on_bytes(std::string_view) override {}
};

// One Doppler sample for a direction in sixteenths clockwise from north
// (0 to 15): "@" + k, or in the unit's other form, counted anticlockwise,
// "p" - k ("`" for north).
char doppler_sample(int sixteenths, bool anticlockwise);

// A Doppler DF unit hearing a transmitter at a bearing: about eight samples
// a second, scattered around the bearing like a real antenna's readings
// (noise, now and then a reflection), in both of the unit's forms, with a
// stray character now and then.
class DopplerUnit : public SimDevice {
public:
    static constexpr double kEvery = 0.25;  // seconds between bursts
    static constexpr int kPerBurst = 2;
    static constexpr double kDefaultBearing = 60;
    DopplerUnit(Clock& clock, double bearing, uint64_t seed = 1604);
    std::string_view kind() const override { return "df"; }

protected:
    void on_bytes(std::string_view) override {}
    // A burst of samples goes on the line as it is, without a line end.
    void pass_traffic(const std::string& burst, double t) override { emit(burst, t); }
};

// "sim:wx", "sim:df" or "sim:df@BEARING" (any case); nothing for another
// name. Throws PlatformError 52 for a bearing that is no number from 0 to 360.
std::shared_ptr<SimDevice> open_sim_instrument(std::string_view name, Clock& clock);

}  // namespace kova::sim
