#include "sim/todays_encoders.h"

#include <gtest/gtest.h>

namespace kova::sim {
namespace {

double deg(int d, double m) { return d + m / 60.0; }

// The demo's own encoders write the outside vectors (tests/link/vectors)
// byte for byte from the positions they were made of.
TEST(DemoEncoders, MicEWritesTheVectors) {
    struct Case {
        double lat, lon;
        int speed, course, message;
        char symbol;
        std::string dest, report;
    } cases[] = {
        {deg(38, 58.84), -deg(76, 28.99), 25, 145, 0, '>', "SXUX8T", "`h8\x7fnOI>/"},
        {deg(40, 12.34), -deg(105, 30.12), 54, 270, 1, 'k', "TP1RST", "`q:(!Fbk/"},
        {-deg(33, 52.13), deg(151, 12.56), 0, 45, 0, '[', "SSU2Q3", "`O(Tl I[/"},
        {deg(51, 30.42), -deg(0, 7.65), 12, 88, 2, '>', "U1SPTR", "`v_]m0t>/"},
    };
    for (const auto& c : cases) {
        MicEFrame f = encode_mic_e(c.lat, c.lon, c.speed, c.course, c.symbol, '/', c.message, -20000, "");
        EXPECT_EQ(f.destination, c.dest);
        EXPECT_EQ(f.report, c.report);
    }
    // Altitude: 3 base-91 characters of metres + 10000, then "}".
    MicEFrame f = encode_mic_e(deg(38, 58.84), -deg(76, 28.99), 25, 145, 7, '>', '/', 61, "hi");
    EXPECT_EQ(f.destination, "385X8T");  // Emergency: all three message bits 0
    EXPECT_EQ(f.report.substr(9), "\"4T}hi");
}

TEST(DemoEncoders, CompressedWritesTheVectors) {
    EXPECT_EQ(encode_compressed(deg(38, 58.84), -deg(76, 28.99), '/', '>'), "/:hqv;/qd>  !");
    EXPECT_EQ(encode_compressed(-deg(33, 52.13), deg(151, 12.56), 'S', '-'), "S_Xxvtak--  !");
    EXPECT_EQ(encode_compressed(deg(40, 12.34), -deg(105, 30.12), '/', '>'), "/:0R(3lJ>>  !");
    // Course 88 and speed 36 knots: "7P" (course / 4, then the power of 1.08).
    EXPECT_EQ(encode_compressed(49.5, -72.75, '/', '>', 88, 36).substr(10, 2), "7P");
}

}  // namespace
}  // namespace kova::sim
