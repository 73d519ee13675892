/*
 * Feeds keys to dispatch_key and checks what the commands leave in the settings, the lists, the
 * screen rows and the TNC channel. A key is converted by upper_key, looked up in the single or
 * extended table, and followed by a common end that also runs for unbound keys. Commands that ask
 * questions read their answers within the same dispatch_key call, so those tests queue the whole
 * exchange first. The quit test builds its own App for each case, because the command ends the
 * program by throwing ProgramExit.
 */
#include "support/table_rows.h"
#include "ui/dispatcher.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/app.h"
#include "app/ports.h"
#include "support/fake_platform.h"
#include "base/numbers.h"
#include "base/trap.h"
#include "stations/tables.h"
#include "support/app_setup.h"

namespace kova {
namespace {

using test::FakePlatform;

// Control characters lie 64 below their letters: 'C' is 67, so Ctrl-C is 3, and 'I' gives 9, the
// tab that the Ctrl-I test presses.
constexpr char ctrl(char c) { return char(c - '@'); }
std::string ext(int scan) { return key::extended((unsigned char)scan); }

// Starts on the map with a TNC that is both configured and open, since the panel looks at the
// channel as well as at the setting.
struct DispatcherTest : ::testing::Test {
    FakePlatform plat;
    App app{plat};
    DispatcherTest() {
        choose_screen_mode(app);
        app.settings.tnc_present = true;
        app.channels.tnc = plat.open_serial("COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
        test::show_screen(app, DisplayMode::Map);
    }
    // For commands that need no further input. A failed ASSERT_TRUE leaves this helper only; the
    // calling test goes on.
    void press(const std::string& k) {
        plat.press(k);
        ASSERT_TRUE(dispatch_key(app));
    }
};

// The conversion works on the character code, so it also catches scan codes that fall between 'a'
// (97) and 'z' (122): 104 - 32 = 72, 115 - 32 = 83, 118 - 32 = 86. 132 lies outside and stays as
// it is.
TEST(UpperKey, ConvertsScanCodesToo) {
    const struct {
        std::string in, out;
    } cases[] = {
        {"l", "L"},
        {"L", "L"},
        {"?", "?"},
        {"\r", "\r"},
        {ext(104), ext(72)},   // Alt-F1 becomes Up
        {ext(115), ext(83)},   // Ctrl-Left becomes Del
        {ext(118), ext(86)},   // Ctrl-PgDn
        {ext(132), ext(132)},  // Ctrl-PgUp is untouched
    };
    for (const auto& c : cases) EXPECT_EQ(upper_key(c.in), c.out);
}

TEST_F(DispatcherTest, NoKeyIsNoWork) { EXPECT_FALSE(dispatch_key(app)); }

TEST_F(DispatcherTest, SwitchKeysFlipAndRedrawThePanel) {
    const struct {
        char key;
        bool Settings::*sw;
        int col;
        const char* on;
        const char* off;
    } cases[] = {
        {ctrl('X'), &Settings::xmt, 7, "| XMT ", "| xmt "},
        {ctrl('G'), &Settings::log, 23, "| LOG ", "| log "},
        {ctrl('O'), &Settings::bcns, 34, "| BCNS ", "| othr "},
        {ctrl('C'), &Settings::cw, 41, "| CW ", "| cw "},
        {ctrl('H'), &Settings::hf, 46, "| HF  ", "| VHF "},
    };
    for (const auto& c : cases) {
        bool before = app.settings.*c.sw;
        press(std::string(1, c.key));
        EXPECT_EQ(app.settings.*c.sw, !before);
        // Cleared again within the same dispatch, which means the panel has already been redrawn
        // when the key returns.
        EXPECT_FALSE(app.screen.panel_refresh);
        // Picked by the state after the key, so a case holds whichever way the switch stood at
        // first.
        std::string shown = app.settings.*c.sw ? c.on : c.off;
        EXPECT_EQ(plat.at(24, c.col, shown.size()), shown) << int(c.key);
        press(std::string(1, c.key));
        EXPECT_EQ(app.settings.*c.sw, before);
    }
}

TEST_F(DispatcherTest, CtrlUOnlyForATnc) {
    press(std::string(1, ctrl('U')));
    EXPECT_FALSE(app.settings.up);
    EXPECT_EQ(plat.at(24, 13, 5), "| up ");
    // The switch is off by now, so a flip would turn it on; with a KISS TNC the key must leave it
    // off.
    app.settings.tnc_kind = "KISS";
    press(std::string(1, ctrl('U')));
    EXPECT_FALSE(app.settings.up);
}

TEST_F(DispatcherTest, CtrlQAsksForTwoQueries) {
    app.settings.query_repeats = 0;
    press(std::string(1, ctrl('Q')));
    EXPECT_EQ(app.settings.query_repeats, 2);
}

TEST_F(DispatcherTest, CDrawsThePanelLowerCaseToo) {
    press("c");
    EXPECT_EQ(plat.at(24, 1, 6), "| TNC ");
    EXPECT_EQ(app.screen.last_command, "C");
}

TEST_F(DispatcherTest, CShowsTheTncAbsentWhileItsPortIsDown) {
    // tnc_present stays true here. The panel goes by the open channel, and it shows xmt as off too
    // while the setting itself is kept.
    app.channels.tnc.reset();  // the port did not open
    press("c");
    EXPECT_EQ(plat.at(24, 1, 12), "| tnc | xmt ");
    EXPECT_TRUE(app.settings.xmt);  // the switch is kept for when the port is back
    app.channels.tnc = plat.open_serial("COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    press("c");
    EXPECT_EQ(plat.at(24, 1, 12), "| TNC | XMT ");
}

TEST_F(DispatcherTest, NetconCautionAfterEveryKey) {
    press(std::string(1, ctrl('N')));
    // The text is exactly 80 columns wide, the full row. Cancelling writes 79 blanks over it,
    // which is why the star in column 80 remains below.
    const std::string caution = "***  CAUTION !  NETCON is enabled!  You control ALL POSITS!  (^N to cancel)  ***";
    EXPECT_EQ(plat.row(24), caution);
    press("v");  // unbound
    EXPECT_EQ(plat.row(24), caution);
    press(std::string(1, ctrl('N')));
    EXPECT_EQ(plat.row(24), std::string(79, ' ') + "*");  // 79 blanks, as it always did
}

// From a range of 64, PgUp gives 128, PgDn 32, Ctrl-PgUp 512 and Ctrl-PgDn 8, while Home leaves it
// alone. The factors are powers of two, so the results are exact and can be compared with
// EXPECT_EQ.
TEST_F(DispatcherTest, PagingOnTheMapChangesTheRange) {
    const struct {
        int scan;
        double factor;
    } cases[] = {{73, 2}, {81, 0.5}, {132, 8}, {118, 0.125}, {71, 1}};
    for (const auto& c : cases) {
        app.settings.map_range = 64;
        press(ext(c.scan));
        EXPECT_EQ(app.settings.map_range, 64 * c.factor) << c.scan;
    }
}

TEST_F(DispatcherTest, ShiftF3PagesLikeCtrlPgDn) {
    // The upper-case conversion makes the two keys one.
    app.settings.map_range = 64;
    press(ext(86));
    EXPECT_EQ(app.settings.map_range, 8);
}

TEST_F(DispatcherTest, PagingOnListsMovesTheFirstRow) {
    // With 40 rows and a step of 16, PgDn goes to 16 and Home repeats the step to 32. The next
    // Home would reach 48, past the end, and is taken back a page to 32.
    app.tables.latest.resize(40);
    test::show_screen(app, DisplayMode::Latest);
    press(ext(key::kHome));  // no step before the first PgUp or PgDn
    EXPECT_EQ(app.lists.first_latest, 0);
    press(ext(key::kPgDn));
    EXPECT_EQ(app.lists.first_latest, 16);
    EXPECT_EQ(app.screen.last_command, "L");
    press(ext(key::kHome));  // the last step again
    EXPECT_EQ(app.lists.first_latest, 32);
    press(ext(key::kHome));  // past the end: a page back
    EXPECT_EQ(app.lists.first_latest, 32);
    test::show_screen(app, DisplayMode::Posits);
    press(ext(key::kPgUp));
    EXPECT_EQ(app.lists.first_posits, 0);  // never above the first row
    EXPECT_EQ(app.screen.last_command, "P");
    test::show_screen(app, DisplayMode::When);
    press(ext(key::kPgDn));
    EXPECT_EQ(app.screen.last_command, "W");
    test::show_screen(app, DisplayMode::Digis);
    press(ext(key::kPgDn));
    EXPECT_EQ(app.screen.last_command, "D");
    EXPECT_EQ(app.settings.map_range, 0);  // the map was left alone
}

TEST_F(DispatcherTest, CommonEnd) {
    app.screen.packet_view = true;
    app.screen.help_position = 7;
    press(ext(key::kUp));  // keeps the on-screen help open, paging it
    EXPECT_FALSE(app.screen.packet_view);
    // Help pages lie three apart, from 1 to 73 (1 + 24 * 3). Up goes from 7 to 4, and from 1 it
    // wraps round to 73.
    EXPECT_EQ(app.screen.help_position, 4);
    press(ext(key::kF1));
    EXPECT_EQ(app.screen.help_position, 1);
    press(ext(104));  // Alt-F1 acts as Up
    EXPECT_EQ(app.screen.help_position, 73);
    // Z has no handler, so what follows is the work of the common end alone: it closes the help,
    // and on a list it unhooks, shows all stations again and notes the time of the key.
    press("z");
    EXPECT_EQ(app.screen.help_position, 0);

    test::show_screen(app, DisplayMode::Latest);
    app.screen.hooked = true;
    app.map.show_all = false;
    // Moves the clock so that a key time left from the presses above could not pass for the new
    // one.
    plat.clk.advance(5);
    press("z");
    EXPECT_FALSE(app.screen.hooked);
    EXPECT_TRUE(app.map.show_all);
    EXPECT_EQ(app.screen.last_key_time, plat.clk.seconds());
}

TEST_F(DispatcherTest, AltZKeepsTheOwnRows) {
    StationTables& t = app.tables;
    // The own rows sit in slot 0, which count() leaves out. Clearing must therefore bring both
    // counts to 0, drop the tracked slot to -1 and still leave these two records in place.
    set_row(t.posits, 0, fit("OWN", kPositsWidth));
    set_row(t.latest, 0, fit("OWN beacon", kLatestWidth));
    add_position(t, "K1AAA", "230700 ");
    add_beacon_station(t, "K1AAA", "230700 ");
    t.tracked = 1;
    press(ext(44));
    EXPECT_EQ(t.posits.count(), 0);
    EXPECT_EQ(t.latest.count(), 0);
    EXPECT_EQ(t.tracked, -1);
    EXPECT_EQ(rtrim(t.posits.record(0)), "OWN");
    EXPECT_EQ(rtrim(t.latest.record(0)), "OWN beacon");
    EXPECT_EQ(app.screen.last_command, "L");
}

TEST_F(DispatcherTest, ShiftF4FlipsBeeps) {
    press(ext(87));
    EXPECT_TRUE(app.settings.beeps_off);
    EXPECT_EQ(plat.at(4, 1, 16), " Beeps are  OFF ");
}

TEST_F(DispatcherTest, AltSAsksThePeriods) {
    // Queued directly instead of through press(), which would dispatch before the two answers are
    // there.
    plat.press(ext(31));
    plat.type_line("30");
    plat.type_line("600");
    ASSERT_TRUE(dispatch_key(app));
    EXPECT_EQ(app.settings.refresh_period, 30);
    EXPECT_EQ(app.settings.posit_period, 600);
}

// Alt-B takes a text up to what the LATEST record holds (103 characters
// after column 25), running on from row 23 to row 24; the record keeps it
// whole for the beacon, and rows 24-25 show it as B does.
TEST_F(DispatcherTest, AltBTakesABeaconTextAsLongAsTheRecordHolds) {
    // The text starts at column 26, so 55 characters end at column 80, the last one shown on row
    // 24, and 54 stop one short. 103 reach column 128; of 110 the last 7 are dropped.
    const struct {
        size_t typed, kept;
    } cases[] = {{20, 20}, {54, 54}, {55, 55}, {103, 103}, {110, 103}};
    for (const auto& c : cases) {
        std::string text;
        // Running letters rather than one repeated character, so that a lost or shifted character
        // shows in the comparison.
        for (size_t i = 0; i < c.typed; ++i) text += char('A' + i % 26);
        plat.press(ext(48));  // Alt-B
        plat.type_line(text);
        ASSERT_TRUE(dispatch_key(app));
        const std::string& rec = app.tables.latest.record(0);
        EXPECT_EQ(rtrim(columns_from(rec, 26)), text.substr(0, c.kept)) << c.typed;
        // The label takes 17 columns and record columns 18 to 80 the other 63, filling the row;
        // row 25 goes on from column 81.
        EXPECT_EQ(plat.row(24), pad(" Beacon Text is: " + std::string(columns(rec, 18, 63)), 80)) << c.typed;
        EXPECT_EQ(rtrim(plat.row(25)), rtrim(columns(rec, 81, 79))) << c.typed;
    }
}

TEST_F(DispatcherTest, CtrlIInitializesAndQueriesTheNetTwice) {
    app.settings.query_repeats = 0;
    plat.press("\t");
    ASSERT_TRUE(dispatch_key(app));
    EXPECT_EQ(app.settings.query_repeats, 2);
}

TEST_F(DispatcherTest, QuitScreenResumesOnAnyOtherKey) {
    plat.press("Q");
    // Enter is read by the quit screen itself, inside the same dispatch, and counts as any key
    // other than Q.
    plat.press("\r");
    ASSERT_TRUE(dispatch_key(app));
    EXPECT_EQ(plat.at(1, 1, 30), "KOVA HAS RESUMED PROCESSING...");
    EXPECT_EQ(plat.at(23, 1, 26), "Enter next KOVA command...");
}

// An empty answer to the beacon question sends 120, and a typed 0 is sent as 0. The UN line goes
// out when GATE is one of the digipeaters in the path. A KISS TNC gets neither B E nor the
// question.
TEST_F(DispatcherTest, QuitRestoresTheTncAndEnds) {
    const struct {
        const char* answer;  // to the TNC beacon question; nullptr: none asked
        const char* path;
        bool kiss;
        std::vector<std::string> sent;
    } cases[] = {
        {"", "RELAY", false, {"\x03", "B E 120\r", "Echo on\r", "Flow on\r", "BK on\r", "AUTO ON\r"}},
        {"0", "GATE,WIDE", false,
         {"\x03", "B E 0\r", "Echo on\r", "Flow on\r", "BK on\r", "AUTO ON\r", "UN KOVA VIA RELAY\r"}},
        // GATE in any case, as the TNC takes it.
        {"0", "relay,gate", false,
         {"\x03", "B E 0\r", "Echo on\r", "Flow on\r", "BK on\r", "AUTO ON\r", "UN KOVA VIA RELAY\r"}},
        {"0", "Gate", false,
         {"\x03", "B E 0\r", "Echo on\r", "Flow on\r", "BK on\r", "AUTO ON\r", "UN KOVA VIA RELAY\r"}},
        // A KISS TNC has no beacon of its own: no question, no B E.
        {nullptr, "RELAY", true, {"\x03", "Echo on\r", "Flow on\r", "BK on\r", "AUTO ON\r"}},
    };
    for (const auto& c : cases) {
        FakePlatform p;
        App a(p);
        choose_screen_mode(a);
        a.settings.tnc_present = true;
        a.settings.unproto_path = c.path;
        a.link.tnc_call = "W1ABC";
        // Opened through the program's own routine, unlike in the fixture, so that the call handed
        // to the port can be checked.
        open_tnc_channel(a);
        // Borrowed: the App owns the channel, so this pointer is good only as long as the App
        // keeps it.
        test::FakeSerial* tnc = p.channels.back();
        EXPECT_EQ(tnc->start_call, "W1ABC") << "the port is given the configured call";
        // Has to come after the opening, where the fake channel's start_as_tnc answers false.
        a.link.kiss = c.kiss;  // as a KISS channel answers
        // The first q brings up the quit screen and the second confirms it.
        p.press("q");
        p.press("q");
        // No line is queued when no question is expected, since the next question would take it as
        // its answer.
        if (c.answer) p.type_line(c.answer);
        p.type_line("", 1);  // the save's name question, after the TNC commands: BACKUP.BK
        try {
            // Quitting does not return: it must throw ProgramExit with code 0, and coming back
            // from the call fails the test.
            dispatch_key(a);
            FAIL() << "did not end";
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, 0);
        }
        EXPECT_EQ(tnc->sent, c.sent);
        EXPECT_EQ(p.beeps, 2);  // the TNC restored, the backup saved
        EXPECT_EQ(p.at(16, 1, 68), "   KOVA may have modified a few of your TNC parameters as follows:  ");
        EXPECT_TRUE(std::filesystem::exists(p.file("BACKUP.BK")));
        EXPECT_EQ(p.at(10, 3, 16) == "KOVA has enabled", !c.kiss);
    }
}

// Alt-L reloads BACKUP.BK and leaves the LATEST list to show, at its last page.
TEST_F(DispatcherTest, ReloadLeavesTheLatestListAtItsLastPage) {
    // The temporary stream closes at the end of this statement, so the file is complete before
    // Alt-L reads it.
    std::ofstream(plat.file("BACKUP.BK"), std::ios::binary)
        << " 2             2             1             2 \r\n"
           " 40.5 -10.125  2 \r\n"
           "K1ABC     241201 /Hello from K1ABC\r\n"
           "W2XYZ-9   241201 NEW\r\n"
           "K1ABC     241200 @241200/4030.00N/07400.00W>090/010/mobile\r\n"
           "BALLOON   241200 +241150/4031.50N/07401.25W/\r\n"
           "K1ABC     241201 /Hello from K1ABC\r\n"
           " 13  5  0  14  0  1 ";
    press(ext(key::alt_scan('L')));
    EXPECT_EQ(app.tables.latest.count(), 2);
    EXPECT_EQ(app.screen.last_command, "L");
    EXPECT_EQ(app.lists.first_latest, 0);  // the last page is the first
    EXPECT_EQ(app.screen.mode, DisplayMode::Latest);
}

TEST_F(DispatcherTest, KeyTablesHoldOnlyBuiltCommands) {
    for (char k : {'C', 'Q', ctrl('C'), ctrl('G'), ctrl('H'), ctrl('N'), ctrl('O'), ctrl('Q'), ctrl('U'), ctrl('X')})
        EXPECT_NE(single_key_handler(k), nullptr) << int(k);
    // Having no handler is no error: the tests above press v and z, and dispatch_key still returns
    // true and does its common end.
    for (char k : {'V', 'Y', 'Z', '\x1b', ctrl('E'), ctrl('K')}) EXPECT_EQ(single_key_handler(k), nullptr) << int(k);
    for (int s : {46, 31, 44, 87}) EXPECT_NE(extended_key_handler((unsigned char)s), nullptr) << s;
}

}  // namespace
}  // namespace kova
