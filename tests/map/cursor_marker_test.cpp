// The cursor marker over a symbol: on the tidy map it is outlined, stays
// on top of what is plotted after it, and leaves the symbol whole when it
// moves on; the original black ring cut a hole into it.
#include <gtest/gtest.h>

#include <vector>

#include "support/table_rows.h"
#include "instruments/coords.h"
#include "map/plot.h"
#include "map/plot_fixture.h"
#include "map/symbols.h"
#include "map/cursor.h"

namespace kova {
namespace {

struct MarkerTest : ::testing::TestWithParam<bool> {
    test::PlotFixture f;
    MarkerTest() { f.app.settings.tidy_map = GetParam(); }

    std::vector<uint8_t> patch(int cx, int cy) {
        std::vector<uint8_t> p;
        for (int y = cy - 8; y <= cy + 8; ++y)
            for (int x = cx - 10; x <= cx + 10; ++x) p.push_back(f.px(x, y));
        return p;
    }
};

TEST_P(MarkerTest, MovingOffASymbolLeavesItWholeOnlyOnTheTidyMap) {
    // A yellow own object ("+" kind) drawn as a filled "[" square at 320, 175.
    draw_symbol(f.app, '[', 320, 175, 14);
    std::vector<uint8_t> before = patch(320, 175);
    CoordState& cs = f.app.coords;
    cs.marker_x = 320;
    cs.marker_y = 175;
    draw_cursor_marker(f.app);
    // Over a yellow symbol the marker shows by its black outline.
    bool black_ring = false;
    for (int x = 320 - 5; x <= 320 + 5; ++x) black_ring |= f.px(x, 175) == 0;
    EXPECT_EQ(black_ring, GetParam());
    erase_cursor_marker(f.app);
    if (GetParam()) EXPECT_EQ(patch(320, 175), before);
    else EXPECT_NE(patch(320, 175), before);  // the black ring's hole
}

TEST_P(MarkerTest, StaysOnTopOfAStationPlottedUnderIt) {
    CoordState& cs = f.app.coords;
    cs.marker_x = 320;
    cs.marker_y = 175;
    draw_cursor_marker(f.app);
    // A station plotted at the cursor afterwards.
    f.app.tables.posits.resize(1);
    set_row(f.app.tables.posits, 1, fit("W3ABC     151200 !151200/3900.00N/07700.00W[Bbs", 80));
    plot_entry(f.app, 1);
    // The marker's yellow ring at radius 4 is still there on the tidy map.
    EXPECT_EQ(f.px(324, 175) == 14, GetParam());
}

INSTANTIATE_TEST_SUITE_P(TidyAndOriginal, MarkerTest, ::testing::Values(true, false));

}  // namespace
}  // namespace kova
