/*
 * Runs the station lists on a fake platform: tables are filled directly or keys are sent through
 * the dispatcher, and the screen rows, list state and table records are then compared. A list has
 * to be shown before its pointer is moved, since showing it puts the pointer one row above the
 * first entry. Entry 0 is the own row, so added stations count from 1. On a page, screen row 6
 * holds the first entry and row 22 the one 16 further on.
 */
#include "support/table_rows.h"
#include "ui/lists.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "base/trap.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/channels.h"
#include "map/map_state.h"
#include "stations/tables.h"
#include "support/app_setup.h"
#include "support/fake_platform.h"
#include "ui/dispatcher.h"

namespace kova {
namespace {

using test::FakePlatform;

// Puts a scan code into the string form that press() takes, so arrow keys go the same way as
// letters.
std::string ext(int scan) { return key::extended((unsigned char)scan); }

struct ListsTest : ::testing::Test {
    // Must stand before app: members are built in the order they are declared, and app is
    // constructed from plat.
    FakePlatform plat;
    App app{plat};
    ListsTest() {
        choose_screen_mode(app);
        test::set_time_group(app, "231200");
        plat.exit_when_idle = 99;  // a question with no key queued ends the test
    }
    // A failed ASSERT here leaves only press(), not the test that called it, so the lines after
    // the call still run.
    void press(const std::string& k) {
        plat.press(k);
        ASSERT_TRUE(dispatch_key(app));
    }
    // Appends the blank that follows the time group in a record and hands back what add_position
    // returns.
    int add(const std::string& call, const std::string& dtg) {
        int k = add_position(app.tables, call, dtg + " ");
        return k;
    }
};

// Only the size of the difference counts, with no wrap at the month's end: 1 against 31 gives 30,
// not 1.
TEST(KillOldBeacons, DayDifferenceIsOfTheDaysAsTheyStand) {
    EXPECT_EQ(beacon_day_difference(1, 31), 30);  // killed on the 1st
    EXPECT_EQ(beacon_day_difference(23, 22), 1);  // yesterday stays
    EXPECT_EQ(beacon_day_difference(23, 23), 0);
}

TEST_F(ListsTest, TheAllListsLastLineStandsAboveTheControlPanel) {
    // Line n stands on row n + 4 until row 23 is reached: 18 lines end on row 22, 19 on row 23,
    // and longer lists stay there.
    const struct {
        int lines;
        int last_row;  // where the last line is seen
    } cases[] = {{1, 5}, {18, 22}, {19, 23}, {20, 23}, {21, 23}, {36, 23}};
    for (const auto& c : cases) {
        StationTables& t = app.tables;
        // Starts the log afresh, so each case holds just its own lines.
        t.all_index = 0;
        for (int i = 1; i <= c.lines; ++i) store_log_line(t, "W" + std::to_string(i) + "XYZ    231200 beacon " + std::to_string(i));
        // Integer division gives one blank for each full 18 lines: none for 1, one for 18 to 21,
        // two for 36.
        for (int pause = 0; pause < c.lines / 18; ++pause) plat.press(" ");  // each page's pause
        show_list(app, 'A');
        std::string last = "W" + std::to_string(c.lines) + "XYZ    231200 beacon " + std::to_string(c.lines);
        EXPECT_EQ(rtrim(plat.row(c.last_row)), last) << c.lines;
        EXPECT_EQ(plat.row(kPanelRow), pad(control_panel_text(app.settings, tnc_port_down(app)), 80)) << c.lines;
        // A key left unread would otherwise answer a pause in the next case.
        plat.keys.clear();
    }
}

TEST_F(ListsTest, PointerRowsAndItsLimits) {
    for (int i = 0; i < 30; ++i) add("S" + std::to_string(i), "231200");
    test::show_screen(app, DisplayMode::Map);
    show_list(app, 'P');
    EXPECT_EQ(pointed_row(app, app.lists.first_posits), -1);  // one row above the list
    move_list_pointer(app, 1);
    EXPECT_EQ(pointed_row(app, 0), 0);
    // Forty steps are more than the page holds, so the pointer has to stop at its limit by itself;
    // the same goes for the way back up.
    for (int i = 0; i < 40; ++i) move_list_pointer(app, 1);
    EXPECT_EQ(pointed_row(app, 0), 16);  // the page's last row
    for (int i = 0; i < 40; ++i) move_list_pointer(app, -1);
    EXPECT_EQ(pointed_row(app, 0), -1);
    // Takes a screen row, not an entry: row 8 less the first list row 6 gives entry 2.
    point_at_row(app, 8);
    EXPECT_EQ(pointed_row(app, 0), 2);
}

TEST_F(ListsTest, EnterOnRowsOutsideTheListDoesNothing) {
    // The own row alone: the pointer at its start, then past the one row.
    press("P");
    press("\r");
    EXPECT_EQ(plat.row(25).find("CMDS"), std::string::npos);
    // Two steps lead from above the list over the own row 0 to row 1, where no entry stands.
    press(ext(key::kDown));
    press(ext(key::kDown));
    press("\r");
    EXPECT_EQ(plat.row(25).find("CMDS"), std::string::npos);
    press("L");
    press(ext(key::kDown));
    press(ext(key::kDown));
    press("\r");
    EXPECT_EQ(plat.row(25).find("HOOKED"), std::string::npos);
}

TEST_F(ListsTest, DeletingAnEntryKeepsTheFollowingEntriesOwnValues) {
    StationTables& t = app.tables;
    for (const char* c : {"A", "B", "C", "D"}) add(c, "231200");
    // Entries 1 to 4 are A to D, so C at 3 and D at 4 get values that differ from the defaults and
    // from each other. Once B at 2 is deleted, each set must have moved down one place with its
    // station.
    row(t.posits, 3).mark = true;
    row(t.posits, 3).send_interval = 64;
    row(t.posits, 3).send_time = 1234;
    row(t.posits, 4).send_interval = 16;
    // These two hold entry numbers, so they must drop by one as well: tracked stays on D (4 to 3)
    // and the alarm on C (3 to 2).
    t.tracked = 4;
    t.alarm_station = 3;
    app.screen.hooked = true;
    delete_posits_entry(app, 2);
    EXPECT_EQ(t.posits.count(), 3);
    EXPECT_EQ(t.posits.record(2).substr(0, 1), "C");
    EXPECT_TRUE(truth(t.posits[2].mark));
    EXPECT_EQ(t.posits[2].send_interval, 64);
    EXPECT_EQ(t.posits[2].send_time, 1234);
    EXPECT_EQ(t.posits[3].send_interval, 16);
    EXPECT_EQ(t.tracked, 3);
    EXPECT_EQ(t.alarm_station, 2);
    EXPECT_FALSE(app.screen.hooked);
    delete_posits_entry(app, 0);  // never the own row
    EXPECT_EQ(t.posits.count(), 3);
}

TEST_F(ListsTest, OrderingEmptyAndSingleListsLeavesThemWhole) {
    // With no stations the key still switches to the latest list and leaves the count at 0.
    press("O");
    EXPECT_EQ(app.tables.posits.count(), 0);
    EXPECT_EQ(app.screen.mode, DisplayMode::Latest);
    add("ONLY", "231100");
    app.tables.tracked = 1;
    press("O");
    EXPECT_EQ(app.tables.tracked, 1);
}

TEST_F(ListsTest, PageFieldAndRowsOfTheSecondPage) {
    for (int i = 1; i <= 40; ++i) add_beacon_station(app.tables, "S" + std::to_string(i), "231200 ");
    // Page two starts at entry 16 and ends at 16 + 16 = 32, so S16 and S32 are its outer rows.
    app.lists.first_latest = 16;
    show_list(app, 'L');
    EXPECT_EQ(plat.row(5).substr(68, 10), "Pg 2 of 3 ");
    EXPECT_EQ(plat.row(6).substr(0, 4), "S16 ");
    EXPECT_EQ(plat.row(22).substr(0, 4), "S32 ");
    EXPECT_EQ(app.lists.latest_last, 32);
    // Far past the end (the list shrank): back to the last page.
    app.lists.first_latest = 200;
    show_list(app, 'L');
    // The start is pulled back to the last entry's number, 40, not to a multiple of 16.
    EXPECT_EQ(app.lists.first_latest, 40);
}

TEST_F(ListsTest, CmdsKeysOnTheRowUnderThePointer) {
    StationTables& t = app.tables;
    add("OBJ", "231200");
    // Shows the list anew each time, which resets the pointer, so two steps always reach OBJ. The
    // key is queued first because posits_commands reads it.
    auto cmds = [&](const std::string& key) {
        show_list(app, 'P');
        move_list_pointer(app, 1);
        move_list_pointer(app, 1);  // row 1
        plat.press(key);
        posits_commands(app);
    };
    plat.clk.now = 5000;
    cmds("U");
    EXPECT_EQ(t.posits.record(1).substr(17, 1), "+");  // an own object now
    EXPECT_EQ(t.posits[1].send_interval, 8);
    EXPECT_EQ(t.posits[1].send_time, 5000);  // due now
    cmds("Q");
    EXPECT_EQ(t.posits.record(1).substr(17, 1), "*");  // no longer sent
    cmds("K");
    EXPECT_EQ(t.posits.record(1).substr(33, 1), "_");
    // The mark is a toggle; entry 1 shows it on screen row 7, one below the own row.
    cmds("#");
    EXPECT_TRUE(truth(t.posits[1].mark));
    EXPECT_EQ(plat.row(7).substr(9, 1), "#");
    cmds("#");
    EXPECT_FALSE(truth(t.posits[1].mark));
    // T and A also toggle: a second press on the same entry sets the number back to -1, meaning
    // none.
    cmds("T");
    EXPECT_EQ(t.tracked, 1);
    cmds("T");
    EXPECT_EQ(t.tracked, -1);
    cmds("A");
    EXPECT_EQ(t.alarm_station, 1);
    t.alarm = true;
    cmds("A");
    EXPECT_EQ(t.alarm_station, -1);
    EXPECT_FALSE(t.alarm);  // cleared with it
    app.settings.up = false;
    // The clock moves on so that a send time wrongly made due would read 6000 instead of 5000.
    plat.clk.now = 6000;
    cmds("U");
    EXPECT_EQ(t.posits[1].send_time, 5000);  // uplink off: not made due
}

TEST_F(ListsTest, AReceivedLineIsRewrittenOnlyWhereThePageShowsIt) {
    StationTables& t = app.tables;
    for (int i = 1; i <= 40; ++i) add_beacon_station(t, "S" + std::to_string(i), "231200 ");
    show_list(app, 'L');
    move_list_pointer(app, 1);
    double pointer = app.lists.pointer_y;
    put_record(t.latest, 3, latest_col::kText, "changed");
    // Entry 3 is on the first page, at row 6 + 3 = 9.
    latest_screen_line(app, 3);
    EXPECT_EQ(plat.row(9).substr(0, 25), "S3        231200 changed ");
    // Off the page: nothing on the screen changes.
    plat.screen().locate(24, 1);
    plat.screen().print("marker");
    // Entry 30 lies beyond the page's last entry, 16, so the marker must survive.
    latest_screen_line(app, 30);
    EXPECT_EQ(plat.row(24).substr(0, 6), "marker");
    // A new station: the page again, its pointer where it was.
    add_beacon_station(t, "NEW", "231200 ");
    // Entry 41 is off the page too, but being new it brings a full redraw, which wipes the marker.
    latest_screen_line(app, 41);
    EXPECT_NE(plat.row(24).substr(0, 6), "marker");
    EXPECT_EQ(app.lists.pointer_y, pointer);
    EXPECT_EQ(plat.row(5).substr(68, 10), "Pg 1 of 3 ");
}

}  // namespace
}  // namespace kova
