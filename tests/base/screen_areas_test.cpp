/*
 * Checks the fixed areas of the text screen and the waits that go with them: the control panel on
 * row 24, the prompt box on row 23, the message row 25 and the notices at the top. Most tests draw
 * on a fake platform and then read back text cells, single pixels and the cursor. A text row is 14
 * pixels high here, so row n starts at pixel line (n-1)*14. The waits are measured on the fake
 * clock.
 */
#include "base/screen_areas.h"

#include "app/app.h"

#include <gtest/gtest.h>

#include "support/fake_platform.h"
#include "base/numbers.h"
#include "base/trap.h"

namespace kova {
namespace {

using test::FakePlatform;

// plat must stay declared before app: members are built in that order, and app is handed plat. The
// screen mode is chosen before each test draws.
struct ScreenAreasTest : ::testing::Test {
    FakePlatform plat;
    App app{plat};
    ScreenAreasTest() { choose_screen_mode(app); }
};

// Capitals mean on and small letters off, except that beacons switched off show as "othr". The
// first field names one device even when several are present, GPS before SPM and SPM before DF.
// "HF " is filled to three characters and the path to 21, so the columns never shift.
TEST(ControlPanel, FieldsInEachState) {
    Settings base;
    base.tnc_present = true;
    const struct {
        const char* what;
        void (*set)(Settings&);
        const char* text;
    } cases[] = {
        {"defaults", [](Settings&) {},
         "| TNC | XMT | UP | DR | LOG | DF | BCNS | cw | VHF | RELAY                "},
        {"all off",
         [](Settings& s) {
             s.xmt = s.up = s.dr = s.log = s.df = s.bcns = false;
         },
         "| TNC | xmt | up | dr | log | df | othr | cw | VHF | RELAY                "},
        {"cw and hf", [](Settings& s) { s.cw = s.hf = true; },
         "| TNC | XMT | UP | DR | LOG | DF | BCNS | CW | HF  | RELAY                "},
        {"weather", [](Settings& s) { s.wx_present = true; },
         "| WX  | XMT | UP | DR | LOG | DF | BCNS | cw | VHF | RELAY                "},
        {"df unit", [](Settings& s) { s.df_present = true; },
         "| DF  | XMT | UP | DR | LOG | DF | BCNS | cw | VHF | RELAY                "},
        {"spm after df", [](Settings& s) { s.df_present = s.spm = true; },
         "| SPM | XMT | UP | DR | LOG | DF | BCNS | cw | VHF | RELAY                "},
        {"gps wins over spm", [](Settings& s) { s.gps_present = s.spm = s.wx_present = true; },
         "| GPS | XMT | UP | DR | LOG | DF | BCNS | cw | VHF | RELAY                "},
        {"path cut to 21", [](Settings& s) { s.unproto_path = "RELAY,WIDE,WIDE2-2,ABCDEFGHIJ"; },
         "| TNC | XMT | UP | DR | LOG | DF | BCNS | cw | VHF | RELAY,WIDE,WIDE2-2,AB"},
    };
    for (const auto& c : cases) {
        // Each case starts from a fresh copy, so a switch set by one does not reach the next.
        Settings s = base;
        c.set(s);
        EXPECT_EQ(control_panel_text(s), c.text) << c.what;
    }
    // The TNC's port down: "tnc" (an instrument still names itself) and "xmt".
    EXPECT_EQ(control_panel_text(base, true).substr(0, 12), "| tnc | xmt ");
    // A port that is down changes the device field only when it would name the TNC, but it turns
    // XMT to small letters in both cases.
    Settings gps = base;
    gps.gps_present = true;
    EXPECT_EQ(control_panel_text(gps, true).substr(0, 12), "| GPS | xmt ");
}

TEST(WrapWords, BreaksAtBlanksOnly) {
    // With 40 columns the first line ends after "station", at 33 characters, because " directory"
    // would make it 43. The text has only single blanks, so joining the lines with one blank must
    // give it back exactly.
    std::string text = "MAPLIST.map is not in the station directory /home/someone/kova. KOVA needs its "
                       "map list there to start.";
    std::vector<std::string> lines = wrap_words(text, 40);
    std::string joined;
    for (const std::string& l : lines) {
        EXPECT_LE(l.size(), 40u) << l;
        EXPECT_NE(l.front(), ' ');
        EXPECT_NE(l.back(), ' ');
        joined += (joined.empty() ? "" : " ") + l;
    }
    EXPECT_EQ(joined, text);  // no word cut, none lost
    EXPECT_EQ(lines[0], "MAPLIST.map is not in the station");
    // A word longer than a line is cut, the rest goes on.
    EXPECT_EQ(wrap_words("ab abcdefghij cd", 4), (std::vector<std::string>{"ab", "abcd", "efgh", "ij", "cd"}));
    EXPECT_TRUE(wrap_words("   ", 10).empty());
}

// Drawing the panel also changes the settings: without a TNC, xmt is cleared in the settings and
// not just shown as off. The refresh request is cleared as well, once it has been met.
TEST_F(ScreenAreasTest, ControlPanelForcesXmtOffWithoutTnc) {
    app.settings.tnc_present = false;
    app.settings.xmt = true;
    app.screen.panel_refresh = true;
    control_panel(app);
    EXPECT_EQ(plat.at(24, 7, 6), "| xmt ");
    EXPECT_FALSE(app.settings.xmt);
    EXPECT_FALSE(app.screen.panel_refresh);
    EXPECT_EQ(plat.screen().pixel(0, 23 * 14), 14);  // yellow frame around row 24
}

TEST_F(ScreenAreasTest, PromptBoxOpensAndCloses) {
    write_at(app, 23, 1, std::string(80, 'x'));
    open_prompt_box(app);
    EXPECT_EQ(plat.row(23), std::string(79, ' ') + "x");
    EXPECT_EQ(plat.screen().cursor_row(), 23);
    EXPECT_EQ(plat.screen().cursor_col(), 2);
    EXPECT_EQ(plat.screen().pixel(320, 22 * 14 - 1), 11);
    close_prompt_box(app);
    EXPECT_EQ(plat.row(23), std::string(80, ' '));
    EXPECT_EQ(plat.screen().pixel(320, 22 * 14 - 1), 0);
}

// A time-out returns the same empty text as Enter, so a caller cannot tell them apart by the
// result.
TEST_F(ScreenAreasTest, KeyWaitTimesOutAfterFifteenSeconds) {
    double start = plat.clk.mono;
    EXPECT_EQ(key_wait(app), "");
    EXPECT_GT(plat.clk.mono - start, 15);
    EXPECT_LT(plat.clk.mono - start, 15.2);
}

// Letters come back as capitals. The last key, at 14.9 seconds, falls just inside the limit.
TEST_F(ScreenAreasTest, KeyWaitAnswers) {
    plat.press("s", 3);
    EXPECT_EQ(key_wait(app), "S");
    plat.press("\r");
    double start = plat.clk.mono;
    EXPECT_EQ(key_wait(app), "");
    EXPECT_EQ(plat.clk.mono, start);  // Enter returns at once
    plat.press("d", 14.9);
    EXPECT_EQ(key_wait(app), "D");
}

TEST_F(ScreenAreasTest, KeyWaitAcrossMidnight) {
    // The time of day drops from near 86400 to 0 five seconds into the wait, and the limit must
    // still be about 15 seconds, not 15 more from midnight. delay(), tested next, does start again
    // there.
    plat.clk.set(23, 59, 55);
    double start = plat.clk.mono;
    EXPECT_EQ(key_wait(app), "");
    EXPECT_LT(plat.clk.mono - start, 15.2);
}

TEST_F(ScreenAreasTest, DelayCountsAgainFromMidnight) {
    plat.clk.set(10, 0, 0);
    double start = plat.clk.mono;
    delay(app, 2);
    EXPECT_NEAR(plat.clk.mono - start, 2, 0.02);
    plat.clk.set(23, 59, 59);
    start = plat.clk.mono;
    delay(app, 2);
    // One second before midnight, then the full two from midnight.
    EXPECT_NEAR(plat.clk.mono - start, 3, 0.03);
}

// A message at column 1 leaves the rest of the row standing, so 75 of the x's remain; at another
// column the whole row is cleared first. Text never reaches column 80: from column 10, 70
// characters fit.
TEST_F(ScreenAreasTest, Row25Message) {
    write_at(app, 25, 1, std::string(80, 'x'));
    row25_message(app, 1, "hello");
    EXPECT_EQ(plat.row(25), "hello" + std::string(75, 'x'));
    row25_message(app, 10, std::string(100, 'm'));
    EXPECT_EQ(plat.row(25), std::string(9, ' ') + std::string(70, 'm') + " ");
    // Any one of these flags keeps the row from being written, so the blanks left by the message
    // before must still be there.
    for (bool* flag : {&app.screen.borders, &app.screen.packet_view, &app.screen.hooked}) {
        *flag = true;
        row25_message(app, 1, "held");
        EXPECT_EQ(plat.at(25, 1, 4), "    ");
        *flag = false;
    }
}

// The row is written at once, not blanked first and then written: the
// screen and the cursor end as they did with the blanking.
TEST_F(ScreenAreasTest, Row25MessageEndsAsBlankingThenWriting) {
    // The second screen is the pattern: it is blanked and then written with plain write_at()
    // calls, and must match the first after every message.
    FakePlatform plat2;
    App old{plat2};
    choose_screen_mode(old);
    plat.screen().set_colour(14, 1);
    plat2.screen().set_colour(14, 1);
    // The messages follow one another on the same screen, so short ones land on longer ones and
    // anything left over would show.
    const std::pair<int, std::string> messages[] = {
        {5, "N0CALL-7>KOVA,WIDE*:@231200/3854.00N/07700.00W>090/010/moving"},
        {1, "Pos:"},
        {5, "W1AW>KOVA:short"},
        {5, std::string(90, 'z')},
        {1, "Bcn:"},
        {80, "cut away"},
        {5, ""},
    };
    for (const auto& [col, text] : messages) {
        row25_message(app, col, text);
        if (col != 1) write_at(old, 25, 1, std::string(80, ' '));
        // Column 5 leaves 75 characters, up to column 79, and column 80 leaves none. The max()
        // keeps a column past 80 from turning into a huge unsigned length.
        write_at(old, 25, col, std::string_view(text).substr(0, size_t(std::max(80 - col, 0))));
        EXPECT_EQ(plat.row(25), plat2.row(25)) << text;
        EXPECT_TRUE(plat.screen().pixels() == plat2.screen().pixels()) << text;
        EXPECT_EQ(plat.screen().cursor_col(), plat2.screen().cursor_col()) << text;
        EXPECT_EQ(plat.screen().cursor_row(), plat2.screen().cursor_row()) << text;
    }
}

TEST_F(ScreenAreasTest, BannerIsFramed) {
    banner(app, "****  VIEW IS ON  ****", 12);
    EXPECT_EQ(plat.at(25, 1, 22), "****  VIEW IS ON  ****");
    EXPECT_EQ(plat.screen().pixel(0, 24 * 14), 12);
    EXPECT_EQ(plat.screen().pixel(639, 25 * 14 - 1), 12);
}

// Only switching the beeps on makes a sound, so the count stays 0 after the first call and is 1
// after the second.
TEST_F(ScreenAreasTest, BeepsSwitch) {
    beeps_switch(app);
    EXPECT_EQ(plat.at(4, 1, 16), " Beeps are  OFF ");
    EXPECT_EQ(plat.beeps, 0);
    EXPECT_TRUE(app.settings.beeps_off);
    beeps_switch(app);
    EXPECT_EQ(plat.at(4, 1, 16), " Beeps are   ON ");
    EXPECT_EQ(plat.beeps, 1);
    EXPECT_FALSE(app.settings.beeps_off);
}

TEST_F(ScreenAreasTest, FeaturesOffNotice) {
    // With the default flags nothing is off, and the place of the notice stays blank.
    features_off_notice(app, FeatureFlags{});
    EXPECT_EQ(plat.at(1, 18, 16), std::string(16, ' '));
    FeatureFlags f;
    f.border = f.label = f.water = false;
    features_off_notice(app, f);
    EXPECT_EQ(plat.at(1, 18, 22), " Features OFF = B L W ");
    // Pixel 136 is the left edge of column 18 (17 * 8), where the notice begins.
    EXPECT_EQ(plat.screen().pixel(136, 0), 14);
}

}  // namespace
}  // namespace kova
