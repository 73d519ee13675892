// Call labels on a crowded map: the demo's stations at a window range of 32
// miles. On the tidy map every word on the map rows is one whole call (no
// two run together or over each other); the original drawing runs them
// together there, which shows the fixture is crowded enough to tell.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <sstream>
#include <string>

#include "support/table_rows.h"
#include "base/geometry.h"
#include "base/numbers.h"
#include "app/scheduler.h"
#include "link/link_platform.h"
#include "link/receive.h"
#include "map/plot.h"
#include "map/projection.h"
#include "sim/demo_traffic.h"
#include "base/dtg.h"
#include "support/app_setup.h"

namespace kova {
namespace {

struct DemoMap {
    test::LinkRig rig;
    App& app = rig.app;

    explicit DemoMap(bool tidy) {
        app.settings.tidy_map = tidy;
        rig.plat.set_screen_mode(ScreenMode::Ega640x350);
        app.geo = geometry_for(ScreenMode::Ega640x350);
        app.settings.map_lat = 38.9;
        app.settings.map_lon = 77.0;
        app.settings.map_range = 32;
        app.map.centre_cos = std::cos(38.9 / 57.296);
        app.map.proj = make_projection(38.9, 77.0, 32, app.map.centre_cos, app.geo, 0, 0, 0);
        test::show_screen(app, DisplayMode::Map);
        set_row(app.tables.posits, 0, fit("N0DEMO    151200 @151200/3854.00N/07700.00W-KOVA demo station", 80));
        // A quarter of an hour of the demo's channel.
        sim::DemoTraffic demo(rig.plat.clk, sim::DemoOptions{});
        double end = rig.plat.clk.monotonic() + 900;
        for (auto t = demo.next_time(); t && *t <= end; t = demo.next_time()) {
            rig.plat.clk.advance_to(std::max(*t, rig.plat.clk.monotonic()));
            process_monitor_line(app, demo.take_line());
        }
        // The picture as a redraw makes it, at the present time.
        update_dtg(app);
        rig.plat.screen().clear(0);
        forget_drawn(app.map.plot);
        plot_all_entries(app);
    }

    std::set<std::string> calls() const {
        std::set<std::string> out;
        for (int i = 0; i <= app.tables.posits.count(); ++i) out.insert(rtrim(columns(app.tables.posits.record(i), 1, 9)));
        return out;
    }

    // Words on the map rows that are not exactly a call, and the calls seen.
    std::vector<std::string> strays(std::set<std::string>& seen) {
        std::set<std::string> all = calls();
        std::vector<std::string> bad;
        for (int row = 4; row <= 22; ++row) {
            std::istringstream words(rig.plat.screen().row_text(row));
            for (std::string w; words >> w;) {
                if (all.count(w)) seen.insert(w);
                else bad.push_back(w);
            }
        }
        return bad;
    }
};

TEST(CallLabels, NoTwoRunTogetherAtThirtyTwoMiles) {
    DemoMap m(true);
    ASSERT_GE(m.app.tables.posits.count(), 10);
    std::set<std::string> seen;
    std::vector<std::string> bad = m.strays(seen);
    EXPECT_TRUE(bad.empty()) << "run together: " << ::testing::PrintToString(bad);
    // Most calls still find a free side.
    EXPECT_GE(seen.size(), 8u) << ::testing::PrintToString(seen);
}

TEST(CallLabels, TheOriginalDrawingRunsThemTogether) {
    DemoMap m(false);
    std::set<std::string> seen;
    EXPECT_FALSE(m.strays(seen).empty()) << m.rig.plat.screen().dump();
}

TEST(CallLabels, ALabelMovesToAFreeSideOrIsLeftOut) {
    // Three stations side by side: the second call cannot stand right of
    // its symbol (the first call is there), so it goes left, above or
    // below; nothing is written over anything.
    DemoMap m(true);
    PlotState& ps = m.app.map.plot;
    forget_drawn(ps);
    EXPECT_TRUE(claim_label_cells(ps, 5, 10, 6, 1));
    EXPECT_FALSE(claim_label_cells(ps, 5, 15, 3, 2));   // over it
    EXPECT_FALSE(claim_label_cells(ps, 5, 16, 3, 2));   // touching it
    EXPECT_TRUE(claim_label_cells(ps, 5, 17, 3, 2));    // a blank between
    EXPECT_TRUE(claim_label_cells(ps, 5, 10, 6, 1));    // its own cells again
    EXPECT_TRUE(claim_label_cells(ps, 4, 10, 6, 3));    // the row above
    EXPECT_FALSE(claim_label_cells(ps, 5, 78, 4, 4));   // past column 80
    EXPECT_FALSE(claim_label_cells(ps, 26, 1, 4, 4));   // below row 25
}

}  // namespace
}  // namespace kova
