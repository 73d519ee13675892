/*
 * Checks the weather path from three sources: the instrument's hexadecimal lines, answers typed by
 * the operator and reports received from other stations. The first two are turned into a fixed
 * text such as _225/010/T061/R050 and written into row 0, the own station, from column 44 on;
 * received reports use tagged fields such as g008t041. Both forms are read back by
 * read_weather_fields, and the panel in row 1 of the screen is compared with what the record
 * holds. The fixture opens a fake serial channel, whose input the poll cases fill before each call
 * of weather_poll_step.
 */
#include "support/table_rows.h"
#include "map/instrument_show.h"
#include "instruments/weather.h"
#include "ui/instrument_keys.h"

#include <gtest/gtest.h>

#include "app/ports.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "link/receive.h"
#include "instruments/instrument_state.h"
#include "stations/tables.h"
#include "support/app_setup.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

using test::FakePlatform;

// Only 0-9 and upper-case A-F have a value. Everything else counts as 0, so a garbled character
// changes a reading but cannot make the decoding fail.
TEST(HexDigit, Values) {
    const struct {
        char c;
        int v;
    } cases[] = {{'0', 0}, {'9', 9}, {'A', 10}, {'F', 15}, {'a', 0}, {'f', 0}, {'G', 0},
                 {' ', 0}, {'/', 0}, {':', 0}, {'@', 0}, {'\0', 0}, {char(0xC1), 0}};
    // The cast by way of unsigned char prints 0xC1 as 193 where plain char is signed.
    for (const auto& c : cases) EXPECT_EQ(hex_digit_value(c.c), c.v) << int((unsigned char)c.c);
}

// In a 15-character line, position 3 is the direction, 4-5 the speed, 6-7 the temperature and
// 12-15 the rain. Direction is the digit times 22.5, cut: A is 225, F is 337.5 and so 337.
// Temperature is the value less 56: 0x75 is 117, giving 061. Rain is the value divided by 10:
// 0x01F4 is 500, giving 050, while 0x007D is 12.5 and rounds to the even 012. 0x270F gives 1000
// after rounding and is held at 999 to stay within three places.
TEST(WeatherLine, Conversions) {
    const struct {
        const char* line;
        // Whether a rain gauge is present; without one the rain places read None, whatever the
        // line says.
        bool rain;
        const char* field;
    } cases[] = {
        // direction "A", speed 0x0A, temperature 0x75, rain 0x01F4
        {"00A0A75000001F4", true, "_225/010/T061/R050/WXstn(auto)"},
        {"00A0A75000001F4", false, "_225/010/T061/None/WXstn(auto)"},
        // north is 360, never 000; the last sixteenth is 337
        {"0000A75000001F4", true, "_360/010/T061/R050/WXstn(auto)"},
        {"00F0A75000001F4", true, "_337/010/T061/R050/WXstn(auto)"},
        {"0010A75000001F4", true, "_022/010/T061/R050/WXstn(auto)"},
        // temperatures: 0x33 is -5, 0x00 the coldest, 0xFF the warmest, 0x38 zero
        {"00A0A33000001F4", true, "_225/010/T-05/R050/WXstn(auto)"},
        {"00A0A00000001F4", true, "_225/010/T-56/R050/WXstn(auto)"},
        {"00A0AFF000001F4", true, "_225/010/T199/R050/WXstn(auto)"},
        {"00A0A38000001F4", true, "_225/010/T000/R050/WXstn(auto)"},
        {"00AFF75000001F4", true, "_225/255/T061/R050/WXstn(auto)"},
        // rain rounded before the cut (halves to even), held at 999
        {"00A0A750000007B", true, "_225/010/T061/R012/WXstn(auto)"},
        {"00A0A750000007D", true, "_225/010/T061/R012/WXstn(auto)"},
        {"00A0A7500000087", true, "_225/010/T061/R014/WXstn(auto)"},
        {"00A0A75000003E7", true, "_225/010/T061/R100/WXstn(auto)"},
        {"00A0A750000FFFF", true, "_225/010/T061/R999/WXstn(auto)"},
        {"00A0A750000270F", true, "_225/010/T061/R999/WXstn(auto)"},
        // the unused positions do not matter
        {"FFA0A75FFFF01F4", true, "_225/010/T061/R050/WXstn(auto)"},
        // lower case and other characters count as 0
        {"00a0a75000001f4", true, "_360/000/T061/R026/WXstn(auto)"},
        {"00Z0A7500000GF4", true, "_360/010/T061/R024/WXstn(auto)"},
    };
    for (const auto& c : cases) EXPECT_EQ(weather_field_of_line(c.line, c.rain), c.field) << c.line;
    // Never reads past a short text.
    EXPECT_EQ(weather_field_of_line("00A", true), "_225/000/T-56/R000/WXstn(auto)");
    // Missing digits count as 0, which reads as north, no wind and the coldest temperature, 0 less
    // 56.
    EXPECT_EQ(weather_field_of_line("", false), "_360/000/T-56/None/WXstn(auto)");
}

TEST(ManualWeather, Answers) {
    using W = WxValue;
    // An empty or blank answer is 0. Halves round to even, 12.5 to 012 and 13.5 to 014. Direction
    // stops at 360 and the other values at 999; anything above is refused. Temperature alone may
    // be negative, and below -99 it is held there instead of refused, because a sign and two
    // digits fill the three places. Exponents, inner blanks and trailing letters are refused.
    const struct {
        const char* answer;
        W what;
        const char* text;  // nullptr: not taken
    } cases[] = {
        {"90", W::Direction, "090"},   {"5", W::Speed, "005"},       {"72", W::Temperature, "072"},
        {"0", W::Rain, "000"},         {"", W::Direction, "000"},    {"  ", W::Rain, "000"},
        {"360", W::Direction, "360"},  {" 45 ", W::Direction, "045"}, {"12.4", W::Speed, "012"},
        {"12.5", W::Speed, "012"},     {"13.5", W::Speed, "014"},    {"+7", W::Rain, "007"},
        {"-5", W::Temperature, "-05"}, {"-99", W::Temperature, "-99"}, {"-100", W::Temperature, "-99"},
        {"-4000", W::Temperature, "-99"}, {"999", W::Temperature, "999"}, {"0.4", W::Temperature, "000"},
        {"abc", W::Direction, nullptr}, {"-5", W::Direction, nullptr}, {"400", W::Direction, nullptr},
        {"9999", W::Speed, nullptr},   {"-1", W::Rain, nullptr},     {"1000", W::Temperature, nullptr},
        {"12abc", W::Speed, nullptr},  {"1.2.3", W::Rain, nullptr},  {"-", W::Temperature, nullptr},
        {".", W::Speed, nullptr},      {"1e3", W::Rain, nullptr},    {"9 9", W::Speed, nullptr},
    };
    for (const auto& c : cases) {
        auto got = manual_weather_text(c.answer, c.what);
        if (c.text) {
            ASSERT_TRUE(got.has_value()) << c.answer;
            EXPECT_EQ(*got, c.text) << c.answer;
        } else {
            // The message is built only when the check fails, that is when got holds a value, so
            // reading it there is allowed.
            EXPECT_FALSE(got.has_value()) << c.answer << " gave " << *got;
        }
    }
}

struct WeatherTest : ::testing::Test {
    FakePlatform plat;
    App app{plat};
    test::FakeSerial* inst = nullptr;
    // The settings are made before the channel is opened, and the pointer is taken straight after,
    // while the newest channel is still the last in the list.
    WeatherTest() {
        choose_screen_mode(app);
        test::set_time_group(app, "011000");
        set_row(app.tables.posits, 0, pad("N0WX      011000 z011000/3900.00N/07700.00W-Home", 80));
        app.settings.wx_present = true;
        app.settings.rain_present = true;
        app.settings.inst_speed = "2400";
        open_instrument_channel(app);
        inst = plat.channels.back();
    }
    // Columns 44 to 80, from the symbol to the end of the 80-character row.
    std::string own_tail() { return rtrim(columns(app.tables.posits.record(0), 44, 37)); }
};

TEST_F(WeatherTest, PollUsesTheLastLineReadAndLeavesTheRest) {
    // Three lines of 17 characters make 51. Reading up to the first carriage return leaves 35, the
    // next leaves 18, and at 19 or fewer the poll stops. So the second line, direction F, is the
    // one stored, and the third waits behind the line feed that was left over.
    inst->input = "00A0A75000001F4\r\n00F0A33000001F4\r\n00A0A75000001F4\r\n";
    weather_poll_step(app);
    // Lines go while more than 19 characters wait: two of three.
    EXPECT_EQ(own_tail(), "_337/010/T-05/R050/WXstn(auto)");
    EXPECT_EQ(inst->input, "\n00A0A75000001F4\r\n");
    // The literal is split after \xF8 because the F that follows is itself a hexadecimal digit and
    // would be taken into the escape.
    EXPECT_EQ(plat.at(1, 17, 34), " N0WX     337:010 MPH -05\xF8" "F 050 in");
    // The record keeps its 80 characters and its head.
    EXPECT_EQ(app.tables.posits.record(0).size(), 80u);
    // Only the part from the symbol on may be rewritten; call, time and position stay as they
    // were.
    EXPECT_EQ(columns(app.tables.posits.record(0), 1, 43), "N0WX      011000 z011000/3900.00N/07700.00W");
}

TEST_F(WeatherTest, LinesEndedByCarriageReturnAloneOrWithLineFeed) {
    // With bare carriage returns each line is 16 characters: 48 waiting, then 32, then 16. Again
    // the second line is the last one read.
    inst->input = "00A0A75000001F4\r00F0A75000001F4\r00A0A75000001F4\r";
    weather_poll_step(app);
    EXPECT_EQ(own_tail(), "_337/010/T061/R050/WXstn(auto)");
    // Leading line feeds are skipped but still count as waiting. Of 36 characters the first read
    // takes 18, leaving 18, so this time the first line is stored.
    inst->input = "\n\n00A0A75000001F4\r\n00F0A33000001F4\r\n";
    weather_poll_step(app);
    EXPECT_EQ(own_tail(), "_225/010/T061/R050/WXstn(auto)");
}

// A single full line of 17 characters stays below the limit of 20. It is left in the port for a
// later poll, and the panel shows the waiting text.
TEST_F(WeatherTest, FewerThanTwentyWaitingChangesNothing) {
    std::string before = app.tables.posits.record(0);
    inst->input = "00A0A75000001F4\r\n";
    weather_poll_step(app);
    EXPECT_EQ(app.tables.posits.record(0), before);
    EXPECT_EQ(inst->input, "00A0A75000001F4\r\n");
    EXPECT_EQ(plat.at(1, 17, 34), kWxGetting);
}

// Only a line of exactly 15 characters is decoded, so even one trailing blank keeps it out of the
// record.
TEST_F(WeatherTest, OtherLengthsAreShownRawAndNotStored) {
    std::string before = app.tables.posits.record(0);
    const char* lines[] = {"00A0A75000001F", "00A0A75000001F40", "00A0A75000001F4 ", "hello world, this is not a weather line at all"};
    for (const char* l : lines) {
        // Sent twice because one short line alone would not reach the 20 characters that start a
        // read.
        inst->input = std::string(l) + "\r\n" + l + "\r\n";
        weather_poll_step(app);
        EXPECT_EQ(app.tables.posits.record(0), before) << l;
        // The raw text is filled or cut to the panel's 34 columns, so the long line must not run
        // on.
        EXPECT_EQ(plat.at(1, 17, 34), pad(l, 34)) << l;
        EXPECT_EQ(plat.screen().pixel(132, 5), 13) << l;
        inst->input.clear();
    }
    // The rows below are left alone.
    EXPECT_EQ(plat.row(2).substr(16, 20), std::string(20, ' '));
}

TEST_F(WeatherTest, ALineWithoutItsEndIsWaitedForThenTakenAsItStands) {
    // Noise with no line end: read after a second, shown, not stored.
    std::string before = app.tables.posits.record(0);
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // With more than 19 characters waiting, the poll does start to read.
    inst->input = std::string("\x01\xff\x00noise\x1b[2Jmore noise here", 26);
    double start = plat.clk.seconds();
    weather_poll_step(app);
    EXPECT_EQ(app.tables.posits.record(0), before);
    EXPECT_TRUE(inst->input.empty());
    // The waiting time passes on the fake clock, so the test itself does not sleep.
    EXPECT_NEAR(plat.clk.seconds() - start, kWxLineWait, 0.05);
    // A flood without line ends is cut into runs of kWxMaxLine.
    inst->input = std::string(1000, 'A');
    weather_poll_step(app);
    EXPECT_EQ(app.tables.posits.record(0), before);
    // The poll keeps cutting until the usual limit of 19 or fewer is reached. None of the runs may
    // pass for a report.
    EXPECT_LE(inst->input.size(), 19u);
}

// Another station's weather is drawn in colour 9, where the own instrument's panel in the poll
// cases has 13. A record with None for rain leaves the rain places and their unit blank.
TEST_F(WeatherTest, ShowWeatherOfAStation) {
    set_row(app.tables.posits, 3, pad("W3WX      011000 @011000/3901.00N/07701.00W_270/008/T045/R012/WXstn(auto)", 80));
    show_weather(app, 3);
    EXPECT_EQ(plat.at(1, 17, 34), " W3WX     270:008 MPH 045\xF8" "F 012 in");
    EXPECT_EQ(plat.screen().pixel(132, 5), 9);
    EXPECT_EQ(plat.screen().pixel(402, 5), 9);
    set_row(app.tables.posits, 4, pad("W4WX      011000 @011000/3901.00N/07701.00W_090/000/T-12/None/WXstn(auto)", 80));
    show_weather(app, 4);
    EXPECT_EQ(plat.at(1, 17, 36), " W4WX     090:000 MPH -12\xF8" "F " + std::string(8, ' '));
    // A record without weather, an empty one, slots outside the list: no
    // reading outside them.
    set_row(app.tables.posits, 5, "SHORT");
    show_weather(app, 5);
    EXPECT_EQ(plat.at(1, 17, 10), " SHORT    ");
    // Just below and just above the list. There is nothing to compare; the calls only have to
    // return.
    show_weather(app, -1);
    show_weather(app, kDefaultSize.posits_last() + 1);
}

// Today's tagged fields in any order, beside the program's own fixed ones.
TEST(WeatherFields, TaggedAndOwnForms) {
    // Lower-case tags are the received form. The pair in front, 220/004, is direction and speed.
    WeatherReading w = read_weather_fields("220/004g008t041r000p000P000h85b10132");
    EXPECT_EQ(w.direction, 220);
    EXPECT_EQ(w.gust, 8);
    EXPECT_EQ(w.temperature, 41);
    EXPECT_EQ(w.rain_hour, 0);
    EXPECT_EQ(w.humidity, 85);
    EXPECT_EQ(w.pressure, 10132);
    // Dots or blanks in place of digits mean no value, which differs from 0. h00 stands for 100
    // percent, as two digits cannot hold it. The t050 in the comment must not replace the -12 read
    // before it.
    w = read_weather_fields("c...s   t-12h00g010 comment t050");
    EXPECT_EQ(w.direction, std::nullopt);
    EXPECT_EQ(w.speed, std::nullopt);
    EXPECT_EQ(w.temperature, -12);
    EXPECT_EQ(w.humidity, 100);
    EXPECT_EQ(w.gust, 10);  // reading stops at the comment
    // The program's own form has upper-case T and R. Its rain is kept as text in own_rain, apart
    // from the tagged rain_hour.
    w = read_weather_fields("225/010/T061/R050/WXstn(auto)");
    EXPECT_EQ(w.temperature, 61);
    EXPECT_EQ(w.own_rain, "050");
    w = read_weather_fields("090/000/T-12/None/WXstn(auto)");
    EXPECT_EQ(w.temperature, -12);
    EXPECT_TRUE(w.no_gauge);
    // The manual form has no slash between rain and station text, so the rain must end after its
    // three digits.
    w = read_weather_fields("090/005/T072/R000WXstn(manual)");
    EXPECT_EQ(w.own_rain, "000");
    // A broken value ends the fields there.
    w = read_weather_fields("090/005t0x1h50");
    EXPECT_EQ(w.speed, 5);
    EXPECT_EQ(w.temperature, std::nullopt);
    EXPECT_EQ(w.humidity, std::nullopt);
    EXPECT_EQ(read_weather_fields("Mobile").length, 0u);

    // The eight digits of date and time are dropped, and c220s004 becomes the pair 220/004 that a
    // record with a position carries; the rest is copied unchanged. Seven digits, or no weather
    // after the eight, give no result.
    EXPECT_EQ(positionless_weather_field("_10090556c220s004g005t077r000p000P000h50b09900wRSW"),
              "_220/004g005t077r000p000P000h50b09900wRSW");
    EXPECT_EQ(positionless_weather_field("_1009055c220s004g005t077"), std::nullopt);
    EXPECT_EQ(positionless_weather_field("_10090556 hello there"), std::nullopt);
}

// Tagged rain is in hundredths of an inch: r000 shows as .00 and r123 as 1.2. Unknown direction
// and speed leave three blanks each, so the columns after them do not move.
TEST_F(WeatherTest, ShowWeatherReadsTodaysTaggedFields) {
    set_row(app.tables.posits, 3, pad("G0WX      011000 z010145/5128.70N/00000.90W_220/004g008t041r000p000P000h85b10132", 80));
    show_weather(app, 3);
    EXPECT_EQ(plat.at(1, 17, 34), " G0WX     220:004 MPH 041\xF8" "F .00 in");
    set_row(app.tables.posits, 4, pad("G1WX      011000 !******/5128.70N/00000.90W_.../...t-05r123", 80));
    show_weather(app, 4);
    EXPECT_EQ(plat.at(1, 17, 34), " G1WX        :    MPH -05\xF8" "F 1.2 in");
}

TEST_F(WeatherTest, RefreshOnlyForTheStationFollowedOnTheMap) {
    set_row(app.tables.posits, 3, pad("W3WX      011000 @011000/3901.00N/07701.00W_270/008/T045/R012/WXstn(auto)", 80));
    test::show_screen(app, DisplayMode::Map);
    // weather_step holds the row of the station being followed. The panel is redrawn only if it
    // equals the row given and the map is on screen; each of the first two calls breaks one of
    // these conditions.
    app.instruments.weather_step = 2;
    refresh_weather_display(app, 3);
    EXPECT_NE(plat.at(1, 18, 4), "W3WX");
    app.instruments.weather_step = 3;
    test::show_screen(app, DisplayMode::Latest);
    refresh_weather_display(app, 3);
    EXPECT_NE(plat.at(1, 18, 4), "W3WX");
    test::show_screen(app, DisplayMode::Map);
    refresh_weather_display(app, 3);
    EXPECT_EQ(plat.at(1, 18, 4), "W3WX");
}

TEST_F(WeatherTest, ADecodedReportRedrawsTheFollowedDisplayOtherStoresDoNot) {
    set_row(app.tables.posits, 3, pad("W3WX      011000 @011000/3901.00N/07701.00W_270/008/T045/R012/WXstn(auto)", 80));
    test::show_screen(app, DisplayMode::Map);
    app.instruments.weather_step = 3;
    // A decoder's store: the display follows the station's new weather.
    process_monitor_line(app, "W3WX>APRS:_10090556c220s004g005t077r000p000P000h50b09900wRSW");
    EXPECT_EQ(plat.at(1, 17, 21), " W3WX     220:004 MPH");
    // Stored another way (an entry, the GPS), the display is left alone.
    write_at(app, 1, 17, std::string(34, ' '));
    // The panel is blanked first, so a redraw would show even though the same record is stored
    // again.
    store_position(app, 3, app.tables.posits.record(3));
    EXPECT_EQ(plat.at(1, 17, 21), std::string(21, ' '));
}

// The queued answers are taken in the order of the questions: direction, speed, temperature, rain.
TEST_F(WeatherTest, EnterWeatherKeepsWhatIsNotTaken) {
    plat.type_line("90");
    plat.type_line("5");
    plat.type_line("72");
    plat.type_line("0");
    enter_weather(app);
    EXPECT_EQ(own_tail(), "_090/005/T072/R000WXstn(manual)");
    EXPECT_EQ(app.tables.current_posits, 0);
    EXPECT_EQ(plat.answered_rows.size(), 4u);
    EXPECT_EQ(plat.answered_rows[0].substr(1, 22), "Enter Wind direction? ");
    EXPECT_EQ(plat.answered_rows[3].substr(1, 33), "Enter Rainfall in the last hour? ");

    // Three of these answers are refused and keep their earlier values. -150 is accepted and held
    // at -99, so temperature does not belong in the message about what was not taken.
    plat.type_line("abc");
    plat.type_line("-3");
    plat.type_line("-150");
    plat.type_line("9999");
    enter_weather(app);
    EXPECT_EQ(own_tail(), "_090/005/T-99/R000WXstn(manual)");
    EXPECT_EQ(plat.row(25).substr(0, 49), " Not taken, kept as before: dir abc, speed -3, ra");

    // Before any weather, what is not taken is 000.
    set_row(app.tables.posits, 0, pad("N0WX      011000 z011000/3900.00N/07700.00W>123/045/Car", 80));
    plat.type_line("x");
    plat.type_line("x");
    plat.type_line("x");
    plat.type_line("x");
    enter_weather(app);
    EXPECT_EQ(own_tail(), "_000/000/T000/R000WXstn(manual)");
}

}  // namespace
}  // namespace kova
