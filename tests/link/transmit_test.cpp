/*
 * Checks when the station puts its beacon, own position and objects on the air, and with what
 * text. Each fixture test seeds table rows, due times and switches, runs one step function, then
 * reads the lines the rig recorded together with the new intervals and due times. Due times are
 * seconds since midnight and the rig's clock starts at noon, so a due time of 0 is overdue. The
 * rig's record of sent lines keeps growing through a test, so counts taken after a second step
 * include the first one's packets.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "support/table_rows.h"
#include "base/numbers.h"
#include "link/link_platform.h"
#include "link/receive.h"
#include "link/transmit.h"
#include "stations/tables.h"
#include "ui/link_keys.h"
#include "ui/notices.h"

namespace kova {
namespace {

using test::LinkRig;

// ------------------------------------------------------------ schedules

TEST(TransmitIntervals, GrowToTheirCaps) {
    // The values show the rules: beacon and position intervals go to 2v + 2 (8, 18, 38), capped at
    // 900 and 750, and object intervals to 1.5v + 2 (8, 14, 23), capped at 600. The cap is listed
    // twice to show that an interval stays there.
    struct Case {
        double (*next)(double);
        double start;
        std::vector<double> want;
    } cases[] = {
        {next_beacon_interval, 8, {18, 38, 78, 158, 318, 638, 900, 900}},
        {next_posit_interval, 8, {18, 38, 78, 158, 318, 638, 750, 750}},
        {next_object_interval, 8, {14, 23, 36.5, 56.75, 87.125, 132.6875, 201.03125, 303.546875, 457.3203125, 600, 600}},
    };
    for (const auto& c : cases) {
        double v = c.start;
        for (double w : c.want) {
            // Each result feeds the next call, so one wrong step also fails the ones after it.
            v = c.next(v);
            EXPECT_DOUBLE_EQ(v, w);
        }
    }
}

// app and t are references into rig, so rig has to stay the first member.
struct TransmitTest : ::testing::Test {
    LinkRig rig;
    App& app = rig.app;
    StationTables& t = rig.app.tables;

    TransmitTest() {
        // Row 0 is the station's own record: call in columns 1-9, a time in 11-16, and from column
        // 18 the report, which starts with its own stamped time.
        set_row(t.posits, 0, fit("N0CALL    151200 z151200/4012.34N/10530.12W>Home", kPositsWidth));
        // With last_report equal to the record, a step sees an unchanged position. Without this
        // the first step would count as a change and put the interval back to 8.
        app.xmit.last_report = rtrim(columns_from(t.posits.record(0), 18));
        // Half an hour later than the record's 151200, so a refreshed time can be told from one
        // left alone.
        app.time.dtg = "151230";
        app.time.dtg_blank = "151230 ";
        app.time.dtg_stamped = "z151230";
    }
    double now() { return app.plat.clock().seconds(); }
    std::vector<std::string> packets() const {
        // What went out in converse mode: everything but the exchange's commands.
        std::vector<std::string> out;
        // The filter goes by text, so a packet reading just "D" or starting with MYCALL would be
        // dropped too.
        for (const auto& l : rig.sent())
            if (l != "\x03" && !l.empty() && l != "D" && l != "conv" && !l.starts_with("MYCALL")) out.push_back(l);
        return out;
    }
    // Counts packets that contain the text, not occurrences within a packet.
    size_t count_of(const std::string& text) const {
        auto p = packets();
        return size_t(std::count_if(p.begin(), p.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
};

// The own record takes the current time unless it was set by hand or a
// GPS or the SPM switch writes it with each fix. A SATNAV receiver does
// not: until its fix comes, each report carries the current time.
TEST_F(TransmitTest, ThePositionTakesTheTimeUnlessManualOrStampedByAnInstrument) {
    // "manual" has every switch off, like "none"; only the comment text in the record keeps its
    // time from being replaced. In the last case the GPS rule wins over SATNAV.
    struct Case {
        const char* name;
        std::string comment;
        bool gps, spm, satnav;
        bool refreshed;
    } cases[] = {
        {"none", "Home", false, false, false, true},
        {"manual", "Set by hand (manual)", false, false, false, false},
        {"gps", "GPS", true, false, false, false},
        {"spm", "GPS", false, true, false, false},
        {"satnav", "Home", false, false, true, true},
        {"satnav and gps", "GPS", true, false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string before = "N0CALL    151200 z151200/4012.34N/10530.12W>" + c.comment;
        // Written again for each case, because a refreshed case leaves 151230 in both time fields.
        set_row(t.posits, 0, fit(before, kPositsWidth));
        app.settings.gps_present = c.gps;
        app.settings.spm = c.spm;
        app.settings.satnav_present = c.satnav;
        refresh_own_time_fields(app);
        EXPECT_EQ(rtrim(t.posits.record(0)),
                  c.refreshed ? "N0CALL    151230 z151230/4012.34N/10530.12W>" + c.comment : before);
    }
}

// With SATNAV on and no fix yet, the report that goes out carries the
// current time-stamped group.
TEST_F(TransmitTest, ASatnavReceiverWithoutAFixSendsTheCurrentTime) {
    app.settings.satnav_present = true;
    app.xmit.next_posit = 0;
    own_position_step(app);
    EXPECT_EQ(count_of("z151230/4012.34N/10530.12W>Home"), 1u);
    EXPECT_EQ(count_of("z151200"), 0u);
}

TEST_F(TransmitTest, AChangedReportResetsTheIntervalAndLeavesTheTncItsBeacon) {
    app.xmit.next_posit = 0;
    // Growth from 158 would give 318, so the 8 expected below can only come from the reset.
    app.xmit.posit_interval = 158;
    set_row(t.posits, 0, fit("N0CALL    151200 z151200/4012.50N/10530.12W>Home", kPositsWidth));
    own_position_step(app);
    EXPECT_EQ(app.xmit.posit_interval, 8);
    // The TNC's beacon text keeps the stamped time and the coordinates, but has "/KOVA off. TNC
    // only" in place of the symbol and comment.
    EXPECT_EQ(app.link.pending_command, "BT z151230/4012.50N/10530.12W/KOVA off. TNC only");
    EXPECT_NEAR(app.xmit.next_posit, now() + 8, 0.01);
    EXPECT_EQ(count_of("z151230/4012.50N/10530.12W>Home"), 1u);

    // Only the time changed: no change, the interval grows.
    app.link.pending_command.clear();
    // The report now differs from the last one in its time group alone, which does not count as a
    // change: 8 grows to 2 * 8 + 2 = 18 and no new BT command is queued.
    app.time.dtg_stamped = "z151231";
    app.xmit.next_posit = 0;
    own_position_step(app);
    EXPECT_EQ(app.xmit.posit_interval, 18);
    EXPECT_EQ(app.link.pending_command, "");
}

TEST_F(TransmitTest, NoPositionGoesOutWhileTheLatitudeIsZeroButTheScheduleAdvances) {
    set_row(t.posits, 0, fit("N0CALL    151200 z151200/0000.00N/00000.00W/Default Posit", kPositsWidth));
    // Keeps the zero position from counting as a change, which would reset the interval instead of
    // letting it grow.
    app.xmit.last_report = rtrim(columns_from(t.posits.record(0), 18));
    app.xmit.next_posit = 0;
    own_position_step(app);
    EXPECT_EQ(count_of("0000.00N"), 0u);
    EXPECT_EQ(app.xmit.posit_interval, 62);
    EXPECT_GT(app.xmit.next_posit, now() + 60);
}

TEST_F(TransmitTest, AnInstrumentSendsAtThePositPeriod) {
    app.settings.wx_present = true;
    app.settings.posit_period = 720;
    app.xmit.next_posit = 0;
    own_position_step(app);
    EXPECT_EQ(app.xmit.posit_interval, 720);
    // A GPS fix that moved: the period too, not 8.
    app.settings.wx_present = false;
    // With a GPS the step leaves the record's time alone, so the BT text below carries z151200 and
    // not the current 151230.
    app.settings.gps_present = true;
    app.settings.posit_period = 300;
    set_row(t.posits, 0, fit("N0CALL    151200 z151200/4013.00N/10530.12W>Home", kPositsWidth));
    app.xmit.next_posit = 0;
    own_position_step(app);
    EXPECT_EQ(app.xmit.posit_interval, 300);
    EXPECT_EQ(app.link.pending_command, "BT z151200/4013.00N/10530.12W/KOVA off. TNC only");
}

// A forced sending must not disturb the regular schedule. Everything here is due only in 300 to
// 500 seconds, and xmt is off, so only the force can send it.
TEST_F(TransmitTest, AForcedStepSendsEverythingAndLeavesTheIntervals) {
    t.posits.resize(1);
    set_row(t.posits, 1, fit("MYOBJ     151200 +151200/4012.00N/10531.00W/Field day site", kPositsWidth));
    row(t.posits, 1).send_time = now() + 500;
    row(t.posits, 1).send_interval = 87.125;
    app.xmit.next_beacon = now() + 300;
    app.xmit.next_posit = now() + 300;
    app.xmit.beacon_interval = 318;
    app.xmit.posit_interval = 158;
    app.settings.xmt = false;  // "T" sends all the same
    transmit_now(app);
    transmit_step(app);
    EXPECT_EQ(app.xmit.forced, false);
    EXPECT_EQ(count_of("z151200/KOVA 3.08 on line."), 1u);
    EXPECT_EQ(count_of("4012.34N/10530.12W>Home"), 1u);
    // On the air the object is its nine-column name, a "*" in place of the "+" kind, and the
    // record from column 19 on; the time in columns 11-16 is left out.
    EXPECT_EQ(count_of("MYOBJ    *151200/4012.00N/10531.00W/Field day site"), 1u);
    EXPECT_EQ(app.xmit.beacon_interval, 318);
    EXPECT_EQ(app.xmit.posit_interval, 158);
    EXPECT_EQ(t.posits[1].send_interval, 87.125);
    // The due time was 500 seconds ahead; the 10 seconds of slack allow for the clock moving
    // during the exchange. Rescheduling from 87.125 would give only about 133 seconds.
    EXPECT_GT(t.posits[1].send_time, now() + 490);
}

TEST_F(TransmitTest, XmtOffSendsNothingScheduled) {
    app.settings.xmt = false;
    app.xmit.next_beacon = app.xmit.next_posit = 0;
    transmit_step(app);
    EXPECT_TRUE(packets().empty());
}

TEST_F(TransmitTest, NocallIsNeverOnTheAir) {
    app.settings.own_call = "NOCALL   ";
    app.xmit.next_beacon = app.xmit.next_posit = 0;
    // The keys' commands, which also say why nothing goes out.
    transmit_now_command(app);
    transmit_step(app);
    ping_command(app);
    weather_query_command(app);
    // Looks at rig.sent(), not packets(), so not even a command such as MYCALL may reach the TNC.
    EXPECT_TRUE(rig.sent().empty());
    EXPECT_EQ(app.plat.screen().row_text(25).substr(0, 37), std::string(kNoCallNotice.substr(0, 37)));
}

TEST_F(TransmitTest, PingOnlyWithXmtOn) {
    app.settings.unproto_path = "RELAY,WIDE";
    ping(app);
    EXPECT_EQ(packets(), std::vector<std::string>{"Ping! (test pkt via RELAY,WIDE)"});
    app.settings.xmt = false;
    ping(app);
    EXPECT_EQ(packets().size(), 1u);
}

// Slot 1 is an own object ("+") and slot 2 a heard station ("@"). Own objects go out by
// themselves, heard ones only with netcon on, and neither when up is off.
TEST_F(TransmitTest, ObjectsQualifyByKindUpAndNetcon) {
    t.posits.resize(2);
    set_row(t.posits, 1, fit("MYOBJ     151200 +151200/4012.00N/10531.00W/Mine", kPositsWidth));
    set_row(t.posits, 2, fit("W1AW      151200 @151200/4112.00N/10531.00W>Heard", kPositsWidth));
    row(t.posits, 1).send_time = row(t.posits, 2).send_time = 0;
    row(t.posits, 1).send_interval = row(t.posits, 2).send_interval = 8;
    objects_step(app);
    EXPECT_EQ(count_of("MYOBJ    *"), 1u);
    EXPECT_EQ(count_of("W1AW     *"), 0u);
    EXPECT_EQ(t.posits[1].send_interval, 14);
    // The next object time follows MYOBJ alone: W1AW, still at 0, does not qualify and must not
    // pull it back.
    EXPECT_NEAR(app.xmit.next_object, t.posits[1].send_time, 1e-9);
    EXPECT_TRUE(objects_waiting(app));

    app.link.netcon = true;
    objects_step(app);
    EXPECT_EQ(count_of("W1AW     *151200/4112.00N/10531.00W>Heard"), 1u);
    EXPECT_EQ(count_of("MYOBJ    *"), 1u);  // not due yet

    app.settings.up = false;
    // Makes both due again, so the count staying at 2 is the work of the up switch and not of the
    // schedule.
    row(t.posits, 1).send_time = row(t.posits, 2).send_time = 0;
    objects_step(app);
    EXPECT_EQ(count_of("*151200/"), 2u);
    EXPECT_FALSE(objects_waiting(app));
}

TEST_F(TransmitTest, TheObjectReportIsReadBackAsTheSameRecord) {
    // The records cover an own object, one marked killed with "_" between the coordinates, and one
    // of 93 columns, longer than the part compared.
    const char* records[] = {
        "MYOBJ     151200 +151200/4012.00N/10531.00W/Field day site",
        "HURRICANE 151200 *151145/2530.00N_08000.00W@Storm track, killed",
        "EOC-3     151200 @151200/3854.00N/07700.00W[/090/005/Moving with a long comment of many words",
    };
    for (const char* r : records) {
        // A new rig for each record, under another call, so that the object arrives as someone
        // else's.
        LinkRig other(nullptr, "K9RX");
        std::string rec = fit(r, kPositsWidth);
        process_monitor_line(other.app, "N0CALL>KOVA,RELAY*:" + object_report(rec));
        int slot = find_position(other.app.tables, station_key(rtrim(columns(rec, 1, 9))));
        // Slot 0 is the receiver's own record, so a found object must be above it; the assert also
        // stops the test before a bad slot is used as an index.
        ASSERT_GT(slot, 0) << r;
        const std::string& got = other.app.tables.posits.record(slot);
        EXPECT_EQ(columns(got, 1, 10), columns(rec, 1, 10)) << r;
        // Someone else's object there ("*"); then the time and the report,
        // and the relay's mark in columns 76-80.
        EXPECT_EQ(columns(got, 18, 1), "*") << r;
        EXPECT_EQ(rtrim(columns(got, 19, 57)), rtrim(columns(rec, 19, 57))) << r;
        EXPECT_EQ(columns(got, 76, 5), "<ALL>") << r;
    }
}

// Due times do not carry over midnight: a clock reading below last_clock sets each one to its
// interval, counted from 0. Otherwise a due time of 86300 would hold the next sending back for
// almost a day.
TEST_F(TransmitTest, MidnightRestartsEverySchedule) {
    t.posits.resize(1);
    row(t.posits, 1).send_interval = 201;
    row(t.posits, 1).send_time = 86000;
    app.xmit.beacon_interval = 900;
    app.xmit.posit_interval = 750;
    app.xmit.next_beacon = app.xmit.next_posit = 86300;
    app.xmit.last_clock = 86399;
    // At noon the restarted times of 900, 750 and 201 are already past, so with xmt on the same
    // step could send and move them on.
    app.settings.xmt = false;
    transmit_step(app);  // the clock reads 12:00, "less" than 23:59:59
    EXPECT_EQ(app.xmit.next_beacon, 900);
    EXPECT_EQ(app.xmit.next_posit, 750);
    EXPECT_EQ(t.posits[1].send_time, 201);
}

TEST_F(TransmitTest, ASilentTncStillGetsTheReportsAndTheSchedulesAdvance) {
    // The rig's TNC answers nothing: every read of the exchange times out.
    app.xmit.next_beacon = app.xmit.next_posit = 0;
    double start = now();
    transmit_step(app);
    EXPECT_EQ(count_of("z151200/KOVA 3.08 on line."), 1u);
    EXPECT_EQ(count_of("4012.34N/10530.12W>Home"), 1u);
    auto sent = rig.sent();
    // Searched in the full record because packets() filters this command out.
    EXPECT_NE(std::find(sent.begin(), sent.end(), "MYCALL N0CALL"), sent.end());
    // Five one-second reads at most, the waits, the announcements.
    EXPECT_LT(now() - start, 6);
    EXPECT_GT(app.xmit.next_beacon, now());
    EXPECT_GT(app.xmit.next_posit, now());
}

}  // namespace
}  // namespace kova
