#include "instruments/coords.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

#include "app/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "ui/entry.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

// The clock at midnight the test moves by hand; waiting with no keys left
// ends the run.
struct CoordsTest : ::testing::Test {
    test::FakePlatform plat;
    App app{plat};
    CoordsTest() {
        plat.clk.now = 0;
        plat.clk.day = 23;
        plat.exit_when_idle = 99;
    }
};

// A POSITS record with the given position text in columns 25-43.
std::string record_with(std::string_view pos) {
    return pad("N0CALL", 10) + "231200 " + "!******" + std::string(pos) + "-Test";
}

// ------------------------------------------------------------ display form

TEST(FormatLatLon, TruncatedAndShortMinutes) {
    struct Case { float lat, lon; const char* want_lat; const char* want_lon; } cases[] = {
        {38.5f, 77.25f, "3830   N", "07715   W"},        // whole minutes are written short
        {38.98083f, 76.48333f, "3858.84N", "07628.99W"},  // truncated, not rounded
        {-38.0f, -5.0f, "3800.00S", "00500.00E"},         // exact degrees
        {-33.9f, 0.0f, "3354.00S", "00000.00W"},
        {float(0.05 / 60), float(5.5 / 60), "0000.05N", "00005.5 W"},  // below a tenth; one to ten
        {float(0.5 / 60), float(0.03 / 60), "0000.5 N", "00000.03W"},  // a tenth to one; hundredths
        {float(0.004 / 60), 0.0f, "0000.00N", "00000.00W"},            // below a hundredth
        {123.5f, 200.25f, "2330   N", "20015   W"},  // degrees cut to their last digits
        {-0.0f, -0.0f, "0000.00N", "00000.00W"},
    };
    for (const auto& c : cases) {
        LatLonFields f = format_lat_lon(c.lat, c.lon);
        EXPECT_EQ(f.lat, c.want_lat) << c.lat;
        EXPECT_EQ(f.lon, c.want_lon) << c.lon;
    }
    EXPECT_EQ(position_text(38.98083f, 76.48333f), "/3858.84N/07628.99W");
}

// Positions typed in decimal read back as typed: the single-precision
// degrees of 47.6 lie below it, and truncating their minutes gave 35.99.
TEST(FormatLatLon, DecimalPositionsReadBackExactly) {
    struct Case { float lat, lon; const char* want_lat; const char* want_lon; } cases[] = {
        {47.6f, 122.3f, "4736.00N", "12218.00W"},
        {-47.6f, -122.3f, "4736.00S", "12218.00E"},
        {51.47f, 0.1f, "5128.20N", "00006   W"},  // already whole: the short form stays
        {12.345f, 45.05f, "1220.70N", "04503.00W"},
        {35.7f, 139.7f, "3542.00N", "13942.00W"},
        {-33.9f, 151.2f, "3354.00S", "15112.00W"},
        {38.9f, 77.0f, "3854.00N", "07700.00W"},
        {0.0005f, 9.99f, "0000.03N", "00959.40W"},  // 0.03 minute; 59.4
    };
    for (const auto& c : cases) {
        LatLonFields f = format_lat_lon(c.lat, c.lon);
        EXPECT_EQ(f.lat, c.want_lat) << c.lat;
        EXPECT_EQ(f.lon, c.want_lon) << c.lon;
        // Reading the text back and writing it again changes nothing.
        float rl = 0, ro = 0;
        read_position("/" + f.lat + "/" + f.lon, rl, ro);
        LatLonFields again = format_lat_lon(rl, ro);
        EXPECT_EQ(again.lat, f.lat);
        EXPECT_EQ(again.lon, f.lon);
    }
    EXPECT_EQ(readout_lines(8, format_lat_lon(47.6f, 122.3f)).lat, " Lat  47 36.00N");
}

TEST(FormatLatLon, KeepsItsWidthsForAnyNumber) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (float v : {1e30f, -1e30f, inf, -inf, nan, 9999.999f, 0.99999994f, 1e-30f}) {
        LatLonFields f = format_lat_lon(v, v);
        EXPECT_EQ(f.lat.size(), 8u) << v;
        EXPECT_EQ(f.lon.size(), 9u) << v;
    }
}

TEST(FormatLatLon, ReadsBackAtOrBelowWithinAHundredthOfAMinute) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> lat_d(-89.99f, 89.99f), lon_d(-179.99f, 179.99f);
    for (int i = 0; i < 2000; ++i) {
        float lat = lat_d(rng), lon = lon_d(rng);
        std::string text = position_text(lat, lon);
        ASSERT_EQ(text.size(), 19u) << text;
        float rl = 99, ro = 99;
        read_position(text, rl, ro);
        // Truncation moves toward zero by less than 0.01 minute (plus the
        // float noise of a reading at these magnitudes).
        double slack = 2e-5;
        EXPECT_LE(std::fabs(rl), std::fabs(lat) + slack) << text;
        EXPECT_GT(std::fabs(rl), std::fabs(lat) - 0.01 / 60 - slack) << text;
        EXPECT_LE(std::fabs(ro), std::fabs(lon) + slack) << text;
        EXPECT_GT(std::fabs(ro), std::fabs(lon) - 0.01 / 60 - slack) << text;
        if (rl != 0) {
            EXPECT_EQ(rl < 0, lat < 0) << text;
        }
        if (ro != 0) {
            EXPECT_EQ(ro < 0, lon < 0) << text;
        }
    }
}

// ------------------------------------------------------------ reading

TEST(ReadPosition, FormsAndBadInput) {
    struct Case { const char* text; float lat, lon; } cases[] = {
        {"/3830   N/07715   W", 38.5f, 77.25f},     // blank-filled minutes
        {"/3830.00s/07715.00e", -38.5f, -77.25f},   // letters upper-cased
        {"/3830.00N/07715.00E", 38.5f, -77.25f},
        {"/3830.00S/07715.00W", -38.5f, 77.25f},
        {"/3A30.00N/07x15.00W", 3.5f, 7.25f},       // reading stops at the letter
        {"/3875.00N/07799.00W", float(38 + 75.0 / 60), float(77 + 99.0 / 60)},  // minutes past 60
        {"/9930.00N/19930.00W", 99.5f, 199.5f},     // degrees past range
        {"/  30.00N/   30.00W", 0.5f, 0.5f},
        {"/xxxxxxxN/xxxxxxxxW", 0.0f, 0.0f},
        {"/389E+99N/07715.00W", 0.0f, 77.25f},      // overflows single precision: 0
        {"/3830.00N/07715.00?", 38.5f, 77.25f},     // any other longitude letter is west
    };
    for (const auto& c : cases) {
        float lat = 123, lon = 123;
        read_position(c.text, lat, lon);
        EXPECT_FLOAT_EQ(lat, c.lat) << c.text;
        EXPECT_FLOAT_EQ(lon, c.lon) << c.text;
    }
}

TEST(ReadPosition, BadOrMissingLatitudeLetterLeavesLatitudeUnwritten) {
    for (const char* text : {"/3830.00X/07715.00W", "/3830.00 /07715.00W", "/3830.00", "", "/"}) {
        float lat = 12.5f, lon = 99;
        read_position(text, lat, lon);
        EXPECT_FLOAT_EQ(lat, 12.5f) << '"' << text << '"';
    }
    float lat = 12.5f, lon = 99;
    read_position("/3830.00", lat, lon);
    EXPECT_FLOAT_EQ(lon, 0.0f);  // nothing there reads as 0, west
}

// The range test shared by reception, manual entry and the backup files:
// blanks read as the map reads them, the limits themselves are places.
TEST(PossiblePosition, RangesLimitsBlanksAndCutTexts) {
    struct Case {
        std::string text;
        bool ok;
    } cases[] = {
        {"/3858.84N/07628.99W", true},  {"/5130   N/00006   W", true}, {"/3858.  N/07628.  W", true},
        {"/9000.00S/18000.00E", true},  {"/0000.00N/00000.00W", true}, {"/9000.01N/07628.99W", false},
        {"/9130.00N/00001.00E", false}, {"/5130.00N/18130.00W", false}, {"/5199.00N/00001.00E", false},
        {"/5130.00N/00060.00W", false}, {"/5130.00N/001", false},       {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(possible_position(c.text), c.ok) << c.text;
    EXPECT_FALSE(possible_record_position("N0CALL    011200 !******/5130.00N/00"));
    EXPECT_TRUE(possible_record_position("N0CALL    011200 !******/5130.00N/00006.00W-"));
}

TEST(ReadPosition, FromRecordColumns) {
    float lat = 0, lon = 0;
    read_record_position(record_with("/3858.84N/07628.99W"), lat, lon);
    EXPECT_NEAR(lat, 38 + 58.84 / 60, 1e-5);
    EXPECT_NEAR(lon, 76 + 28.99 / 60, 1e-5);
    lat = 7;
    read_record_position("N0CALL", lat, lon);  // a record cut before its position
    EXPECT_FLOAT_EQ(lat, 7.0f);
    EXPECT_FLOAT_EQ(lon, 0.0f);
}

// ------------------------------------------------------------ NMEA fields

TEST_F(CoordsTest, NextFieldMovesPastTheNextComma) {
    std::string s = "$GPGLL,3858.85,N,,W";
    struct Case { int cursor; int want; bool fails; } cases[] = {
        {1, 8, false}, {7, 8, false}, {8, 16, false}, {17, 18, false},
        {18, 19, false}, {19, 19, true}, {25, 25, true},
    };
    for (const auto& c : cases) {
        int cur = c.cursor;
        bool failed = false;
        next_field(app, s, cur, failed);
        EXPECT_EQ(cur, c.want) << c.cursor;
        EXPECT_EQ(failed, c.fails) << c.cursor;
    }
    EXPECT_EQ(plat.screen().row_text(1), std::string(80, ' '));  // nothing printed
}

TEST_F(CoordsTest, NextFieldOutsideItsRangeComplainsAndRestarts) {
    for (int start : {0, -5, 100, 500}) {
        int cur = start;
        bool failed = false;
        plat.screen().locate(5, 10);
        next_field(app, "$GPGLL,1,2", cur, failed);
        EXPECT_EQ(cur, 1) << start;
        EXPECT_TRUE(failed) << start;
        EXPECT_EQ(plat.screen().row_text(5).substr(9, 18), " Can't find comma ") << start;
    }
}

// The complaint is cut at column 80: it never runs on to the next row, and
// on row 25 never scrolls the screen (the map readout and the control
// panel would leave their rows).
TEST_F(CoordsTest, TheCommaComplaintNeverScrollsTheScreen) {
    const struct {
        int row, col;
        const char* shown;
    } cases[] = {
        {5, 10, " Can't find comma "},
        {25, 70, " Can't find"},
        {25, 80, " "},
        {24, 75, " Can't"},
    };
    for (const auto& c : cases) {
        plat.screen().clear(0);
        write_at(app, 1, 1, " Rng   8 Miles");
        plat.screen().locate(c.row, c.col);
        int cur = 100;
        bool failed = false;
        next_field(app, "$GPGLL,1,2", cur, failed);
        EXPECT_EQ(plat.screen().row_text(c.row).substr(size_t(c.col - 1), std::string_view(c.shown).size()), c.shown) << c.row << "," << c.col;
        EXPECT_EQ(rtrim(plat.screen().row_text(1)), " Rng   8 Miles") << c.row << "," << c.col;
        if (c.row < 25) {
            EXPECT_EQ(rtrim(plat.screen().row_text(c.row + 1)), "") << c.row << "," << c.col;
        }
    }
}

TEST_F(CoordsTest, NmeaPositionText) {
    struct Case { const char* sentence; const char* want; } cases[] = {
        // Fixed widths cut extra decimals (truncation).
        {"$GPGLL,3858.8512,N,07629.0034,W,123519,A", "/3858.85N/07629.00W"},
        {"$GPGLL,3351.1234,S,15112.5678,E,", "/3351.12S/15112.56E"},
        // Short fields are cut at their comma and blank-filled.
        {"$GPGLL,3858.8,N,07629,W", "/3858.8 N/07629   W"},
        {"$GPGLL,,,,", "/        /         "},
        // Ends after the longitude's comma: still 19 characters.
        {"$GPGLL,3858.85,N,07629.00,", "/3858.85N/07629.00 "},
        // A missing comma fails the whole text.
        {"$GPGLL,3858.8512,N,07629.0034", "/0000.00N/00000.00W"},
        {"$GPGLL", "/0000.00N/00000.00W"},
    };
    for (const auto& c : cases) {
        int cur = 7;
        bool failed = false;
        EXPECT_EQ(nmea_position_text(app, c.sentence, cur, failed), c.want) << c.sentence;
    }
}

TEST_F(CoordsTest, NmeaPositionTextKeepsAnEarlierFailure) {
    int cur = 7;
    bool failed = true;
    EXPECT_EQ(nmea_position_text(app, "$GPGLL,3858.85,N,07629.00,W", cur, failed), kNoPositionText);
}

TEST_F(CoordsTest, NmeaPositionTextOfEveryCutOfASentence) {
    const std::string full = "$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394,003.1,W*6A";
    for (size_t n = 0; n <= full.size(); ++n) {
        std::string cut = full.substr(0, n);
        int cur = 14;  // before the status field's comma
        bool failed = false;
        next_field(app, cut, cur, failed);
        std::string text = nmea_position_text(app, cut, cur, failed);
        ASSERT_EQ(text.size(), 19u) << cut;
        if (!failed) {
            EXPECT_EQ(text.substr(0, 10), "/4807.03N/") << cut;
        }
    }
}

// ------------------------------------------------------------ geometry

TEST(Geometry, LongitudeScale) {
    EXPECT_FLOAT_EQ(longitude_scale(0), 1.0f);
    EXPECT_NEAR(longitude_scale(60), std::cos(60 / 57.296), 1e-7);
    EXPECT_NEAR(longitude_scale(-60), longitude_scale(60), 1e-7);
}

TEST(Geometry, OffsetAlongCourse) {
    struct Case { float course, distance, scale; double dlat, dlon; } cases[] = {
        {0, 60, 1, 1, 0},       // north
        {90, 60, 1, 0, -1},     // east: longitude decreases
        {180, 30, 1, -0.5, 0},  // south
        {270, 60, 1, 0, 1},     // west
        {90, 30, 0.5f, 0, -1},  // the map's scale stretches east-west
        {45, 60, 1, std::sin(45 / 57.3), -std::cos(45 / 57.3)},
    };
    // 57.3 degrees to the radian puts due west a hair (0.00023 degree) off.
    for (const auto& c : cases) {
        LatLon p = offset_along_course(38.5f, 77.25f, c.course, c.distance, c.scale);
        EXPECT_NEAR(p.lat, 38.5 + c.dlat, 3e-4) << c.course;
        EXPECT_NEAR(p.lon, 77.25 + c.dlon, 3e-4) << c.course;
    }
}

// ------------------------------------------------------------ readout

TEST(Readout, Lines) {
    LatLonFields f = format_lat_lon(38.98083f, 76.48333f);
    ReadoutLines r = readout_lines(128, f);
    EXPECT_EQ(r.rng, " Rng 128 Miles  ");
    EXPECT_EQ(r.lat, " Lat  38 58.84N");
    EXPECT_EQ(r.lon, " Lon 076 28.99W");
    EXPECT_EQ(readout_lines(8192, f).rng, " Rng8192 Miles  ");
    EXPECT_EQ(readout_lines(0.5, f).rng, " Rng  .5 Miles  ");
    EXPECT_EQ(readout_lines(0.125, f).rng, " Rng.125 Miles  ");
    EXPECT_EQ(readout_lines(8, format_lat_lon(38.5f, 77.25f)).lat, " Lat  38 30   N");
}

// ------------------------------------------------------------ manual entry

TEST_F(CoordsTest, EnterPositionAcceptsNineteenCharacters) {
    plat.type_line("3830.00N");
    plat.type_line("07715.00W");
    EXPECT_TRUE(enter_position(app));
    EXPECT_EQ(app.coords.current_position_text, "/3830.00N/07715.00W");
    ASSERT_EQ(plat.answered_rows.size(), 2u);
    EXPECT_EQ(plat.answered_rows[0].substr(0, 30), " Latitude (DDmm.xxN)? 3830.00N");
    EXPECT_EQ(plat.answered_rows[1].substr(0, 33), " Longitude (DDDmm.xxW)? 07715.00W");
    EXPECT_EQ(plat.screen().pixel(0, 22 * app.geo.cell - 1), 11);  // the prompt box frame
}

TEST_F(CoordsTest, EnterPositionAsksAgainAfterAWrongLength) {
    plat.type_line("3830.0N");  // 18 characters in all
    plat.type_line("07715.00W");
    plat.type_line("3830.00s");  // taken as typed
    plat.type_line("07715.00e");
    EXPECT_TRUE(enter_position(app));
    EXPECT_EQ(app.coords.current_position_text, "/3830.00s/07715.00e");
    EXPECT_EQ(plat.screen().row_text(22).substr(0, 18), "Redo from start...");
    EXPECT_EQ(plat.answered_rows.size(), 4u);
}

TEST_F(CoordsTest, EnterPositionTwoEmptyAnswersCancel) {
    plat.type_line("");
    plat.type_line("");
    EXPECT_FALSE(enter_position(app));
    EXPECT_EQ(app.coords.current_position_text, "//");
    EXPECT_EQ(plat.screen().row_text(23), std::string(80, ' '));  // prompt box closed
    EXPECT_EQ(plat.screen().pixel(0, 22 * app.geo.cell - 1), app.screen.text_bg);
}

TEST_F(CoordsTest, EnterPositionOneEmptyAnswerIsAWrongLength) {
    plat.type_line("");
    plat.type_line("07715.00W");
    plat.type_line("");
    plat.type_line("");
    EXPECT_FALSE(enter_position(app));
    EXPECT_EQ(plat.screen().row_text(22).substr(0, 18), "Redo from start...");
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

// Great-circle distance in nautical miles and initial bearing clockwise
// from north; longitudes are west positive, so a smaller one lies east.
TEST(GreatCircle, DistanceAndBearingBetweenTwoPositions) {
    const struct {
        float lat1, lon1, lat2, lon2;
        double miles;
        int bearing;
    } cases[] = {
        {39, 76.5, 39.5, 76.5, 30, 0},                    // half a degree north
        {39, 76.5, 38.5, 76.5, 30, 180},
        {0, 10, 0, 9, 60, 90},                            // a degree east on the equator
        {0, 10, 0, 11, 60, 270},
        {60, 10, 60, 9, 30.0, 89},                        // the cosine shrinks it; the course turns
        {39, 76.5, 39.1, 76.371, 8.5, 45},                // north-east, nearly equal parts
        {39, 76.5, 39, 76.5, 0, 0},                       // the same place
        {51.5, 0.13, -33.87, -151.21, 9169, 61},          // London to Sydney
        {-33.87, -151.21, 51.5, 0.13, 9169, 320},         // and back
        {0, 0, 0, 90, 5400, 270},                         // a quarter of the earth along the equator
        {40, 74, 40, -106, 6000, 0},                      // over the pole
    };
    for (const auto& c : cases) {
        double tolerance = c.miles > 1000 ? c.miles * 0.005 : 0.05;
        EXPECT_NEAR(great_circle_distance(c.lat1, c.lon1, c.lat2, c.lon2), c.miles, tolerance)
            << c.lat2 << " " << c.lon2;
        EXPECT_NEAR(great_circle_bearing(c.lat1, c.lon1, c.lat2, c.lon2), c.bearing, 1) << c.lat2 << " " << c.lon2;
    }
}

}  // namespace
}  // namespace kova
