/*
 * Checks the help screens by drawing them on a fake platform and reading back the text, the
 * display mode and the cursor. The page shown next depends on the mode already on the screen, so
 * each step sets that mode first. The help column beside the map keeps its place in help_position,
 * which the paging test sets and reads directly.
 */
#include "ui/help.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "base/trap.h"
#include "support/app_setup.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

struct MemoryPlatform : test::FakePlatform {
    // Tests set or reset this to choose what the system reports. An empty optional stands for a
    // system that gives no figure.
    std::optional<uint64_t> memory = 123456;
    std::optional<uint64_t> available_memory() override { return memory; }
};

struct HelpTest : ::testing::Test {
    MemoryPlatform plat;
    App app{plat};
    HelpTest() { choose_screen_mode(app); }
};

TEST_F(HelpTest, PagesCycleByTheMarker) {
    // Help1, Help2, Help3 and Info follow one another and Info leads back to Help1. Screens
    // outside that ring, such as Latest and Via, enter it at Help1.
    struct Step {
        DisplayMode from, to;
    } steps[] = {
        {DisplayMode::Map, DisplayMode::Help1},    {DisplayMode::Help1, DisplayMode::Help2},
        {DisplayMode::Help2, DisplayMode::Help3},  {DisplayMode::Help3, DisplayMode::Info},
        {DisplayMode::Info, DisplayMode::Help1},   {DisplayMode::Latest, DisplayMode::Help1},
        {DisplayMode::Via, DisplayMode::Help1},
    };
    for (const Step& s : steps) {
        test::show_screen(app, s.from);
        help_page(app);
        EXPECT_EQ(app.screen.mode, s.to) << display_mode_text(s.from);
    }
}

TEST_F(HelpTest, FreeMemoryIsTheSystemsFigure) {
    help_page_1(app);
    EXPECT_EQ(plat.at(1, 52, 21), " Free Memory: 123456 ");
    EXPECT_EQ(plat.row(4).substr(0, 79), " B - BEACON txt G - GridSquare  L - Latest Bcns  Q - Quit" + std::string(22, ' '));
    plat.memory.reset();
    help_page_2(app);
    // A missing figure is shown as 0.
    EXPECT_EQ(plat.at(1, 52, 16), " Free Memory: 0 ");
    // The real platform's figure: some memory is always there.
    test::FakePlatform real;
    ASSERT_TRUE(real.available_memory().has_value());
    EXPECT_GT(*real.available_memory(), 1u << 20);
}

TEST_F(HelpTest, ScreenHelpTableAndWrap) {
    int filled = 0;
    for (int i = 1; i <= kScreenHelpLines; ++i) {
        EXPECT_LE(screen_help_line(i).size(), 16u) << i;
        filled += !screen_help_line(i).empty();
    }
    // With the ten blank lines below this makes 75, numbered from 1. Numbers outside the table, 0
    // and 76, give an empty text.
    EXPECT_EQ(filled, 65);
    for (int blank : {24, 27, 33, 42, 48, 57, 60, 61, 62, 63}) EXPECT_EQ(screen_help_line(blank), "") << blank;
    EXPECT_EQ(screen_help_line(51), "@R Replay File ");
    EXPECT_EQ(screen_help_line(0), "");
    EXPECT_EQ(screen_help_line(76), "");
    struct Case {
        int from, direction, to;
    } cases[] = {{1, -1, 73}, {73, 1, 1}, {1, 1, 4}, {70, 1, 73}, {4, -1, 1}};
    // Paging moves by three lines, so the tops run 1, 4, 7 and on to 73. Going back from 1 wraps
    // to 73, and going on from 73 wraps to 1.
    for (const Case& c : cases) {
        app.screen.help_position = c.from;
        page_screen_help(app, c.direction);
        EXPECT_EQ(app.screen.help_position, c.to) << c.from;
    }
    app.screen.help_position = 73;
    // Direction 0 draws the page at the present position without moving it.
    page_screen_help(app, 0);
    EXPECT_EQ(plat.at(3, 1, 16), "shftF4 BeepsOFF ");
}

TEST_F(HelpTest, PathNotesLeaveTheCursorForTheQuestion) {
    path_notes(app);
    EXPECT_EQ(app.screen.mode, DisplayMode::Via);
    EXPECT_EQ(plat.at(1, 1, 31), " VIA DIGIPEATER CONSIDERATIONS:");
    EXPECT_EQ(plat.at(3, 1, 79), " KOVA initializes your ALIAS to RELAY and your Unproto path to  KOVA VIA RELAY.");
    // The cursor must be left at the start of row 21, where the question that follows the notes is
    // written.
    EXPECT_EQ(plat.screen().cursor_row(), 21);
    EXPECT_EQ(plat.screen().cursor_col(), 1);
}

}  // namespace
}  // namespace kova
