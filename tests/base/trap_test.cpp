/*
 * Drives the error trap with a fake platform: guarded runs an operation, and the number in a
 * thrown PlatformError decides whether the operation runs again, is given up with false, or ends
 * in a crash report and ProgramExit. Notices are read back from the fake screen and tones from a
 * recorded list, while app.trap carries the last error number between steps. The closing tests
 * cover the choice of screen mode, where a refused mode leads to the next one and a device glitch
 * repeats the same one.
 */
#include "base/trap.h"
#include "app/ports.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/channels.h"

namespace kova {
namespace {

using test::FakePlatform;

// Members are built in the order they are declared, so plat must stay above app, which is
// constructed from it.
struct TrapTest : ::testing::Test {
    FakePlatform plat;
    App app{plat};
    TrapTest() { choose_screen_mode(app); }
};

TEST(TrapDecision, Table) {
    const struct {
        int number;
        TrapAction action;
    } cases[] = {
        {57, TrapAction::Repeat}, {69, TrapAction::Repeat}, {52, TrapAction::Skip},  {53, TrapAction::Skip},
        {62, TrapAction::Skip},   {64, TrapAction::Skip},   {2, TrapAction::Crash},  {5, TrapAction::Crash},
        {55, TrapAction::Crash},  {11, TrapAction::Crash},
    };
    for (const auto& c : cases) EXPECT_EQ(trap_decision(c.number), c.action) << c.number;
}

TEST_F(TrapTest, FileErrorsShowTheNameAndSkip) {
    const struct {
        int number;
        const char* tag;
    } cases[] = {{53, "-NotFound"}, {52, "-Bad#"}, {64, "-BadName"}};
    for (const auto& c : cases) {
        // Whatever the previous row may have left is set afresh. MAP1.MAP-NotFound has 17
        // characters and MAP1.MAP-Bad# only 13, so leftovers in the 21 columns could spoil the
        // comparison.
        app.trap.current_file = "MAP1.MAP";
        app.trap.file3 = std::make_unique<test::FakeInFile>();
        plat.tones.clear();
        write_at(app, 1, 60, std::string(21, ' '));
        bool done = guarded(app, [&] { throw PlatformError(c.number, "x"); });
        EXPECT_FALSE(done);
        EXPECT_EQ(app.trap.last_error, c.number);
        EXPECT_EQ(rtrim(plat.at(1, 60, 21)), std::string("MAP1.MAP") + c.tag);
        EXPECT_EQ(app.trap.file3, nullptr);  // channel 3 closed
        // The count is asserted first, because the lines below index the list.
        ASSERT_EQ(plat.tones.size(), 2u);
        EXPECT_EQ(plat.tones[0].frequency, 800);
        EXPECT_EQ(plat.tones[1].frequency, 400);
        EXPECT_EQ(plat.tones[0].ticks, 3);
    }
}

// The setting silences the tones only; the notice still appears.
TEST_F(TrapTest, BeepsOffMakesFileErrorsSilent) {
    app.settings.beeps_off = true;
    app.trap.current_file = "X";
    guarded(app, [&] { throw PlatformError(53, "x"); });
    EXPECT_TRUE(plat.tones.empty());
    EXPECT_EQ(rtrim(plat.at(1, 60, 21)), "X-NotFound");
}

TEST_F(TrapTest, InputPastEndSkipsQuietly) {
    bool done = guarded(app, [&] { throw PlatformError(62, "x"); });
    EXPECT_FALSE(done);
    EXPECT_EQ(app.trap.last_error, 62);
    EXPECT_EQ(plat.row(1), std::string(80, ' '));
}

// Calls 1 and 2 throw and call 3 returns, so guarded reports success. The notice stays on the
// screen afterwards.
TEST_F(TrapTest, DeviceErrorRepeatsTheOperation) {
    int calls = 0;
    bool done = guarded(app, [&] {
        if (++calls < 3) throw PlatformError(57, "x");
    });
    EXPECT_TRUE(done);
    EXPECT_EQ(calls, 3);
    EXPECT_EQ(plat.at(1, 60, 13), "  I/O-glitch-");
    EXPECT_TRUE(plat.tones.empty());
}

// kMaxRepeats counts the runs after the first one, hence the + 1. When they are used up the result
// is false, not a crash.
TEST_F(TrapTest, RepeatsAreBounded) {
    int calls = 0;
    bool done = guarded(app, [&] {
        ++calls;
        throw PlatformError(57, "x");
    });
    EXPECT_FALSE(done);
    EXPECT_EQ(calls, kMaxRepeats + 1);
}

TEST_F(TrapTest, OverflowMessageUnlessGps) {
    app.settings.tnc_present = true;
    open_tnc_channel(app);
    // The channel just opened is the last in the list.
    test::FakeSerial* tnc = plat.channels.back();
    tnc->input = "abc";
    tnc->overflow_once = 1;
    // The overflow does not lose the answer: the count is still the 3 characters of "abc".
    EXPECT_EQ(tnc_waiting(app), 3);
    EXPECT_EQ(plat.at(1, 60, 21), " Comm-buffer-overflow");
    write_at(app, 1, 60, std::string(21, ' '));
    app.settings.gps_present = true;
    tnc->overflow_once = 1;
    EXPECT_EQ(tnc_waiting(app), 3);
    EXPECT_EQ(plat.at(1, 60, 21), std::string(21, ' '));
    EXPECT_EQ(app.trap.last_error, 69);
}

TEST_F(TrapTest, UnexpectedErrorEndsAfterEnter) {
    app.tables.current_posits = 4;
    app.trap.crash.input = "T";
    plat.press("\r", 30);
    // FAIL catches a guarded that returns normally; only ProgramExit with code 1 passes.
    try {
        guarded(app, [&] { throw PlatformError(11, "x"); });
        FAIL() << "no crash";
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 1);
    }
    EXPECT_GE(plat.clk.mono, 30);  // waited for the operator
    std::string all = plat.screen().dump();
    EXPECT_NE(all.find("KOVA error number =  11 .  Here are Variables:"), std::string::npos);
    EXPECT_NE(all.find("LM,PM:        -1             4"), std::string::npos) << all;
    EXPECT_NE(all.find("A$T"), std::string::npos);
    EXPECT_NE(all.find("Program crashed.  Sorry.  Hit RETURN to return to DOS? "), std::string::npos);
}

// Zones are 14 columns wide: "LM,PM:" and 8 blanks, then "-1" and 12 blanks. A gap that was jumped
// over instead of written would still show '#' and the search would fail.
TEST_F(TrapTest, CrashReportBlanksTheZonesBetweenItsValues) {
    // A screen full of text, as the map or a list leaves it.
    for (int r = 1; r <= 25; ++r) write_at(app, r, 1, std::string(80, '#'));
    plat.screen().locate(5, 1);
    plat.press("\r");
    EXPECT_THROW(guarded(app, [&] { throw PlatformError(11, "x"); }), ProgramExit);
    std::string all = plat.screen().dump();
    EXPECT_NE(all.find("LM,PM:        -1            -1 "), std::string::npos) << all;
    EXPECT_NE(all.find("X,Y,X1,Y1      0             0             0             0 "), std::string::npos) << all;
}

TEST_F(TrapTest, SyntaxErrorIsNamedBeforeTheReport) {
    plat.press("\r");
    EXPECT_THROW(guarded(app, [&] { throw PlatformError(2, "x"); }), ProgramExit);
    EXPECT_NE(plat.screen().dump().find("SYNTAX-error"), std::string::npos);
}

// refuse is the number of mode requests turned down. A refusal that ends in a usable mode leaves
// last_error at 0; with three refusals the error reaches the caller.
TEST(ScreenMode, FallBacks) {
    const struct {
        int refuse;
        ScreenMode mode;
        ScreenMarker marker;
        int cell;
    } cases[] = {
        {0, ScreenMode::Ega640x350, ScreenMarker::Ega, 14},
        {1, ScreenMode::Cga640x200x16, ScreenMarker::Cga, 8},
        {2, ScreenMode::Cga640x200x2, ScreenMarker::Cga, 8},
    };
    for (const auto& c : cases) {
        FakePlatform plat;
        plat.refuse_modes = c.refuse;
        App app(plat);
        choose_screen_mode(app);
        EXPECT_EQ(plat.screen().mode(), c.mode);
        EXPECT_EQ(app.geo.marker, c.marker);
        EXPECT_EQ(app.geo.cell, c.cell);
        EXPECT_EQ(app.trap.last_error, 0);
    }
    FakePlatform plat;
    plat.refuse_modes = 3;
    App app(plat);
    EXPECT_THROW(choose_screen_mode(app), PlatformError);
}

TEST(ScreenMode, DeviceErrorRepeatsTheModeChoice) {
    FakePlatform plat;
    plat.mode_glitches = 2;
    App app(plat);
    choose_screen_mode(app);
    // A glitch costs an attempt but not the mode: after two of them the first choice is still the
    // one set.
    EXPECT_EQ(plat.mode_glitches, 0);  // asked again until it was set
    EXPECT_EQ(plat.screen().mode(), ScreenMode::Ega640x350);
    EXPECT_EQ(app.geo.marker, ScreenMarker::Ega);
    EXPECT_EQ(app.trap.last_error, 57);  // the mode set cleared the glitch notice
}

}  // namespace
}  // namespace kova
