#include "support/table_rows.h"
#include "app/scheduler.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "base/numbers.h"
#include "app/ports.h"
#include "base/trap.h"
#include "stations/tables.h"
#include "base/dtg.h"
#include "base/screen_areas.h"

namespace kova {
namespace {

using test::FakePlatform;

// The platform is declared before the App because the App is built on it, and members are
// constructed in order of declaration.
struct SchedulerTest : ::testing::Test {
    FakePlatform plat;
    App app{plat};
    SchedulerTest() { choose_screen_mode(app); }
    test::FakeSerial* open_tnc() {
        app.settings.tnc_present = true;
        open_tnc_channel(app);
        return plat.channels.back();
    }
    // Passes with the clock stepping like the PC clock until it has moved by span.
    int passes_for(double span, double step = 0.055) {
        // The steps alone are counted; time the program spends waiting inside a pass comes on top.
        // A span of 0.5 gives ten passes at the default step and exactly one at a step of 0.5.
        int n = 0;
        for (double t = 0; t < span; t += step, ++n) {
            main_loop_pass(app);
            plat.clk.advance(step);
        }
        return n;
    }
};

TEST(Countdown, Forms) {
    // The text after the label is at most two characters. Seconds are shown up to 98; from 99 on
    // whole minutes, rounded down, so 119 is still 1m; from 600 on it is >9. A negative value
    // loses its sign and is cut to two digits, -123 giving 12.
    const struct {
        double v;
        const char* shown;
    } cases[] = {
        {0, "0"},    {5, "5"},    {42, "42"},  {98, "98"},   {-7, "7"},   {-123, "12"},
        {99, "1m"},  {119, "1m"}, {120, "2m"}, {150, "2m"},  {599, "9m"}, {600, ">9"},
        {5000, ">9"},
    };
    for (const auto& c : cases) EXPECT_EQ(countdown_text(c.v), c.shown) << c.v;
}

TEST(DateTimeGroup, Forms) {
    // Day, hour and minute are kept; the seconds are cut off, not rounded, so 23:59:59 stays 2359.
    EXPECT_EQ(dtg_from("12-05-2026", "09:07:33"), "050907");
    EXPECT_EQ(dtg_from("01-31-2027", "23:59:59"), "312359");
    // Only an offset of exactly 0 earns the z; either sign, or a fraction of an hour, gives the @.
    EXPECT_EQ(stamped_dtg("050907", 0), "z050907");
    EXPECT_EQ(stamped_dtg("050907", -5), "@050907");
    EXPECT_EQ(stamped_dtg("050907", 5.5), "@050907");
}

TEST_F(SchedulerTest, DateTimeUpdateFillsTheCompanions) {
    plat.clk.day = 7;
    plat.clk.set(14, 3, 9);
    // The offset changes the stamp to @ but does not shift the hour, which stays 14 below.
    app.settings.utc_offset = -8;
    update_dtg(app);
    EXPECT_EQ(app.time.dtg, "071403");
    EXPECT_EQ(app.time.dtg_blank, "071403 ");
    EXPECT_EQ(app.time.dtg_stamped, "@071403");
    EXPECT_EQ(app.time.day, 7);
    EXPECT_EQ(app.time.hour, 14);
    EXPECT_EQ(app.time.minute, 3);
}

TEST_F(SchedulerTest, TimeBoxWithTnc) {
    app.settings.tnc_present = true;
    update_dtg(app);
    double now = plat.clk.seconds();
    app.xmit.next_beacon = now + 42.5;
    app.xmit.next_posit = now + 150;
    time_box(app);
    EXPECT_EQ(plat.at(1, 52, 29), "At 1000z ToGo:B42 P2m        ");
    // The cursor is left right behind the eight characters of "At 1000z", which fill columns 52 to
    // 59.
    EXPECT_EQ(plat.screen().cursor_row(), 1);
    EXPECT_EQ(plat.screen().cursor_col(), 60);
    // The red frame starts left of the "At" field.
    EXPECT_EQ(plat.screen().pixel(8 * 52 - 12, 5), 12);
}

TEST_F(SchedulerTest, TimeBoxWithoutTncAndWithOffset) {
    app.settings.utc_offset = -5;
    update_dtg(app);
    time_box(app);
    // Without a TNC there are no countdowns, so the field shrinks to the last nine columns, 72 to
    // 80, and the nonzero offset drops the z.
    EXPECT_EQ(plat.at(1, 72, 9), "At 1000  ");
    EXPECT_EQ(plat.at(1, 60, 6), "      ");
    EXPECT_EQ(plat.screen().pixel(8 * 72 - 12, 5), 12);
}

TEST_F(SchedulerTest, TimeBoxOverdueAndTracked) {
    app.settings.tnc_present = true;
    app.tables.tracked = 3;
    double now = plat.clk.seconds();
    // Seven seconds overdue reads B7, the same as seven seconds to go.
    app.xmit.next_beacon = now - 7;
    app.xmit.next_posit = now + 700;
    time_box(app);
    EXPECT_EQ(plat.at(1, 66, 7), "B7 P>9 ");
    EXPECT_EQ(plat.at(1, 23, 23), " AUTO-TRACK MODE IS ON ");
}

TEST_F(SchedulerTest, SchedulerRunsOncePerWholeSecond) {
    test::FakeSerial* tnc = open_tnc();
    app.settings.query_repeats = 2;
    app.xmit.next_beacon = app.xmit.next_posit = 1e6;  // only the queries are due
    plat.clk.set(10, 0, 0.03);  // this second's steps never read .00
    passes_for(0.5);  // the send announcement before the query waits 0.2 s
    // Ten passes and the 0.2 second wait end before 10:00:01, so a second query here would mean
    // two runs within one second.
    EXPECT_EQ(tnc->sent.size(), 1u);
    EXPECT_EQ(app.settings.query_repeats, 1);
    // Five more seconds leave room for further queries, but the count reaches 0 after the second
    // one.
    passes_for(5);
    EXPECT_EQ(tnc->sent, (std::vector<std::string>{"?KOVA?\r", "?KOVA?\r"}));
    EXPECT_EQ(app.settings.query_repeats, 0);
}

TEST_F(SchedulerTest, QueriesWaitForXmt) {
    test::FakeSerial* tnc = open_tnc();
    app.settings.query_repeats = 2;
    app.xmit.next_beacon = app.xmit.next_posit = 1e6;  // only the queries are due
    app.settings.xmt = false;
    passes_for(3);
    EXPECT_TRUE(tnc->sent.empty());
    // A query held back by XMT off is not used up: both are still there to go out when it comes on
    // again.
    EXPECT_EQ(app.settings.query_repeats, 2);
    app.settings.xmt = true;
    passes_for(3);
    EXPECT_EQ(tnc->sent.size(), 2u);
}

TEST_F(SchedulerTest, HourSlotsShiftAtTheTwentyFourthRollOver) {
    plat.clk.set(10, 30, 0);
    passes_for(1, 0.5);
    ASSERT_EQ(app.tables.hour_slot, 1);  // the start itself rolls over from hour 0
    EXPECT_EQ(app.tables.slot_hour[1], 10);
    app.tables.latest.resize(2);
    // 22 more changes of hour fill slots 2..23.
    for (int h = 0; h < 22; ++h) {
        plat.clk.advance(3600);
        passes_for(0.5, 0.5);
    }
    ASSERT_EQ(app.tables.hour_slot, 23);
    EXPECT_EQ(app.tables.slot_hour[23], 8);  // day 2, 08:30
    EXPECT_EQ(app.tables.slot_hour[1], 10);
    when_cell(app.tables, 2, 2) = 7;
    // The 24th roll-over shifts every slot down by one.
    plat.clk.advance(3600);
    passes_for(0.5, 0.5);
    EXPECT_EQ(app.tables.hour_slot, 23);
    EXPECT_EQ(app.tables.slot_hour[23], 9);
    EXPECT_EQ(app.tables.slot_hour[1], 11);
    EXPECT_EQ(when_count(app.tables, 1, 2), 7);
    EXPECT_EQ(when_count(app.tables, 23, 2), 0);
}

TEST_F(SchedulerTest, AlarmSoundsTenTonesAndMakesTheAlarmStationCurrent) {
    app.tables.alarm = true;
    app.tables.alarm_station = 3;
    app.tables.current_posits = 1;
    double before = plat.clk.mono;
    // Called directly, so the once-a-second gate of the main loop plays no part here.
    scheduler(app);
    ASSERT_EQ(plat.tones.size(), 10u);
    for (const Tone& t : plat.tones) {
        EXPECT_EQ(t.frequency, 2000);
        EXPECT_EQ(t.ticks, 1);
    }
    // The scheduler itself waits while sounding the tones, at least a second in all; the 1e-9
    // allows for rounding in the summed clock.
    EXPECT_GE(plat.clk.mono - before, 1.0 - 1e-9);
    EXPECT_EQ(app.tables.current_posits, 3);
    scheduler(app);
    EXPECT_EQ(plat.tones.size(), 20u);  // every run until the alarm is cleared
}

TEST_F(SchedulerTest, BandFactorFollowsHf) {
    app.settings.hf = true;
    scheduler(app);
    EXPECT_EQ(app.xmit.band_factor, 2);
    // The factor is set anew on each run, so it has to fall back to 1 and not stay doubled.
    app.settings.hf = false;
    scheduler(app);
    EXPECT_EQ(app.xmit.band_factor, 1);
}

TEST_F(SchedulerTest, IdleLoopWaitsForTheNextSecond) {
    test::FakeSerial* tnc = open_tnc();
    tnc->input = "12345";  // too few characters for a packet line
    // The main loop does not return by itself; at this time the platform ends it with ProgramExit.
    plat.stop_at = plat.clk.mono + 100;
    EXPECT_THROW(main_loop(app), ProgramExit);
    // About one wait a second is expected over the 100 seconds. A loop kept spinning by the five
    // unread characters would go far over the upper bound, and one that sleeps past seconds would
    // fall under the lower.
    EXPECT_LE(plat.waits, 110);
    EXPECT_GE(plat.waits, 95);
}

// A feed that keeps the port full: in the window the receive step gives
// way when the turn of keys and the picture comes, the key is answered in
// the same pass, and the lines still waiting are all taken, in order, by
// the passes after it.
TEST(MainLoopTurn, AFullPortGivesWayToAKeyAndLosesNoLine) {
    for (int turn_after : {-1, 0, 2}) {
        SCOPED_TRACE(turn_after);
        FakePlatform plat;
        App app{plat};
        choose_screen_mode(app);
        app.settings.own_call = "N0CALL   ";
        app.settings.xmt = false;  // no command-mode exchange in the pass
        app.settings.tnc_present = true;
        open_tnc_channel(app);
        test::FakeSerial* tnc = plat.channels.back();
        for (int i = 1; i <= 6; ++i) tnc->input += "K1ST" + std::to_string(i) + ">BEACON:Status text\r";
        plat.keys.push_back({plat.clk.mono, "L"});
        plat.turn_after = turn_after;
        main_loop_pass(app);
        EXPECT_EQ(app.screen.mode, DisplayMode::Latest);
        EXPECT_EQ(app.tables.latest.count(), turn_after < 0 ? 6 : turn_after + 1);
        // Each pass reads lines, and says it was busy: the loop must not
        // wait for new input while lines still wait in the buffer.
        for (int pass = 0; pass < 10 && app.tables.latest.count() < 6; ++pass) EXPECT_TRUE(main_loop_pass(app));
        ASSERT_EQ(app.tables.latest.count(), 6);
        for (int i = 1; i <= 6; ++i)
            EXPECT_EQ(app.tables.latest.record(i).substr(0, 5), "K1ST" + std::to_string(i));
    }
}

TEST_F(SchedulerTest, WeatherReadingsWaitForTheRefreshPeriod) {
    app.settings.wx_present = true;
    app.settings.inst_speed = "2400";
    app.settings.refresh_period = 20;
    open_instrument_channel(app);
    ASSERT_EQ(plat.devices.back(), "COM2:2400,N,8,1,CS0,DS0,CD0");
    test::FakeSerial* inst = plat.channels.back();
    plat.clk.set(10, 0, 30);
    inst->input = "x";  // one character is not enough
    main_loop_pass(app);
    // Zero still stands for no reading taken. With the clock at 10:00:30 the 20 second period
    // since 0 is long over, so only the missing second character holds the reading back.
    EXPECT_EQ(app.instruments.last_wx_time, 0);
    inst->input = "xy";
    main_loop_pass(app);
    EXPECT_EQ(app.instruments.last_wx_time, plat.clk.seconds());
    double first = app.instruments.last_wx_time;
    // 19 seconds fall short of the period of 20; the 1.5 added afterwards makes 20.5 and the next
    // reading is taken.
    plat.clk.advance(19);
    main_loop_pass(app);
    EXPECT_EQ(app.instruments.last_wx_time, first);
    plat.clk.advance(1.5);
    main_loop_pass(app);
    EXPECT_EQ(app.instruments.last_wx_time, plat.clk.seconds());
}

TEST_F(SchedulerTest, ResumeNotice) {
    // The quit screen ends with this same notice when the operator decides to stay.
    resume_notice(app);
    EXPECT_EQ(plat.at(1, 1, 30), "KOVA HAS RESUMED PROCESSING...");
    EXPECT_EQ(plat.at(23, 1, 26), "Enter next KOVA command...");
}

}  // namespace
}  // namespace kova
