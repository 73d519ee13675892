/*
 * Checks how the typed answers for a map's centre and range become numbers, and that an answer
 * which doesn't fit is refused as a whole rather than cut down or clamped.
 */
#include "ui/make_maps.h"

#include <gtest/gtest.h>

namespace kova {
namespace {

// The limits themselves are accepted, 80 and 180 with either sign, and blanks around a number are
// ignored.
TEST(MakeMapsAnswers, CentreReadsTwoNumbersWithinTheGeneratorsLimits) {
    struct Case {
        const char* text;
        bool ok;
        double lat, lon;
    };
    const Case cases[] = {
        {"47.6,-122.3", true, 47.6, -122.3},
        {" -33.9 , 151.2 ", true, -33.9, 151.2},
        {"80,180", true, 80, 180},
        {"-80,-180", true, -80, -180},
        {".5,-.5", true, .5, -.5},
        {"80.1,0", false, 0, 0},     // beyond the generator's latitudes
        {"0,180.5", false, 0, 0},
        {"47.6", false, 0, 0},       // no longitude
        {"47.6,", false, 0, 0},
        {",-122.3", false, 0, 0},
        {"47.6N,122.3W", false, 0, 0},
        {"47.6,-122.3,5", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        std::optional<MapCentre> got = parse_map_centre(c.text);
        EXPECT_EQ(got.has_value(), c.ok) << c.text;
        // EXPECT_EQ doesn't stop the loop, so this keeps an empty result from being dereferenced;
        // refused rows have no meaningful lat and lon.
        if (got && c.ok) {
            EXPECT_NEAR(got->lat, c.lat, 1e-4) << c.text;
            EXPECT_NEAR(got->lon, c.lon, 1e-4) << c.text;
        }
    }
}

TEST(MakeMapsAnswers, RangeDefaultsTo256AndStaysWithin1To2048) {
    EXPECT_EQ(parse_map_range(""), 256);
    EXPECT_EQ(parse_map_range("  "), 256);
    EXPECT_EQ(parse_map_range("16"), 16);
    EXPECT_EQ(parse_map_range("1"), 1);
    EXPECT_EQ(parse_map_range("2048"), 2048);
    // A value just outside either end is refused, not rounded to 1 or 2048.
    EXPECT_FALSE(parse_map_range("0.5"));
    EXPECT_FALSE(parse_map_range("2049"));
    EXPECT_FALSE(parse_map_range("-16"));
    EXPECT_FALSE(parse_map_range("16nm"));
}

}  // namespace
}  // namespace kova
