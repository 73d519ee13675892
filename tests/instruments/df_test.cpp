#include "support/table_rows.h"
#include "map/instrument_show.h"
#include "instruments/df.h"
#include "ui/instrument_keys.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "app/ports.h"
#include "base/numbers.h"
#include "base/trap.h"
#include "instruments/instrument_state.h"
#include "link/transmit.h"
#include "stations/tables.h"
#include "support/app_setup.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

using test::FakePlatform;

std::string repeat(const std::string& s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i) out += s;
    return out;
}

std::string df_text(const std::string& samples, double period = 10) {
    auto r = df_bearing(df_sums(samples), period);
    return r ? r->text : "none";
}

TEST(DfSample, Ranges) {
    EXPECT_EQ(df_sample_value('@'), 0);
    EXPECT_EQ(df_sample_value('D'), 4);
    EXPECT_EQ(df_sample_value('O'), 15);
    EXPECT_EQ(df_sample_value('`'), 16);
    EXPECT_EQ(df_sample_value('d'), 12);
    EXPECT_EQ(df_sample_value('o'), 1);
    for (char c : std::string("?P_pq \r\n0AZaz\x7f"))
        if (c != 'A' && c != 'a') EXPECT_FALSE(df_sample_value(c).has_value()) << int(c);
    EXPECT_FALSE(df_sample_value(char(0xC4)).has_value());
    EXPECT_FALSE(df_sample_value('\0').has_value());
}

TEST(DfBearing, WorkedCases) {
    const struct {
        std::string samples;
        const char* text;
    } cases[] = {
        {repeat("D", 12), "090/108"},
        {repeat("A", 10) + repeat("B", 10), "033/207"},
        {repeat("H", 12), "179/108"},   // 179.99996 with the rounded constants
        {repeat("h", 12), "179/108"},   // the same direction counted anticlockwise
        {repeat("L", 12), "269/108"},
        {"@", "000/008"},
        {repeat("`", 12), "359/108"},  // north anticlockwise: a hair west of it
        {repeat("Dd", 6), "179/100"},  // east and west cancel: quality 0
        {repeat("D", 85), "090/808"},  // hits are held at 8
        {repeat("DH", 40), "134/804"},  // 134.9999: floored
        {"xyz 123 \r\n", "none"},
        {"", "none"},
    };
    for (const auto& c : cases) EXPECT_EQ(df_text(c.samples), c.text) << c.samples;
    // Hits count samples per refresh period.
    EXPECT_EQ(df_text(repeat("D", 12), 4), "090/308");
    EXPECT_EQ(df_text(repeat("D", 12), 0), "090/808");  // no period: never a division by 0
}

TEST(DfBearing, SamplesThatAllAgreeHaveQualityEight) {
    for (int k = 0; k <= 16; ++k)
        for (int n = 1; n <= 253; ++n) {
            std::string s(size_t(n), k < 16 ? char('@' + k) : '`');
            auto r = df_bearing(df_sums(s), 10);
            ASSERT_TRUE(r);
            ASSERT_EQ(r->quality, 8) << "k " << k << " n " << n;
            ASSERT_GE(r->bearing, 0);
            ASSERT_LE(r->bearing, 360);
        }
    // One sample in 253 off by a sixteenth is no longer 8.
    EXPECT_EQ(df_bearing(df_sums(repeat("D", 252) + "E"), 10)->quality, 7);
}

TEST(DfBearing, EastSumOfZeroAndBearingsNearNorth) {
    // An east sum of exactly 0: due north or due south by the north sum;
    // both 0: quality 0.
    EXPECT_EQ(df_bearing({2.0, 0.0, 2}, 10)->text, "000/008");
    EXPECT_EQ(df_bearing({-2.0, 0.0, 2}, 10)->text, "180/008");
    EXPECT_EQ(df_bearing({0.0, 0.0, 2}, 10)->text, "000/000");
    // Just east of north, the rounded constants give a hair below 0: 359,
    // never "0-1".
    auto r = df_bearing({2.0, 1e-7, 2}, 10);
    EXPECT_EQ(r->bearing, 359);
    EXPECT_EQ(r->text, "359/008");
    EXPECT_EQ(df_bearing({2.0, -1e-7, 2}, 10)->text, "360/008");
    EXPECT_FALSE(df_bearing({1.0, 1.0, 0}, 10));
}

TEST(BeamHeading, Answers) {
    const struct {
        const char* answer;
        const char* text;  // nullptr: not taken
    } cases[] = {
        {"45", "045"}, {"", "000"}, {"0", "000"}, {" 90 ", "090"}, {"360", "360"}, {"359.6", "360"},
        {"0.4", "000"}, {"7", "007"}, {"abc", nullptr}, {"-5", nullptr}, {"400", nullptr},
        {"9999", nullptr}, {"361", nullptr}, {"45deg", nullptr}, {"4 5", nullptr},
    };
    for (const auto& c : cases) {
        auto got = beam_heading_text(c.answer);
        if (c.text) {
            ASSERT_TRUE(got.has_value()) << c.answer;
            EXPECT_EQ(*got, c.text) << c.answer;
        } else {
            EXPECT_FALSE(got.has_value()) << c.answer;
        }
    }
}

struct DfTest : ::testing::Test {
    FakePlatform plat;
    App app{plat};
    DfTest() {
        choose_screen_mode(app);
        test::set_time_group(app, "011000");
        set_row(app.tables.posits, 0, pad("N0DF      011000 z011000/3900.00N/07700.00W-Home", 80));
        app.settings.refresh_period = 10;
    }
    std::string own_tail() { return rtrim(columns(app.tables.posits.record(0), 44, 37)); }
    test::FakeSerial* open_df() {
        app.settings.df_present = true;
        app.settings.inst_speed = "2400";
        open_instrument_channel(app);
        return plat.channels.back();
    }
};

TEST_F(DfTest, PollWritesTheFieldAndShowsIt) {
    test::FakeSerial* inst = open_df();
    inst->input = "DDDDDDDDDDDD";
    df_poll_step(app);
    EXPECT_EQ(own_tail(), "\\090/108/Doppler DF Bearing/Quality");
    EXPECT_EQ(app.tables.posits.record(0).size(), 80u);
    EXPECT_EQ(plat.at(1, 17, 34), " DF Bearing/Hits-Quality = 090/108");
    EXPECT_EQ(plat.screen().pixel(132, 5), 13);
    // Nothing that is a sample: nothing changes.
    inst->input = "xyz\r\n";
    df_poll_step(app);
    EXPECT_EQ(own_tail(), "\\090/108/Doppler DF Bearing/Quality");
    EXPECT_TRUE(inst->input.empty());
}

TEST_F(DfTest, AFloodIsCutTo253) {
    test::FakeSerial* inst = open_df();
    // 1000 waiting: 80 at a time go until fewer than 254 are left, so the
    // oldest 800 (the 760 north and 40 east) go and 200 east are read.
    inst->input = std::string(760, '@') + std::string(240, 'D');
    df_poll_step(app);
    EXPECT_TRUE(inst->input.empty());
    EXPECT_EQ(own_tail(), "\\090/808/Doppler DF Bearing/Quality");
    // 253 are all read; one more and 80 go.
    inst->input = std::string(53, 'H') + std::string(200, 'D');
    df_poll_step(app);
    EXPECT_EQ(columns(app.tables.posits.record(0), 45, 7), "104/805");
    inst->input = std::string(54, 'H') + std::string(200, 'D');
    df_poll_step(app);
    EXPECT_EQ(columns(app.tables.posits.record(0), 45, 7), "090/808");
}

TEST_F(DfTest, BeamHeadingWithQualityAndPermanence) {
    plat.type_line("45");
    plat.press("3");
    plat.press("T");
    plat.clk.set(10, 20, 0);
    app.xmit.posit_interval = 300;
    app.xmit.next_posit = 99999;
    enter_beam_heading(app);
    EXPECT_EQ(columns(app.tables.posits.record(0), 44, 36), "\\045/903/DF Bearing & Quality       ");
    EXPECT_NEAR(app.instruments.beam_time, 10 * 3600 + 20 * 60, 1);
    // The own report is due now, its interval starting again at 5.
    EXPECT_NEAR(app.xmit.next_posit, plat.clk.seconds(), 1);
    EXPECT_EQ(app.xmit.posit_interval, 5);
    ASSERT_GE(plat.answered_rows.size(), 1u);
    EXPECT_EQ(plat.answered_rows[0].substr(1, 14), "Beam Heading? ");

    // Quality by Enter is 8; P keeps it and disarms the earlier heading.
    plat.type_line("90");
    plat.press("\r");
    plat.press("p");
    enter_beam_heading(app);
    EXPECT_EQ(columns(app.tables.posits.record(0), 44, 8), "\\090/908");
    EXPECT_EQ(app.instruments.beam_time, 0);

    // Quality keys outside 1-8 store 000.
    for (const char* q : {"9", "0", "X"}) {
        plat.type_line("90");
        plat.press(q);
        plat.press("P");
        enter_beam_heading(app);
        EXPECT_EQ(columns(app.tables.posits.record(0), 44, 8), "\\090/000") << q;
    }
}

TEST_F(DfTest, TheThreeHoursCountFromTheAnswerToPermanentOrTemporary) {
    const struct {
        const char* key;  // the answer, nothing for the 15-second time-out
        double after;     // seconds after the question opened
        double armed;     // beam_time less 10:20:00
    } cases[] = {
        {"T", 0, 0},
        {"T", 12, 12},
        {"\r", 10, 10},  // Enter: temporary
        {nullptr, 0, 15},
    };
    for (const auto& c : cases) {
        plat.clk.set(10, 20, 0);
        plat.type_line("45");
        plat.press("3");
        if (c.key) plat.press(c.key, c.after);
        enter_beam_heading(app);
        EXPECT_NEAR(app.instruments.beam_time, 10 * 3600 + 20 * 60 + c.armed, 0.5) << c.after;
        plat.keys.clear();
    }
}

TEST_F(DfTest, BadOrEmptyHeadingStoresNothing) {
    std::string before = app.tables.posits.record(0);
    for (const char* a : {"", "0", "abc", "-5", "400", "9999"}) {
        plat.type_line(a);
        app.xmit.next_posit = 99999;
        enter_beam_heading(app);
        EXPECT_EQ(app.tables.posits.record(0), before) << a;
        EXPECT_EQ(app.xmit.next_posit, 99999) << a;
        EXPECT_TRUE(plat.keys.empty()) << a;  // no more questions were asked
    }
}

TEST_F(DfTest, AHeadingEndsWeatherReporting) {
    app.settings.wx_present = true;
    plat.type_line("");
    plat.press("\r");
    enter_beam_heading(app);
    EXPECT_FALSE(app.settings.wx_present);
    EXPECT_EQ(plat.beeps, 2);
    EXPECT_TRUE(app.screen.panel_refresh);
}

TEST_F(DfTest, CancelOnlyAfterThreeHours) {
    const std::string heading = pad("N0DF      011000 z011000/3900.00N/07700.00W\\045/903/DF Bearing & Quality", 80);
    const struct {
        double set, now;
        bool cancelled;
    } cases[] = {
        {10 * 3600 + 1200, 13 * 3600, false},      // 10:20, roll-over to 13:00
        {10 * 3600 + 1200, 14 * 3600, true},       // ... to 14:00
        {10 * 3600, 13 * 3600, false},             // exactly 10800 s: not more
        {23 * 3600 + 1800, 0, false},              // 23:30, midnight: half an hour
        {23 * 3600 + 1800, 3 * 3600, true},        // 03:00 the next day
        {22 * 3600 + 1800, 1 * 3600, false},
    };
    for (const auto& c : cases) {
        set_row(app.tables.posits, 0, heading);
        app.instruments.beam_time = c.set;
        plat.clk.now = c.now;
        cancel_old_heading(app);
        if (c.cancelled) {
            EXPECT_EQ(rtrim(columns(app.tables.posits.record(0), 44, 37)), "\\Beam heading canceled after 3 hours") << c.set;
            EXPECT_EQ(app.instruments.beam_time, 0);
        } else {
            EXPECT_EQ(app.tables.posits.record(0), heading) << c.set << " " << c.now;
            EXPECT_EQ(app.instruments.beam_time, c.set);
        }
    }
    // Not armed: nothing.
    set_row(app.tables.posits, 0, heading);
    app.instruments.beam_time = 0;
    plat.clk.now = 20 * 3600;
    cancel_old_heading(app);
    EXPECT_EQ(app.tables.posits.record(0), heading);
    // A record rewritten since keeps its text; the arm goes.
    std::string fix = pad("N0DF      011000 z011000/3900.00N/07700.00W>123/045/GPS fix", 80);
    set_row(app.tables.posits, 0, fix);
    app.instruments.beam_time = 10 * 3600;
    plat.clk.now = 14 * 3600;
    cancel_old_heading(app);
    EXPECT_EQ(app.tables.posits.record(0), fix);
    EXPECT_EQ(app.instruments.beam_time, 0);
}

}  // namespace
}  // namespace kova
