/*
 * Makes up the output of two instruments, a weather station and a direction-finding unit, as
 * endless timed traffic. Each device's constructor adds one model as a traffic source, and the
 * base device then asks it for the next time and takes its text. The models draw from a seeded
 * generator, so their readings depend on the seed and on the order of the draws: an added draw
 * shifts all later ones. The formatting functions keep no state and can be used without a model.
 */
#include "sim/sim_instruments.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <memory>

namespace kova::sim {

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

// Overwrites digits in place, lowest last, so the line must already be long enough. Higher digits
// that do not fit are dropped, which is why callers mask or clamp first.
void put_hex(std::string& line, size_t at, unsigned value, int digits) {
    for (int i = digits - 1; i >= 0; --i, value >>= 4) line[at + size_t(i)] = kHex[value & 15];
}

// The station's weather as time goes on, from its own clock.
class WeatherModel : public TrafficSource {
public:
    WeatherModel(double start, uint64_t seed) : next_(start + 1), start_(start), random_(seed) {
        // The gauge starts at 20 to 59, as the upper bound is excluded and the fraction cut.
        rain_ = int(random_.between(20, 60));
    }
    std::optional<double> next_time() override { return next_; }
    std::string take_line() override {
        // Based on the due time, not the clock, so a report fetched late reads the same.
        double t = next_ - start_;
        next_ += WeatherStation::kEvery;
        // The wind veers slowly through the south-west and gusts.
        double direction = 225 + 70 * std::sin(t / 900) + random_.between(-15, 15);
        // Steps of 22.5 degrees: 225 gives 10, the south-west.
        int sixteenths = int(std::lround(direction / 22.5)) & 15;
        double speed = 9 + 5 * std::sin(t / 420) + random_.between(0, 6);
        double temperature = 54 + 9 * std::sin(t / 3000) + random_.between(-0.4, 0.4);
        // A shower now and then: the gauge counts in tenths.
        if (random_.uniform() < 0.08) rain_ += int(random_.between(1, 4));
        // Swings between 40 and 80.
        int humidity = int(60 + 20 * std::sin(t / 2000));
        return weather_station_line(sixteenths, int(std::lround(std::max(speed, 0.0))),
                                    int(std::lround(temperature)), rain_, humidity);
    }

private:
    double next_, start_;
    DemoRandom random_;
    int rain_ = 0;
};

// The unit's samples: bursts around the bearing.
class DopplerModel : public TrafficSource {
public:
    // The first burst falls due half a second after the start.
    DopplerModel(double start, double bearing, uint64_t seed) : next_(start + 0.5), bearing_(bearing), random_(seed) {}
    std::optional<double> next_time() override { return next_; }
    std::string take_line() override {
        next_ += DopplerUnit::kEvery;
        std::string burst;
        for (int i = 0; i < DopplerUnit::kPerBurst; ++i) {
            // Four even draws of 10.4 either way have a deviation of about 6 each, so their sum
            // has about 12 and never passes 41.6.
            double spread = 0;
            // About normal, some 12 degrees either way; one in twenty a
            // reflection from anywhere.
            for (int j = 0; j < 4; ++j) spread += random_.between(-10.4, 10.4);
            double direction = random_.uniform() < 0.05 ? random_.between(0, 360) : bearing_ + spread;
            // The mask wraps both ways: 360 degrees gives 16 and so 0, and -22.5 gives -1 and so
            // 15.
            int k = int(std::lround(direction / 22.5)) & 15;
            burst += doppler_sample(k, random_.uniform() < 0.3);
        }
        // The unit's idle character now and then, which is no sample.
        if (random_.uniform() < 0.02) burst += ' ';
        return burst;
    }

private:
    double next_, bearing_;
    DemoRandom random_;
};

// Leaves the bearing untouched on failure, so the caller's default survives. A leading blank is
// refused here because strtod would skip it.
bool parse_bearing(const std::string& text, double& bearing) {
    if (text.empty() || std::isspace((unsigned char)text[0])) return false;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(text.c_str(), &end);
    // The finite test is needed for NaN, which passes both range comparisons. 360 is allowed and
    // later wraps to north.
    if (!end || *end != 0 || errno != 0 || !std::isfinite(v) || v < 0 || v > 360) return false;
    bearing = v;
    return true;
}

}  // namespace

std::string weather_station_line(int direction_sixteenths, int speed_mph, int temperature_f, int rain_tenths,
                                 int unused) {
    // Fifteen digits: direction 10, speed 8, temperature 58, rain 25 and last argument 60 give
    // "01A0872003C0019".
    std::string line(15, '0');
    put_hex(line, 0, 1, 2);  // the station's address
    put_hex(line, 2, unsigned(direction_sixteenths & 15), 1);
    put_hex(line, 3, unsigned(std::clamp(speed_mph, 0, 255)), 2);
    // The offset of 56 keeps the field unsigned: -56 to 199 fit, and anything beyond is held at
    // the ends.
    put_hex(line, 5, unsigned(std::clamp(temperature_f + 56, 0, 255)), 2);
    // The last argument goes before the rain in the line, unlike the order of the parameters.
    put_hex(line, 7, unsigned(std::clamp(unused, 0, 0xFFFF)), 4);
    put_hex(line, 11, unsigned(std::clamp(rain_tenths, 0, 0xFFFF)), 4);
    return line;
}

WeatherStation::WeatherStation(Clock& clock, uint64_t seed) : SimDevice(clock) {
    add_traffic(std::make_unique<WeatherModel>(clock.monotonic(), seed));
}

// Clockwise samples run up from '@' to 'O'; anticlockwise ones count down from 'o' for 1 to 'a'
// for 15, with 0 as 16 giving 96. Direction 4 is 'D' or 'l'.
char doppler_sample(int sixteenths, bool anticlockwise) {
    int k = sixteenths & 15;
    if (!anticlockwise) return char('@' + k);
    return char(112 - (k == 0 ? 16 : k));
}

DopplerUnit::DopplerUnit(Clock& clock, double bearing, uint64_t seed) : SimDevice(clock) {
    add_traffic(std::make_unique<DopplerModel>(clock.monotonic(), bearing, seed));
}

// Returns null for a name that is not an instrument, so the caller can try other devices.
std::shared_ptr<SimDevice> open_sim_instrument(std::string_view name, Clock& clock) {
    std::string s(name);
    std::string head = s.substr(0, 6);
    for (char& c : head) c = char(std::tolower((unsigned char)c));
    if (head == "sim:wx" && s.size() == 6) return std::make_shared<WeatherStation>(clock);
    if (head != "sim:df") return nullptr;
    double bearing = DopplerUnit::kDefaultBearing;
    if (s.size() > 6) {
        // "sim:df@" is refused too, since an empty bearing does not parse.
        if (s[6] != '@' || !parse_bearing(s.substr(7), bearing))
            throw PlatformError(kErrBadFileNumber, s + ": the bearing is written sim:df@DEGREES, 0 to 360");
    }
    return std::make_shared<DopplerUnit>(clock, bearing);
}

}  // namespace kova::sim
