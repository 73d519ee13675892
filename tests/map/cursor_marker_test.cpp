// The cursor marker over a symbol: on the tidy map it is outlined, stays
// on top of what is plotted after it, and leaves the symbol whole when it
// moves on; the original black ring cut a hole into it.
#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "support/table_rows.h"
#include "base/screen_areas.h"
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

// plot_entry takes the marker off only when a plot reaches its patch; the
// screen must be byte for byte the one of taking it off and putting it
// back around every plot. Stations near and on the cursor, with symbols
// that are filled, dead-reckoned lines, heading vectors and calls, text
// written across the marker and the marker moved, in a random mix.
TEST(MarkerAroundPlots, SameScreenAsTakingItOffForEveryPlot) {
    test::PlotFixture lazy, every;
    std::mt19937 rng(28);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const char symbols[] = "[>-o#/_\\Ik*Oy";
    auto record = [&](int slot) {
        char lat[16], lon[16], cs[16];
        std::snprintf(lat, sizeof lat, "%07.2fN", 3900.0 + any(-150, 150) / 100.0);
        std::snprintf(lon, sizeof lon, "%08.2fW", 7700.0 + any(-200, 200) / 100.0);
        int course = any(0, 3) ? any(0, 359) : 0, speed = any(0, 2) ? any(0, 60) : 0;
        std::snprintf(cs, sizeof cs, "%03d/%03d", course, speed);
        std::string call = "N" + std::to_string(slot) + "ABC";
        call.resize(9, ' ');
        std::string heard = any(0, 4) ? "151200" : "150900";  // now and then old
        return fit(call + " " + heard + " " + std::string(1, "@!*+z"[any(0, 4)]) + "151150/" + lat + "/" + lon +
                       symbols[any(0, int(sizeof symbols) - 2)] + cs + "Test",
                   80);
    };
    for (test::PlotFixture* f : {&lazy, &every}) {
        f->app.settings.tidy_map = true;
        f->app.tables.posits.resize(20);
        f->app.coords.marker_x = 320;
        f->app.coords.marker_y = 175;
        draw_cursor_marker(f->app);
    }
    int slow_plots = 0;
    for (int step = 0; step < 3000; ++step) {
        int op = any(0, 19), slot = any(1, 20);
        std::string rec = record(slot);
        int x = 320 + any(-40, 40), y = 175 + any(-30, 30), row = any(11, 14), col = any(36, 44);
        for (test::PlotFixture* f : {&lazy, &every}) {
            App& app = f->app;
            set_row(app.tables.posits, slot, rec);
            if (op == 0) {  // text across the marker's rows
                write_at(app, row, col, "W1XYZ-7");
            } else if (op == 1) {  // the marker moves
                erase_cursor_marker(app);
                app.coords.marker_x = x;
                app.coords.marker_y = y;
                draw_cursor_marker(app);
            } else if (op == 2) {
                f->screen().line(x - 30, y, x + 30, y - 8, 9);
            } else if (f == &lazy) {
                slow_plots += !f->screen().watch_untouched();
                plot_entry(app, slot);
            } else {
                erase_cursor_marker(app);
                app.map.plot.plotting_slot = slot;
                plot_one_entry(app, unpack_entry(app.tables.posits.record(slot), app.tables.posits[slot].mark));
                app.map.plot.plotting_slot = -1;
                draw_cursor_marker(app);
            }
        }
        ASSERT_EQ(lazy.screen().pixels(), every.screen().pixels()) << "step " << step << " op " << op;
    }
    // Both ways were taken: plots after text over the marker take it off first.
    EXPECT_GT(slow_plots, 20);
}

}  // namespace
}  // namespace kova
