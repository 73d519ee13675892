#include "support/table_rows.h"
#include "files/track_log.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/numbers.h"
#include "base/trap.h"
#include "support/fake_platform.h"
#include "support/app_setup.h"

namespace kova {
namespace {

std::vector<std::string> file_lines(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    std::string text = ss.str();
    std::vector<std::string> out;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t e = text.find("\r\n", pos);
        EXPECT_NE(e, std::string::npos) << "every line ends with CR LF";
        if (e == std::string::npos) break;
        out.push_back(text.substr(pos, e - pos));
        pos = e + 2;
    }
    return out;
}

std::string station(int n, double minutes) {
    char b[96];
    std::snprintf(b, sizeof b, "S%-8d 241500 !241500/40%05.2fN/07400.00W-moving", n, minutes);
    return fit(b, kPositsWidth);
}

struct TrackLogTest : ::testing::Test {
    test::StillPlatform plat;
    App app{plat};
    StationTables& t = app.tables;
    TrackLogTest() {
        choose_screen_mode(app);
        test::set_time_group(app, "241530");
    }
    std::filesystem::path track_file() { return plat.file("TK241530.HST"); }
    std::filesystem::path log_file() { return plat.file("BL241530.LOG"); }
};

TEST_F(TrackLogTest, NinetyNinthLogLineWithLoggingOnWritesAllOfThem) {
    for (int n = 1; n <= 99; ++n) log_line(app, "line " + std::to_string(n) + "   ");
    auto lines = file_lines(log_file());
    ASSERT_EQ(lines.size(), 99u);
    EXPECT_EQ(lines.front(), "line 1");
    EXPECT_EQ(lines.back(), "line 99");  // the new line, trailing blanks gone
    EXPECT_EQ(t.all_index, 10);
    EXPECT_EQ(rtrim(t.all[10]), "line 99");
    EXPECT_EQ(plat.beeps, 1);
}

TEST_F(TrackLogTest, NinetyNinthLogLineWithLoggingOffOnlyCutsBack) {
    app.settings.log = false;
    for (int n = 1; n <= 99; ++n) log_line(app, "line " + std::to_string(n));
    EXPECT_FALSE(std::filesystem::exists(log_file()));
    ASSERT_EQ(t.all_index, 10);
    EXPECT_EQ(rtrim(t.all[1]), "line 90");
    EXPECT_EQ(rtrim(t.all[10]), "line 99");
}

TEST_F(TrackLogTest, TwentyStationsWriteTheTrackFileAfter178Moves) {
    for (int i = 1; i <= 20; ++i) set_row(t.posits, i, station(i, 0));
    t.posits.resize(20);
    reseed_track_history(t);
    ASSERT_EQ(t.track_index, 20);
    int moves = 0, slot = 0;
    double minutes = 0;
    auto move = [&] {
        slot = moves % 20 + 1;
        minutes += 0.1;
        ASSERT_TRUE(store_position(app, slot, station(slot, minutes)));
        ++moves;
    };
    while (moves < 178) move();
    EXPECT_FALSE(std::filesystem::exists(track_file()));
    EXPECT_EQ(t.track_index, 198);
    std::vector<std::string> expected;
    for (int i = 1; i <= 198; ++i) expected.push_back(rtrim(t.track[i]));
    plat.screen().locate(5, 1);
    move();
    EXPECT_EQ(file_lines(track_file()), expected);
    EXPECT_EQ(rtrim(plat.row(5)), " | TRACK-HISTORY=TK241530.HST");
    // The new buffer starts with every station where it stands, then the move.
    EXPECT_EQ(t.track_index, 21);
    EXPECT_EQ(t.track[21], t.posits.record(slot));
}

TEST_F(TrackLogTest, FullTrackWithLoggingOffIsDroppedIntoTheSnapshot) {
    app.settings.log = false;
    t.posits.resize(2);
    set_row(t.posits, 1, station(1, 0));
    set_row(t.posits, 2, station(2, 0));
    t.track_index = 5;
    write_track_history(app);
    EXPECT_FALSE(std::filesystem::exists(track_file()));
    EXPECT_EQ(t.track_index, 2);
    EXPECT_EQ(plat.beeps, 1);
}

TEST_F(TrackLogTest, SecondWriteInTheSameMinuteAppends) {
    t.posits.resize(1);
    set_row(t.posits, 1, station(1, 0));
    t.track_index = 2;
    t.track[1] = station(7, 1);
    t.track[2] = station(7, 2);
    write_track_history(app);
    t.track_index = 3;  // the snapshot (1) and two new moves
    t.track[2] = station(8, 1);
    t.track[3] = station(8, 2);
    write_track_history(app);
    auto lines = file_lines(track_file());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], rtrim(station(7, 1)));
    EXPECT_EQ(lines[4], rtrim(station(8, 2)));

    // Another minute is another file; a file of the same name left from
    // an earlier run is replaced, as names repeat every month.
    std::ofstream(plat.file("BL241531.LOG")) << "last month\r\n";
    test::set_time_group(app, "241531");
    log_line(app, "now");
    write_beacon_log(app);
    EXPECT_EQ(file_lines(plat.file("BL241531.LOG")), std::vector<std::string>{"now"});
}

TEST_F(TrackLogTest, EmptyBuffersWriteNothing) {
    app.files.save_now = true;
    write_track_history(app);
    write_beacon_log(app);
    EXPECT_TRUE(std::filesystem::is_empty(plat.dir()));
    EXPECT_TRUE(app.files.save_now);  // still set: nothing was written
    EXPECT_EQ(plat.beeps, 0);
}

TEST_F(TrackLogTest, ChooseTrackFileListsHistoryFilesAndAddsTheExtension) {
    std::ofstream(plat.file("TK241200.HST")) << "x";
    std::ofstream(plat.file("old.hst")) << "x";
    std::ofstream(plat.file("SITE1.BK")) << "x";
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
    EXPECT_EQ(rtrim(plat.row(9)), "TK241200.HST    old.hst");
    EXPECT_EQ(plat.answered_rows.back().substr(0, 24), " Enter Filename desired?");
}

}  // namespace
}  // namespace kova
