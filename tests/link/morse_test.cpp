#include "support/table_rows.h"
#include "link/morse.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "base/trap.h"
#include "stations/tables.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

// The tones as text: "-" a unit of tone, "." a unit of rest, "|" the gap.
std::string shape(const std::vector<Tone>& tones) {
    std::string s;
    for (const Tone& t : tones) {
        if (t.frequency == kMorseRest && t.ticks == kMorseGapTicks) s += '|';
        else s += t.frequency == kMorseTone ? '-' : '.';
    }
    return s;
}

TEST(Morse, CharactersAndTheirTones) {
    struct Case {
        const char* text;
        const char* want;
    } cases[] = {
        {"A", "-.---|"},                       // dot, rest, dash, gap
        {"a", "-.---|"},                       // lower case as upper case
        {"9", "---.---.---.---.-|"},           // four dashes and a dot
        {"E T", "-|........|---|"},            // the space is 8 units of rest
        {"@#", ""},                            // not in the table: skipped
        {"A@A", "-.---|-.---|"},               // without a pause
        {"\x01\x7f\xe9\xff", ""},              // control characters and bytes above 127
        {"?", "-.-.---.---.-.-|"},
    };
    for (const Case& c : cases) EXPECT_EQ(shape(morse_tones(c.text, 15)), c.want) << c.text;
}

TEST(Morse, TheLetterALastsFiveTicksAndAGapOfThree) {
    std::vector<Tone> t = morse_tones("A", 15);
    double sound_and_rest = 0;
    for (size_t i = 0; i + 1 < t.size(); ++i) sound_and_rest += t[i].ticks;
    EXPECT_DOUBLE_EQ(sound_and_rest, 5);
    EXPECT_DOUBLE_EQ(t.back().ticks, 3);
    // The unit follows the speed; the gap does not.
    t = morse_tones("E", 30);
    ASSERT_EQ(t.size(), 2u);
    EXPECT_DOUBLE_EQ(t[0].ticks, 2);
    EXPECT_DOUBLE_EQ(t[1].ticks, 3);
}

TEST(Morse, WhatIsReadOutOfAnEntry) {
    struct Case {
        const char* entry;
        const char* want;
    } cases[] = {
        // Beacon: key, date-time group, then a text after its time field.
        {"K1ABC     231015 @231015/hello there   ", "de K1ABC     hello there"},
        // Message: the sender, ":" and the text, sent whole.
        {"K1ABC     :N0CALL   :hi   ", "de K1ABC     :N0CALL   :hi"},
        // Short beacon lines never read outside the text.
        {"K1ABC     2310", "de K1ABC     "},
        {"", "de"},
    };
    for (const Case& c : cases) EXPECT_EQ(morse_text(c.entry), c.want) << c.entry;
}

struct MorseReadout : ::testing::Test {
    test::FakePlatform plat;
    App app{plat};
    MorseReadout() {
        choose_screen_mode(app);
        app.settings.cw = true;
    }
    void entry(int i, const std::string& text) { app.tables.all[i] = text; }
};

TEST_F(MorseReadout, QueuesTheTonesAndReturnsAtOnce) {
    entry(1, "K1ABC     231015 @231015/CQ");
    double before = plat.clk.monotonic();
    morse_readout(app, 1);
    EXPECT_EQ(plat.clk.monotonic(), before);  // nothing waited
    EXPECT_EQ(shape(plat.tones), shape(morse_tones(" de K1ABC     CQ", 15)));
    EXPECT_NE(plat.row(25).find("K1ABC"), std::string::npos);
}

TEST_F(MorseReadout, NothingWithTheSwitchOff) {
    app.settings.cw = false;
    entry(1, "K1ABC     231015 @231015/CQ");
    morse_readout(app, 1);
    EXPECT_TRUE(plat.tones.empty());
}

TEST_F(MorseReadout, AFloodKeepsTheQueueBoundedDroppingTheOldest) {
    auto text = [](int i) { return "K1ABC     231015 @231015/" + std::to_string(i) + std::string(120, 'X'); };
    for (int i = 1; i <= 50; ++i) {
        entry(1, text(i));
        morse_readout(app, 1);
    }
    // The first went to the speaker; of the rest only the newest wait.
    EXPECT_EQ(app.link.morse.waiting.size(), kMorseQueueMax);
    EXPECT_EQ(app.link.morse.dropped, 50 - 1 - kMorseQueueMax);
    // As the speaker plays out, the waiting ones follow: 1, then 47 to 50.
    for (int n = 0; n < 20000 && !app.link.morse.waiting.empty(); ++n) {
        plat.clk.advance(1);
        morse_step(app);
    }
    EXPECT_TRUE(app.link.morse.waiting.empty());
    std::string want;
    for (int i : {1, 47, 48, 49, 50}) want += shape(morse_tones(" " + morse_text(text(i)), 15));
    EXPECT_EQ(shape(plat.tones), want);
}

}  // namespace
}  // namespace kova
