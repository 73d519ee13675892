/*
 * Checks the simulated weather station and direction finder by feeding their output to the
 * program's own decoders, so both ends must agree on the format. Single lines and samples are
 * compared first, then whole runs are read through a channel while a virtual clock advances. The
 * last test covers which names open an instrument, which give null and which raise an error.
 */
#include "sim/sim_instruments.h"

#include <gtest/gtest.h>

#include <cmath>

#include "instruments/df.h"
#include "instruments/weather.h"
#include "platform/errors.h"
#include "platform/headless/virtual_clock.h"
#include "support/errors.h"

namespace kova::sim {
namespace {

using test::error_of;

TEST(SimWeather, LineFormat) {
    // The station's own encoding, read back by the program's decoder.
    EXPECT_EQ(weather_station_line(10, 10, 61, 500), "01A0A75000001F4");
    EXPECT_EQ(weather_field_of_line(weather_station_line(10, 10, 61, 500), true), "_225/010/T061/R050/WXstn(auto)");
    EXPECT_EQ(weather_station_line(0, 0, -5, 0, 0xBEEF), "0100033BEEF0000");
    // Values too large for their digits stop at the top instead of wrapping: 300 becomes FF, 250 +
    // 56 = 306 becomes FF, and 70000 becomes FFFF.
    EXPECT_EQ(weather_station_line(15, 300, 250, 70000).substr(2), "FFFFF0000FFFF");
}

TEST(SimWeather, SendsALineEveryFewSecondsWithPlausibleWeather) {
    VirtualClock clock;
    auto dev = open_sim_instrument("SIM:WX", clock);
    ASSERT_TRUE(dev);
    SimChannel ch(dev, 1024);
    // Starting at -1 lets a first rain reading of 0 pass.
    int lines = 0, rain_before = -1;
    for (int step = 1; step <= 720; ++step) {  // an hour
        clock.advance_to(step * WeatherStation::kEvery);
        std::string got = ch.take(1024);
        // Exactly one line per period: 15 digits plus CR LF. A skipped or doubled line shows up
        // here.
        ASSERT_EQ(got.size(), 17u) << step;
        ASSERT_EQ(got.substr(15), "\r\n");
        std::string line = got.substr(0, 15);
        for (char c : line) ASSERT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << line;
        std::string field = weather_field_of_line(line, true);
        int direction = std::stoi(field.substr(1, 3)), speed = std::stoi(field.substr(5, 3));
        // Rain is taken from the last four digits of the raw line, so the check sees the full
        // count.
        int temperature = std::stoi(field.substr(10, 3)), rain = hex_digit_value(line[11]) * 4096 +
                                                                  hex_digit_value(line[12]) * 256 +
                                                                  hex_digit_value(line[13]) * 16 + hex_digit_value(line[14]);
        // Directions come in steps of 22.5 degrees, the smallest reading 022. North has to read
        // 360, since 0 would fail.
        EXPECT_TRUE(direction >= 22 && direction <= 360) << field;
        EXPECT_TRUE(speed >= 0 && speed <= 25) << field;
        EXPECT_TRUE(temperature >= 40 && temperature <= 70) << field;
        EXPECT_GE(rain, rain_before) << "the gauge only fills";
        rain_before = rain;
        ++lines;
    }
    EXPECT_EQ(lines, 720);
}

TEST(SimDoppler, SamplesAroundTheBearing) {
    EXPECT_EQ(doppler_sample(0, false), '@');
    EXPECT_EQ(doppler_sample(15, false), 'O');
    EXPECT_EQ(doppler_sample(0, true), '`');
    // With true the offset is not k itself: 4 gives 'l', 12 above '`'. The decoder has to undo
    // this, as the loop below checks.
    EXPECT_EQ(doppler_sample(4, true), 'l');
    for (int k = 0; k < 16; ++k) {
        // A character that does not decode gives -1, which matches no k.
        EXPECT_EQ(df_sample_value(doppler_sample(k, false)).value_or(-1) % 16, k);
        EXPECT_EQ(df_sample_value(doppler_sample(k, true)).value_or(-1) % 16, k);
    }
    for (double bearing : {60.0, 0.0, 200.0, 337.5}) {
        VirtualClock clock;
        auto dev = open_sim_instrument("sim:df@" + std::to_string(bearing), clock);
        ASSERT_TRUE(dev);
        SimChannel ch(dev, 1024);
        // Ten seconds, as a poll with the DF unit's refresh period sees them.
        for (int poll = 1; poll <= 6; ++poll) {
            clock.advance_to(poll * 10.0 + 0.5);
            std::string got = ch.take(1024);
            auto r = df_bearing(df_sums(got), 10);
            ASSERT_TRUE(r);
            // The remainder brings the difference into -180 to 180, so 355 against 0 counts as 5
            // off. The limit of 12 is just over half of a 22.5 degree step.
            double off = std::fabs(std::remainder(r->bearing - bearing, 360.0));
            EXPECT_LE(off, 12) << bearing << " " << r->text;
            EXPECT_GE(r->quality, 5) << r->text;
            EXPECT_EQ(r->hits, 8) << r->text;
        }
    }
}

TEST(SimInstruments, Names) {
    VirtualClock clock;
    EXPECT_TRUE(open_sim_instrument("sim:wx", clock));
    EXPECT_TRUE(open_sim_instrument("sim:df", clock));
    EXPECT_TRUE(open_sim_instrument("Sim:DF@0", clock));
    EXPECT_TRUE(open_sim_instrument("sim:df@359.5", clock));
    EXPECT_FALSE(open_sim_instrument("sim:aux", clock));
    EXPECT_FALSE(open_sim_instrument("sim:tnc", clock));
    EXPECT_FALSE(open_sim_instrument("sim:wxx", clock));
    // A name that starts like the direction finder but has a bad bearing is an error, whereas
    // "sim:wxx" above only gives null.
    for (const char* bad : {"sim:df@", "sim:df@abc", "sim:df@400", "sim:df@-1", "sim:df@ 5", "sim:df@5x", "sim:dfx"})
        EXPECT_EQ(error_of([&] { open_sim_instrument(bad, clock); }), kErrBadFileNumber) << bad;
    // Through the port factory too.
    EXPECT_NO_THROW(open_sim_channel("sim:wx", 1024, clock));
    EXPECT_NO_THROW(open_sim_channel("sim:df@90", 1024, clock));
}

}  // namespace
}  // namespace kova::sim
