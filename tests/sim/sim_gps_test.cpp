/*
 * Checks the simulated GPS receiver, which turns a centre position, a running time and a local
 * date and time into NMEA sentences. The tests call sentences_at directly for exact text,
 * checksums and UTC conversion, then read the same traffic through next_time and take_line as a
 * channel would. Field positions are fixed offsets into the sentence, so a change in the width of
 * a field breaks these checks even when the values are right.
 */
#include "sim/sim_gps.h"

#include <gtest/gtest.h>

#include <regex>

#include "support/fake_platform.h"

namespace kova::sim {
namespace {

TEST(SimGps, ChecksumIsTheXorBetweenDollarAndStar) {
    EXPECT_EQ(nmea_checksum("GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,"), "*47");
    // With nothing to combine the XOR stays at its start value of zero, still written as two
    // digits.
    EXPECT_EQ(nmea_checksum(""), "*00");
}

TEST(SimGps, SentencesOfASecond) {
    test::FakeClock clock;
    GpsTraffic gps(clock, parse_gps_name("gps@47.6,-122.3"));
    auto first = gps.sentences_at(0, "12-23-2026", "12:00:00");
    ASSERT_EQ(first.size(), 3u);  // GGA, VTG and, every 5 s, RMC
    // The centre 47.6 is 47 degrees 36 minutes, but at time 0 the latitude is 47 degrees 40: the
    // loop starts 4 minutes of arc, about 4 nautical miles, north of it. Longitude 122.3 W gives
    // 12218.0000 unchanged.
    EXPECT_EQ(first[0], "$GPGGA,120000.00,4740.0000,N,12218.0000,W,1,08,0.9,45.0,M,-33.0,M,," +
                            nmea_checksum("GPGGA,120000.00,4740.0000,N,12218.0000,W,1,08,0.9,45.0,M,-33.0,M,,"));
    EXPECT_EQ(first[2].substr(0, 47), "$GPRMC,120000.00,A,4740.0000,N,12218.0000,W,045");
    EXPECT_NE(first[2].find(",231226,"), std::string::npos);
    EXPECT_EQ(gps.sentences_at(1, "12-23-2026", "12:00:01").size(), 2u);
    // Every sentence carries its own right checksum.
    std::regex form(R"(\$(G[^*]*)\*([0-9A-F]{2}))");
    // The first argument alone varies here; date and clock text stay fixed, so the changing
    // position is what exercises the checksums.
    for (double t : {0.0, 1.0, 600.0, 1900.0}) {
        for (const auto& s : gps.sentences_at(t, "12-23-2026", "12:10:00")) {
            std::smatch m;
            ASSERT_TRUE(std::regex_match(s, m, form)) << s;
            EXPECT_EQ("*" + m[2].str(), nmea_checksum(m[1].str())) << s;
        }
    }
    // The loop stays within about 4 miles of the centre.
    auto far = gps.sentences_at(1200, "12-23-2026", "12:20:00");
    // Characters 17 and 18 follow "$GPGGA," and the ten characters of the time field, so they are
    // the degrees of latitude.
    EXPECT_EQ(far[0].substr(17, 2), "47");
    // Latitude ends at 90, so 95 is refused even though it parses as a number.
    EXPECT_THROW(parse_gps_name("gps@95,0"), PlatformError);
    EXPECT_THROW(parse_gps_name("gpx"), PlatformError);
}

// The receiver speaks UTC whatever the computer's zone: local times are
// moved by the zone, across a day, month and year end both ways.
TEST(SimGps, SentencesCarryUtcFromTheLocalClock) {
    test::FakeClock clock;
    GpsTraffic gps(clock, parse_gps_name("gps@47.6,-122.3"));
    struct Case {
        const char *date, *time;
        double zone;
        const char *hms, *ddmmyy;
    } cases[] = {
        {"12-23-2026", "12:00:00", 0, "120000", "231226"},
        {"12-31-2026", "19:30:05", -5, "003005", "010127"},
        {"01-01-2027", "01:15:00", 2, "231500", "311226"},
        {"02-28-2028", "23:00:00", -1.5, "003000", "290228"},
        {"03-01-2027", "00:10:00", 5.5, "184000", "280227"},
    };
    // The zone is hours ahead of UTC and is subtracted: 19:30:05 on 31 December at -5 becomes
    // 00:30:05 on 1 January. The 2028 case must land on 29 February, a leap day, while the 2027
    // case steps back to the 28th.
    for (const Case& c : cases) {
        // Time 0 is a multiple of five seconds, so the RMC sentence, which carries the date, is
        // there as the third one.
        auto s = gps.sentences_at(0, c.date, c.time, c.zone);
        ASSERT_EQ(s.size(), 3u);
        EXPECT_EQ(s[0].substr(7, 6), c.hms) << c.date << " " << c.time;
        EXPECT_NE(s[2].find(std::string(",") + c.ddmmyy + ","), std::string::npos) << s[2];
    }
}

TEST(SimGps, TrafficGivesTheLinesOnceASecond) {
    test::FakeClock clock;
    GpsTraffic gps(clock, {});
    ASSERT_TRUE(gps.next_time());
    EXPECT_EQ(*gps.next_time(), clock.monotonic());
    for (int i = 0; i < 3; ++i) EXPECT_EQ(gps.take_line().substr(0, 6), i == 0 ? "$GPGGA" : i == 1 ? "$GPVTG" : "$GPRMC");
    // The fake clock has not moved: taking the last line of a second is what pushes the next time
    // on by one.
    EXPECT_EQ(*gps.next_time(), clock.monotonic() + 1);
}

}  // namespace
}  // namespace kova::sim
