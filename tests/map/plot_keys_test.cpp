// The map-feature keys: the Select menu, the object-type question, the
// symbol and mark filters and the two plotting switches.
#include "support/table_rows.h"
#include "map/select_menu.h"
#include "ui/map_keys.h"

#include <gtest/gtest.h>

#include <string>

#include "base/numbers.h"
#include "map/plot.h"
#include "map/plot_fixture.h"
#include "ui/symbol_menu.h"
#include "stations/tables.h"
#include "ui/dispatcher.h"
#include "support/app_setup.h"

namespace kova {
namespace {

using test::PlotFixture;

// The receive time is the fixture's present stamp, so a station built here is zero hours old and
// is drawn in its own colour, not the grey of an old one. The tail starts at column 18, after the
// ten-column key, six digits and a blank.
std::string record(const std::string& call, const std::string& tail) {
    return fit(station_key(call) + "151200 " + tail, kPositsWidth);
}

struct KeysTest : PlotFixture, ::testing::Test {
    // Returned by reference, so a test that assigns through it changes the app's own flags.
    DisplayFlags& flags() { return app.map.flags; }
};

TEST_F(KeysTest, SelectAnswers) {
    using R = SelectRedraw;
    // Where before and after are equal, the row checks that the key leaves that flag alone. An
    // empty key asks for no redraw at all, while an unknown one such as Z still asks for the full
    // picture.
    const struct {
        const char* key;
        bool DisplayFlags::*flag;
        bool before, after;
        R redraw;
    } cases[] = {
        {"", &DisplayFlags::call, true, true, R::None},
        {"D", &DisplayFlags::dim, false, true, R::Show},
        {"D", &DisplayFlags::dim, true, false, R::Show},
        {"W", &DisplayFlags::water, true, false, R::Show},
        {"R", &DisplayFlags::road, false, true, R::Show},
        {"B", &DisplayFlags::boarder, true, false, R::Show},
        {"C", &DisplayFlags::call, true, false, R::Show},         // removing needs a new picture
        {"C", &DisplayFlags::call, false, true, R::PlotStations}, // adding draws over it
        {"H", &DisplayFlags::heading, true, false, R::Show},
        {"H", &DisplayFlags::heading, false, true, R::PlotStations},
        {"L", &DisplayFlags::label, true, false, R::Show},
        {"L", &DisplayFlags::label, false, true, R::Labels},
        {"M", &DisplayFlags::call, true, true, R::Show},
        {"Z", &DisplayFlags::call, true, true, R::Show},          // any other key still redraws
    };
    for (const auto& c : cases) {
        // Back to the defaults for each row, or a flag toggled by an earlier row would carry over
        // into this one.
        app.map.flags = DisplayFlags{};
        flags().*c.flag = c.before;
        EXPECT_EQ(apply_select_key(app, c.key), c.redraw) << c.key << c.before;
        EXPECT_EQ(flags().*c.flag, c.after) << c.key << c.before;
    }
}

TEST_F(KeysTest, SelectAllSetsTheFeaturesTogether) {
    flags().all = false;
    flags().water = flags().road = flags().call = false;
    flags().dim = true;
    // A flips the all flag and copies its new value to the other features, so a mixed start ends
    // with the same value everywhere. Dim is the exception: it is cleared when All goes on.
    EXPECT_EQ(apply_select_key(app, "A"), SelectRedraw::Show);
    // A reference, not a copy: the second loop below reads the same flags after A has been pressed
    // again.
    const DisplayFlags& f = flags();
    for (bool v : {f.all, f.water, f.road, f.boarder, f.call, f.label, f.heading}) EXPECT_TRUE(v);
    EXPECT_FALSE(f.dim);

    // The first A cleared Dim, so it is set again by hand to show that the second A does not touch
    // it.
    flags().dim = true;
    apply_select_key(app, "A");
    for (bool v : {f.all, f.water, f.road, f.boarder, f.call, f.label, f.heading}) EXPECT_FALSE(v);
    EXPECT_TRUE(f.dim);  // turning All off leaves Dim
}

TEST_F(KeysTest, SelectTintChangesTextColoursAndTheCentreMark) {
    apply_select_key(app, "T");
    EXPECT_EQ(app.screen.text_fg, 8);
    EXPECT_EQ(app.screen.text_bg, 15);
    EXPECT_EQ(screen().fg(), 8);
    app.map.flags.call = false;
    plot_one_entry(app, entry('@', 'q'));
    // One pixel right of the centre lies on the centre mark, which is 15 without the tint and 4
    // with it.
    EXPECT_EQ(px(321, 175), 4);

    apply_select_key(app, "T");
    EXPECT_EQ(app.screen.text_fg, 15);
    EXPECT_EQ(app.screen.text_bg, 0);
}

TEST_F(KeysTest, SelectMenuAsksClearsTheCaptionAndPlotsOverThePicture) {
    set_row(app.tables.posits, 0, record("OWN", "+151200/3900.00N/07700.00W["));
    flags().heading = false;
    screen().locate(1, 18);
    screen().print(" Features OFF = H ");
    // A lower-case key must work like the upper-case one. Turning headings on only adds to the
    // picture, so the stations are plotted over it without a full redraw.
    plat.press("h");
    select_menu(app);
    EXPECT_TRUE(flags().heading);
    EXPECT_EQ(screen().row_text(1).substr(17, 32), std::string(32, ' '));
    EXPECT_EQ(screen().row_text(23), std::string(80, ' '));  // prompt box closed
    // Three pixels right of and below the centre (320, 175) is inside the filled square of "[",
    // and kind + gives it colour 14.
    EXPECT_EQ(px(323, 178), 14);                             // own station drawn again
}

TEST_F(KeysTest, SelectMenuWithoutAnswerChangesNothing) {
    set_row(app.tables.posits, 0, record("OWN", "+151200/3900.00N/07700.00W["));
    double start = plat.clk.mono;
    // No key is queued, so the menu has to give up by itself. The own station is in the table so
    // that a stray plot would light the pixel tested below.
    select_menu(app);
    EXPECT_GT(plat.clk.mono - start, 15);  // the whole key wait
    EXPECT_TRUE(app.map.flags.call);
    EXPECT_FALSE(app.map.flags.dim);
    EXPECT_EQ(px(323, 178), 0);  // nothing plotted
}

TEST(ObjectMenu, KeysToSymbols) {
    // W is not in this table because choose_symbol takes it as the way into the weather menu. Keys
    // that are no menu letter, such as *, stand for themselves.
    const struct {
        const char* key;
        const char* symbol;
    } cases[] = {
        {"@", "@"}, {"A", "'"}, {"B", "["}, {"C", "o"}, {"D", "#"}, {"E", "!"}, {"F", ":"},
        {"G", "&"}, {"H", ")"}, {"I", "}"}, {"J", ","}, {"K", "+"}, {"L", "."}, {"M", "]"},
        {"N", "x"}, {"O", "/"}, {"P", ";"}, {"Q", "-"}, {"R", "="}, {"S", "~"}, {"T", "\\"},
        {"U", "("}, {"V", ">"}, {"X", "%"}, {"Y", "Y"}, {"Z", "z"}, {"`", "`"}, {"*", "*"},
        {"", ""},   {"\0;", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(object_menu_symbol(c.key), c.symbol) << c.key;
    // The same letter can mean another symbol here: C gives ( instead of o, and S gives * instead
    // of ~. Letters without an entry of their own, such as H, are returned unchanged.
    const struct {
        const char* key;
        const char* symbol;
    } weather[] = {
        {"A", "a"}, {"C", "("}, {"E", "e"}, {"F", "w"}, {"G", "g"}, {"P", "p"}, {"R", "\""},
        {"S", "*"}, {"W", "_"}, {"H", "H"}, {"O", "O"}, {"T", "T"}, {"$", "$"}, {"", ""},
    };
    for (const auto& c : weather) EXPECT_EQ(weather_menu_symbol(c.key), c.symbol) << c.key;
}

TEST_F(KeysTest, ChooseSymbolThroughTheWeatherMenu) {
    // Enter keeps the current symbol from either menu: with > current, w and then Enter still
    // gives >.
    const struct {
        std::vector<std::string> keys;
        const char* current;
        const char* symbol;
    } cases[] = {
        {{"w", "w"}, "", "_"},
        {{"w", "s"}, "", "*"},
        {{"y"}, "", "Y"},
        {{"\r"}, "o", "o"},
        {{"w", "\r"}, ">", ">"},
    };
    for (const auto& c : cases) {
        // The keys are queued before the call that reads them. Each row must use up its own keys,
        // since one left over would answer the next row's question.
        for (const auto& k : c.keys) plat.press(k);
        EXPECT_EQ(choose_symbol(app, c.current), c.symbol);
    }
    // The menu rows and the question were on the screen.
    plat.press("\r");
    choose_symbol(app, "");
    EXPECT_EQ(screen().row_text(24).substr(0, kSymbolMenuRow1.size()), kSymbolMenuRow1);
    EXPECT_EQ(screen().row_text(25).substr(0, kSymbolMenuRow2.size()), kSymbolMenuRow2);
}

TEST_F(KeysTest, SymbolFilterOnTheMap) {
    test::show_screen(app, DisplayMode::Map);
    plat.press("y");
    symbol_filter(app);
    EXPECT_FALSE(app.map.show_all);
    EXPECT_EQ(app.map.plot.selected_symbol, "Y");
    // The five blanks before "Symbols" leave room for the chosen symbol's picture, which is drawn
    // as pixels and so does not show in the row text.
    EXPECT_EQ(screen().row_text(1).substr(17, 27), "Displaying Just     Symbols");
}

TEST_F(KeysTest, SymbolFilterWithoutAnswerTurnsNothingOn) {
    // Enter with no symbol chosen before gives an empty answer, which must leave the filter off
    // and not select an empty type.
    plat.press("\r");
    symbol_filter(app);
    EXPECT_TRUE(app.map.show_all);
    EXPECT_EQ(app.map.plot.selected_symbol, "");
    EXPECT_EQ(screen().row_text(1).find("Displaying"), std::string::npos);
}

TEST_F(KeysTest, SymbolFilterOnThePositsList) {
    test::show_screen(app, DisplayMode::Posits);
    StationTables& t = app.tables;
    set_row(t.posits, 0, record("OWN", "+151200/3900.00N/07700.00W-"));
    set_row(t.posits, 1, record("BOAT1", "@151200/3901.00N/07700.00WY090/005/"));
    set_row(t.posits, 2, record("CAR", "@151200/3902.00N/07700.00W>"));
    set_row(t.posits, 3, record("BOAT2", "@151200/3903.00N/07700.00WY"));
    set_row(t.posits, 4, record("BOAT3", "@151200/3904.00N/07700.00WY"));
    // Slot 0 is the own station and is not counted, so a size of 4 covers slots 1 to 4.
    t.posits.resize(4);
    row(t.posits, 1).mark = true;
    row(t.posits, 3).mark = true;
    // Slot 3 is BOAT2, which is also marked, so its row shows which sign wins. Slot 4 is BOAT3,
    // which has the tracking sign alone.
    t.alarm_station = 3;
    t.tracked = 4;
    plat.press("y");
    symbol_filter(app);
    EXPECT_EQ(screen().row_text(4).substr(0, 10), "UNIT      ");
    // The sign takes column 10, the last of the station key. CAR in slot 2 is of another type and
    // leaves no gap: the three boats fill rows 6 to 8.
    EXPECT_EQ(rtrim(screen().row_text(6)), "BOAT1    #151200 @151200/3901.00N/07700.00WY090/005/");
    EXPECT_EQ(screen().row_text(7).substr(0, 10), "BOAT2    A");  // the alarm wins over the mark
    EXPECT_EQ(screen().row_text(8).substr(0, 10), "BOAT3    T");
    EXPECT_EQ(rtrim(screen().row_text(9)), "");
    EXPECT_EQ(screen().row_text(24), std::string(kJustTypesNotice));
    // Text rows are 14 pixels high here, so row 24 begins at y = 23 * 14 = 322.
    EXPECT_EQ(px(0, 23 * 14), 14);
}

TEST_F(KeysTest, MarkFilter) {
    app.map.plot.selected_symbol = "Y";
    mark_filter(app);
    EXPECT_FALSE(app.map.show_all);
    // The mark filter keeps the chosen type, so stations of that type are still drawn along with
    // the marked ones.
    EXPECT_EQ(app.map.plot.selected_symbol, "Y");
}

TEST_F(KeysTest, SwitchesPlotOnlyWhenTurnedOnOverTheMap) {
    set_row(app.tables.posits, 0, record("OWN", "+151200/3900.00N/07700.00W["));
    const struct {
        void (*run)(App&);
        bool Settings::*sw;
    } cases[] = {{df_lines_switch, &Settings::df}, {dead_reckoning_switch, &Settings::dr}};
    for (const auto& c : cases) {
        screen().clear();
        // Each row starts with the switch on, so the first run turns it off and the second turns
        // it on again. The refresh flag is cleared by hand to prove that the run itself sets it.
        app.settings.*c.sw = true;
        app.screen.panel_refresh = false;
        c.run(app);
        EXPECT_FALSE(app.settings.*c.sw);
        EXPECT_TRUE(app.screen.panel_refresh);
        EXPECT_EQ(count_lit(), 0);  // turning off erases nothing and draws nothing
        c.run(app);
        EXPECT_TRUE(app.settings.*c.sw);
        EXPECT_EQ(px(323, 178), 14);

        screen().clear();
        test::show_screen(app, DisplayMode::Latest);
        // Two runs cover both directions, so the one that turns the switch on is also shown to
        // draw nothing here.
        c.run(app);
        c.run(app);
        EXPECT_EQ(count_lit(), 0);  // not over a list screen
        // The next row expects to plot over the map, so the list screen must not stay.
        test::show_screen(app, DisplayMode::Map);
    }
}

TEST_F(KeysTest, KeysAreBound) {
    const struct {
        std::string key;
        KeyHandler run;
    } cases[] = {
        {"J", symbol_filter}, {"#", mark_filter}, {"X", df_lines_switch},
        {std::string(1, char(4)), dead_reckoning_switch},
    };
    // The handlers are compared as function pointers, so a key must be bound to this very
    // function; a wrapper doing the same would fail. Extended keys are looked up by number in a
    // separate call.
    for (const auto& c : cases) EXPECT_EQ(single_key_handler(c.key[0]), c.run) << c.key;
    EXPECT_EQ(extended_key_handler(33), select_menu);
}

}  // namespace
}  // namespace kova
