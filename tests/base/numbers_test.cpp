/*
 * Checks the conversions between text and numbers, the two roundings and the helpers that cut and
 * fill columns of text. The reader is held to fixed cases first, then bit for bit to strtod on
 * chosen and on random texts. The writer is checked against exact forms and then through the
 * reader, since what it writes must read back as the same single-precision value. Columns are
 * counted from 1 throughout.
 */
#include "base/numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace kova {
namespace {

// Blanks are skipped even between digits, so "1 2" is 12, and D marks an exponent as E does, so
// "4D2" is 400. Reading stops at the first character that cannot continue the number: "1.2.3"
// gives 1.2 and "1E" gives 1. A value too large for a double gives 0, not infinity.
TEST(TextToNumber, ReadsAsTheOneNumberReader) {
    struct Case { const char* text; double want; } cases[] = {
        {"", 0}, {"abc", 0}, {"-", 0}, {"12", 12}, {"  12  ", 12}, {"1 2", 12},
        {"-3.5", -3.5}, {"+7", 7}, {".5", 0.5}, {"1.2.3", 1.2}, {"12abc", 12},
        {"1E3", 1000}, {"2.5e-1", 0.25}, {"1E", 1}, {"1Ex", 1}, {"4D2", 400},
        {" - 4 2", -42}, {"0042", 42}, {"3,4", 3}, {"1e999", 0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(text_to_number(c.text), c.want) << '"' << c.text << '"';
}

// Read in place, a number is the very double strtod gives for its
// characters without the blanks: at the edges of 15 digits and of the
// powers of ten up to 22, and past them.
TEST(TextToNumber, SameBitsAsStrtodOfTheNumberItself) {
    // The second column is the same number in a form strtod takes whole: strtod would stop at an
    // inner blank or at the D, so "12.50D2" is set against "12.50e2".
    struct Case { const char* text; const char* plain; } cases[] = {
        {"0.1", "0.1"}, {"-0", "-0"}, {"38.98083", "38.98083"}, {"-076.48333", "-076.48333"},
        {"123456789012345", "123456789012345"}, {"1234567890123456", "1234567890123456"},
        {"9007199254740993", "9007199254740993"}, {".000000000000000000001", ".000000000000000000001"},
        {"1e22", "1e22"}, {"1e23", "1e23"}, {"1.5e-22", "1.5e-22"}, {"3e-23", "3e-23"},
        {"0.30000000000000004", "0.30000000000000004"}, {"1 2 . 3 4 E - 5", "12.34e-5"},
        {"0e5000", "0e5000"}, {"12.50D2", "12.50e2"}, {"4.9e-324", "4.9e-324"},
        {"1.7976931348623157e308", "1.7976931348623157e308"}, {"00000000000000000000.25", "0.25"},
    };
    for (const auto& c : cases) {
        double got = text_to_number(c.text), want = std::strtod(c.plain, nullptr);
        // The bytes are compared because == would take -0 and 0 as equal.
        EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0) << '"' << c.text << "\" " << got << " " << want;
    }
}

// Plain numbers are read without the general path: the value is the very
// double strtod gives, for any count of digits and decimals.
TEST(TextToNumber, PlainNumbersReadExactlyAsStrtod) {
    // The fixed seed gives the same 20000 texts in every run, so a failure can be repeated.
    std::mt19937 rng(11);
    for (int n = 0; n < 20000; ++n) {
        std::string t = rng() % 4 == 0 ? "-" : "";
        int digits = 1 + int(rng() % 20);
        // The range is -1 to digits. A point is put only before a digit, so the value equal to
        // digits also gives none: with 3 digits, 0 gives ".ddd", 2 gives "dd.d", and -1 and 3 give
        // "ddd".
        int point = int(rng() % (digits + 2)) - 1;  // -1: none
        for (int d = 0; d < digits; ++d) {
            if (d == point) t += '.';
            t += char('0' + rng() % 10);
        }
        // A third of the texts get blanks around them and a slash the reader must stop at. The
        // copy for strtod is cut at the slash; where there is none, find() returns npos and the
        // whole text is kept.
        if (rng() % 3 == 0) t = "  " + t + "  /x";
        std::string plain = t.substr(0, t.find('/'));
        double want = std::strtod(plain.c_str(), nullptr);
        ASSERT_EQ(text_to_number(t), want) << '"' << t << '"';
        // ASSERT_EQ does not tell -0 from 0, so a text such as "-00" needs the sign compared by
        // itself.
        ASSERT_EQ(std::signbit(text_to_number(t)), std::signbit(want)) << '"' << t << '"';
    }
}

// A blank stands where the minus sign would be, no zero is written before the point, and seven
// significant digits are kept. So 1234567.8 rounds to " 1234568", while 12345678, with eight
// digits before the point, becomes " 1.234568E+07". Small values change form between 1e-7 and
// 1e-8.
TEST(NumberToText, ShortestSinglePrecisionForm) {
    struct Case { double v; const char* want; } cases[] = {
        {0, " 0"}, {1, " 1"}, {-1, "-1"}, {0.5, " .5"}, {-0.5, "-.5"}, {12.5, " 12.5"},
        {300, " 300"}, {60, " 60"}, {38.98083, " 38.98083"}, {-76.48333, "-76.48333"},
        {1.0 / 3, " .3333333"}, {0.1, " .1"}, {100000, " 100000"}, {9999999, " 9999999"},
        {1234567.8, " 1234568"}, {0.001, " .001"}, {5.5, " 5.5"}, {-12.25, "-12.25"},
        {1e7, " 1E+07"}, {12345678, " 1.234568E+07"}, {1e-8, " 1E-08"}, {-2.5e-9, "-2.5E-09"},
        {1e-7, " .0000001"},
    };
    for (const auto& c : cases) EXPECT_EQ(number_to_text(c.v), c.want) << c.v;
}

TEST(NumberToText, ReadsBackThroughTextToNumber) {
    // Compared as float, because seven digits cannot carry a double such as 38.98083 back exactly.
    for (double v : {0.125, 38.98083, -77.25, 1234.567, 1e-5, 3e9, 65535.0}) {
        EXPECT_EQ(float(text_to_number(number_to_text(v))), float(v)) << v;
    }
    // The display form is the same text with one blank after it.
    EXPECT_EQ(number_display(-1), "-1 ");
    EXPECT_EQ(number_display(20), " 20 ");
}

// int_floor() goes down, not toward zero, so -0.4 gives -1. round_even() sends a half to the even
// neighbour: 2.5 to 2 but 3.5 to 4.
TEST(Rounding, IntFloorsAndRoundGoesToEven) {
    struct Case { double v, int_v, round_v; } cases[] = {
        {2.5, 2, 2}, {3.5, 3, 4}, {-2.5, -3, -2}, {-3.5, -4, -4}, {-0.4, -1, 0},
        {2.4, 2, 2}, {2.6, 2, 3}, {-7.2, -8, -7}, {0, 0, 0},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(int_floor(c.v), c.int_v) << c.v;
        EXPECT_EQ(round_even(c.v), c.round_v) << c.v;
    }
}

TEST(Columns, SlicesNeverReadOutside) {
    std::string rec = "ABCDEFGHIJ";
    EXPECT_EQ(columns(rec, 1, 3), "ABC");
    EXPECT_EQ(columns(rec, 9, 5), "IJ");
    EXPECT_EQ(columns(rec, 11, 2), "");
    // Column 0 lies before the text but still counts toward the length, so two columns from 0 give
    // only column 1.
    EXPECT_EQ(columns(rec, 0, 2), "A");
    EXPECT_EQ(columns_from(rec, 8), "HIJ");
    EXPECT_EQ(columns_from(rec, 20), "");
    put_columns(rec, 9, "xyz");
    EXPECT_EQ(rec, "ABCDEFGHxyz");
    std::string blank;
    put_columns(blank, 3, "Q");
    EXPECT_EQ(blank, "  Q");
    EXPECT_EQ(pad("AB", 4), "AB  ");
    EXPECT_EQ(pad("ABCDEF", 4), "ABCD");
    EXPECT_EQ(trim("  a b  "), "a b");
    EXPECT_EQ(upper("w3abc-9"), "W3ABC-9");
}

}  // namespace
}  // namespace kova
