/*
 * Drives track replay through scripted keys on a fake platform and judges it by the fake clock,
 * the number of waits and the text left on the screen. The fixture fills the track memory before
 * each test, and the tests then replay from memory, ask for a missing file, or call the file
 * chooser alone. Keys must be queued before the call, because replay_tracks returns only when the
 * replay is over.
 */
#include "support/table_rows.h"
#include "ui/replay.h"

#include <gtest/gtest.h>

#include <fstream>

#include "app/app.h"
#include "base/numbers.h"
#include "base/trap.h"
#include "stations/tables.h"
#include "support/app_setup.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

// Slots 1 to 5 are filled and track_index names the last one used. The records differ only in
// their final digits, so the text on row 25 tells which record was shown last.
struct ReplayTest : ::testing::Test {
    test::FakePlatform plat;
    App app{plat};
    ReplayTest() {
        choose_screen_mode(app);
        test::show_screen(app, DisplayMode::Map);
        for (int i = 1; i <= 5; ++i)
            app.tables.track[i] =
                fit("N1ABC     15120" + std::to_string(i) + " @01120" + std::to_string(i) + "/4012.34N/10530.12W>r" +
                        std::to_string(i),
                    kPositsWidth);
        app.tables.track_index = 5;
    }
};

TEST_F(ReplayTest, MemoryPlaysEveryRecordWaitingInThePlatform) {
    plat.press_keys({"M", "\r"});
    double start = plat.clk.monotonic();
    long waits = plat.waits;
    replay_tracks(app);
    // Five records at 0.4 s each, waited for in a handful of blocking waits.
    EXPECT_NEAR(plat.clk.monotonic() - start, 5 * kReplaySlow, 0.2);
    // Five records take about 2 s of fake time, and a loop that polled the keyboard would need far
    // more than 12 waits.
    EXPECT_LE(plat.waits - waits, 12);
    EXPECT_EQ(plat.row(25).substr(0, 24), "N1ABC     151205 @011205");
    EXPECT_EQ(app.tables.track_index, 5);  // the memory is not changed
    EXPECT_FALSE(app.settings.dr);
}

TEST_F(ReplayTest, PauseBlocksUntilTheNextKeyAndQEndsAtOnce) {
    plat.keys_hold_clock = false;
    plat.press_keys({"M", "\r"});
    plat.press(" ", 0.5);   // pauses on the second record
    plat.press("Q", 100);   // 100 s later
    double start = plat.clk.monotonic();
    long waits = plat.waits;
    replay_tracks(app);
    EXPECT_NEAR(plat.clk.monotonic() - start, 100, 0.5);
    EXPECT_LE(plat.waits - waits, 12);  // no polling while paused
    // At 0.4 s a record, the second is on screen from 0.4 to 0.8 s, so the space at 0.5 s freezes
    // 151202. Q then ends the replay without showing a third.
    EXPECT_EQ(plat.row(25).substr(0, 24), "N1ABC     151202 @011202");
}

TEST_F(ReplayTest, FileThatCannotBeOpened) {
    plat.press("F");
    plat.type_line("NOSUCH");
    replay_tracks(app);
    EXPECT_EQ(plat.at(23, 2, 11), "FILE ERROR!");
}

TEST_F(ReplayTest, ChooseTrackFileListsHistoryFilesAndAddsTheExtension) {
    std::ofstream(plat.file("TK241200.HST")) << "x";
    std::ofstream(plat.file("old.hst")) << "x";
    std::ofstream(plat.file("SITE1.BK")) << "x";
    // A bare name gains .HST, a name with an extension is kept, and an empty answer stays empty
    // rather than becoming ".HST".
    const struct {
        const char* typed;
        const char* chosen;
    } cases[] = {{"EVENT", "EVENT.HST"}, {"RUN.TRK", "RUN.TRK"}, {"", ""}};
    for (const auto& c : cases) {
        plat.type_line(c.typed);
        EXPECT_EQ(choose_track_file(app), c.chosen);
    }
    EXPECT_EQ(rtrim(plat.row(1)), "Track history files are automatically saved when ever a system save (ctrl-S)");
    EXPECT_EQ(rtrim(plat.row(7)), "The following TRACK HISTORY files are in this directory:");
    // The match ignores case, SITE1.BK is left out, and names start 16 columns apart.
    EXPECT_EQ(rtrim(plat.row(9)), "TK241200.HST    old.hst");
    EXPECT_EQ(plat.answered_rows.back().substr(0, 24), " Enter Filename desired?");
}

}  // namespace
}  // namespace kova
