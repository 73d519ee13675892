// The hooked station is the operator's choice: Del and A act on the station
// the screen names as hooked, whatever reception touched since.
#include <gtest/gtest.h>

#include "app/app.h"
#include "base/numbers.h"
#include "base/trap.h"
#include "link/receive.h"
#include "map/cursor.h"
#include "stations/tables.h"
#include "support/app_setup.h"
#include "support/fake_platform.h"
#include "support/table_rows.h"
#include "ui/dispatcher.h"

namespace kova {
namespace {

using test::FakePlatform;

struct HookedTest : ::testing::Test {
    FakePlatform plat;
    App app{plat};
    HookedTest() {
        choose_screen_mode(app);
        app.settings.tnc_kind = "TNC";  // the ALL list is a TNC's
        test::show_screen(app, DisplayMode::Map);
        StationTables& t = app.tables;
        for (const char* call : {"N1ONE", "N2TWO", "N3THR"}) {
            int slot = add_position(t, call, "151200 ");
            t.posits.set_record(slot, fit(station_key(call) + "151200 !151200/3900.00N/07700.00W-", kPositsWidth));
            add_beacon_station(t, call, "151200 ");
            store_log_line(t, station_key(call) + "151200 /beacon of " + call);
        }
        // Hook N2TWO, as Enter at the cursor or a click does.
        t.current_posits = find_position(t, "N2TWO");
        hook_current_entry(app);
        // Then another station is heard: reception makes it the current row.
        process_monitor_line(app, "N3THR>APRS:!3901.00N/07700.00W-moved");
        EXPECT_EQ(call_of(t.posits.record(t.current_posits)), "N3THR");
        EXPECT_EQ(plat.row(22).substr(0, 12), "Hooked N2TWO");
    }
    static std::string call_of(std::string_view rec) { return rtrim(columns(rec, 1, kKeyLen)); }
    void press(const std::string& k) {
        plat.press(k);
        ASSERT_TRUE(dispatch_key(app));
    }
};

TEST_F(HookedTest, DelDeletesTheHookedStationNotTheOneHeardLast) {
    press(key::extended(key::kDel));
    StationTables& t = app.tables;
    EXPECT_EQ(find_position(t, "N2TWO"), -1);
    EXPECT_GE(find_position(t, "N1ONE"), 1);
    EXPECT_GE(find_position(t, "N3THR"), 1);
    EXPECT_EQ(t.posits.count(), 2);
}

TEST_F(HookedTest, AListsOnlyTheHookedStationsBeacons) {
    press("A");
    std::string screen;
    for (int r = 1; r <= 25; ++r) screen += plat.row(r) + "\n";
    EXPECT_NE(screen.find("beacon of N2TWO"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("beacon of N3THR"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("beacon of N1ONE"), std::string::npos) << screen;
}

}  // namespace
}  // namespace kova
