#include "support/table_rows.h"
#include "map/cursor.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "stations/tables.h"
#include "support/app_setup.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

// The clock at midnight the test moves by hand; waiting with no keys left
// ends the run.
struct CursorReadoutTest : ::testing::Test {
    test::FakePlatform plat;
    App app{plat};
    CursorReadoutTest() {
        plat.clk.now = 0;
        plat.clk.day = 23;
        plat.exit_when_idle = 99;
    }
};

// The bottom rows of a station shown by "+" or a hook: its beacon on row 24
// when it has a LATEST row, else a blank row (not the station shown before).
TEST_F(CursorReadoutTest, AStationWithoutABeaconShowsNoneOnRow24) {
    choose_screen_mode(app);
    test::show_screen(app, DisplayMode::Map);
    StationTables& t = app.tables;
    int heard = add_position(t, "W1AW", "231200 ");
    set_row(t.posits, heard, fit("W1AW      231200 !******/3900.00N/07700.00W-", kPositsWidth));
    int j = add_beacon_station(t, "W1AW", "231200 ");
    set_row(t.latest, j, fit("W1AW      231200 Net tonight", kLatestWidth));
    int object = add_position(t, "DOG", "231200 ");
    set_row(t.posits, object, fit("DOG       231200 !******/3901.00N/07700.00W'", kPositsWidth));
    const struct {
        int slot;
        const char* row24;
    } cases[] = {{heard, "Bcn:Net tonight"}, {object, ""}, {heard, "Bcn:Net tonight"}};
    for (const auto& c : cases) {
        t.current_posits = c.slot;
        show_entry(app);
        EXPECT_TRUE(plat.row(24).starts_with(c.row24)) << c.slot << ": " << plat.row(24);
        if (std::string_view(c.row24).empty()) {
            EXPECT_EQ(rtrim(plat.row(24)), "") << c.slot;
        }
    }
}

TEST_F(CursorReadoutTest, ReadoutWaitsForTheKeysToPause) {
    app.settings.map_range = 64;
    app.coords.cursor_lat = 38.98083f;
    app.coords.cursor_lon = 76.48333f;
    app.screen.last_key_time = 100.0;
    plat.clk.now = 100.05;
    show_position_readout(app);
    EXPECT_EQ(app.coords.current_position_text, "/3858.84N/07628.99W");  // set at once
    EXPECT_TRUE(app.coords.readout_pending);
    EXPECT_TRUE(cursor_readout_pending(app));  // what the dispatcher asks
    EXPECT_EQ(plat.screen().row_text(1), std::string(80, ' '));

    plat.clk.now = 100.2;
    cursor_readout(app);
    EXPECT_FALSE(app.coords.readout_pending);
    EXPECT_EQ(plat.screen().row_text(1).substr(0, 16), " Rng  64 Miles  ");
    EXPECT_EQ(plat.screen().row_text(2).substr(0, 15), " Lat  38 58.84N");
    EXPECT_EQ(plat.screen().row_text(3).substr(0, 15), " Lon 076 28.99W");
    int bottom = app.geo.row_bottom(3);
    EXPECT_EQ(plat.screen().pixel(126, bottom), 12);
    EXPECT_EQ(plat.screen().pixel(0, 0), 12);
    EXPECT_EQ(plat.screen().pixel(127, bottom), 0);
}

TEST_F(CursorReadoutTest, ReadoutUsesTheClockDifferenceEitherWay) {
    app.screen.last_key_time = 50.0;
    plat.clk.now = 49.95;  // a key time ahead of the clock by less than 0.1
    show_position_readout(app);
    EXPECT_TRUE(app.coords.readout_pending);
    app.screen.last_key_time = 86399.95;  // the last key just before midnight
    plat.clk.now = 0.02;
    show_position_readout(app);
    EXPECT_FALSE(app.coords.readout_pending);
    EXPECT_EQ(app.coords.current_position_text, "/0000.00N/00000.00W");
}

TEST_F(CursorReadoutTest, ReadoutRectangleFollowsTheRowHeight) {
    app.geo = geometry_for(ScreenMode::Cga640x200x16);
    plat.set_screen_mode(ScreenMode::Cga640x200x16);
    plat.clk.now = 10;
    show_position_readout(app);
    EXPECT_EQ(plat.screen().pixel(126, 23), 12);  // bottom of row 3 with 8-pixel rows
}

}  // namespace
}  // namespace kova
