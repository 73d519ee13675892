#include "support/table_rows.h"
#include "files/track_log.h"
#include "ui/log_notices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/numbers.h"
#include "base/screen_areas.h"
#include "files/files_state.h"
#include "stations/tables.h"
#include "base/trap.h"
#include "support/fake_platform.h"
#include "support/app_setup.h"

namespace kova {
namespace {

// Binary mode keeps the CR LF pairs visible where text mode could fold them. A tail without CR LF
// fails the expectation and is left out of the result; a missing or empty file gives an empty
// vector.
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

// The position starts in column 25: ten characters of name, seven for the time and its blank,
// seven more up to the slash. Minutes below 100 fill five characters, so 0.1 gives 4000.10N and
// the columns after it stay put.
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
    // One station and one track point to write, and a disk that stays full.
    void one_point_on_a_full_disk() {
        plat.fail_step_from = 1;
        plat.fail_step_count = -1;
        t.posits.resize(1);
        set_row(t.posits, 1, station(1, 0));
        t.track_index = 1;
        t.track[1] = station(7, 1);
    }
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
    show_log_notices(app, write_track_history(app));
    EXPECT_FALSE(std::filesystem::exists(track_file()));
    EXPECT_EQ(t.track_index, 2);
    EXPECT_EQ(plat.beeps, 1);
}

TEST_F(TrackLogTest, SecondWriteInTheSameMinuteAppendsOnlyWhatIsNew) {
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
    // The snapshot starts a new file only: in the same file it would
    // repeat where the stations stood.
    EXPECT_EQ(file_lines(track_file()), (std::vector<std::string>{rtrim(station(7, 1)), rtrim(station(7, 2)),
                                                                  rtrim(station(8, 1)), rtrim(station(8, 2))}));
    // The next minute's file starts with it.
    test::set_time_group(app, "241531");
    t.track_index = 2;
    t.track[2] = station(9, 1);
    write_track_history(app);
    EXPECT_EQ(file_lines(plat.file("TK241531.HST")),
              (std::vector<std::string>{rtrim(station(1, 0)), rtrim(station(9, 1))}));

    // A file of the same name left from an earlier run (names repeat every
    // month) is appended to, never replaced.
    std::ofstream(plat.file("BL241531.LOG")) << "last month\r\n";
    log_line(app, "now");
    write_beacon_log(app);
    EXPECT_EQ(file_lines(plat.file("BL241531.LOG")), (std::vector<std::string>{"last month", "now"}));
}

// Lines 1..n of the beacon log as written.
std::vector<std::string> numbered(int from, int to) {
    std::vector<std::string> v;
    for (int n = from; n <= to; ++n) v.push_back("line " + std::to_string(n));
    return v;
}

TEST_F(TrackLogTest, EachBeaconLogLineIsInAFileOnce) {
    // Two fills in one minute: the second writes its 89 new lines, not the
    // 10 kept for the screen again; a save in the same minute adds only
    // what came since.
    for (int n = 1; n <= 99 + 89 + 3; ++n) log_line(app, "line " + std::to_string(n));
    app.files.save_now = true;
    write_beacon_log(app);
    EXPECT_EQ(file_lines(log_file()), numbered(1, 191));
    // A new minute's file starts with the lines kept, as every file did.
    test::set_time_group(app, "241531");
    log_line(app, "line 192");
    app.files.save_now = true;
    write_beacon_log(app);
    EXPECT_EQ(file_lines(plat.file("BL241531.LOG")), numbered(182, 192));
    // A cleared list is noticed: its new lines are not taken for kept ones.
    clear_all(t);
    for (int n = 1; n <= 3; ++n) log_line(app, "again " + std::to_string(n));
    app.files.save_now = true;
    write_beacon_log(app);
    auto lines = file_lines(plat.file("BL241531.LOG"));
    ASSERT_EQ(lines.size(), 14u);
    EXPECT_EQ(lines.back(), "again 3");
}

TEST_F(TrackLogTest, FailedWritesKeepTheirLinesUntilOneWorks) {
    // The disk is full for the first three flushes of the beacon log: every
    // line is written once the disk has room, in order, nothing twice.
    plat.fail_step_from = 1;
    plat.fail_step_count = -1;
    for (int n = 1; n <= 99 + 89 + 89; ++n) log_line(app, "line " + std::to_string(n));
    EXPECT_EQ(app.files.beacon.waiting.size(), 277u);
    EXPECT_EQ(rtrim(plat.row(25)), "BL241530.LOG NOT WRITTEN: no space left on the disk; 277 lines wait");
    EXPECT_TRUE(app.screen.log_waiting);
    EXPECT_NE(control_panel_text(app.settings, false, true).find("| LOG!"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(log_file()) && !file_lines(log_file()).empty());
    plat.fail_step_from = 0;
    for (int n = 278; n <= 277 + 89; ++n) log_line(app, "line " + std::to_string(n));
    EXPECT_EQ(file_lines(log_file()), numbered(1, 366));
    EXPECT_TRUE(app.files.beacon.waiting.empty());
    EXPECT_FALSE(app.screen.log_waiting);
}

TEST_F(TrackLogTest, AFailedFirstWriteLeavesNoEmptyFileBehind) {
    // Every open works, every write fails: the files the opens made go
    // again, for the beacon log and the track history alike.
    plat.fault_only = Platform::FileStep::Write;
    plat.fail_step_from = 1;
    plat.fail_step_count = -1;
    for (int n = 1; n <= 99; ++n) log_line(app, "line " + std::to_string(n));
    t.posits.resize(1);
    set_row(t.posits, 1, station(1, 0));
    t.track_index = 2;
    t.track[1] = station(7, 1);
    t.track[2] = station(7, 2);
    write_track_history(app);
    EXPECT_EQ(app.files.beacon.waiting.size(), 99u);
    EXPECT_EQ(app.files.track.waiting.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(log_file()));
    EXPECT_FALSE(std::filesystem::exists(track_file()));
    // Once the disk has room the next write makes the file anew.
    plat.fail_step_from = 0;
    LogNotices notices;
    EXPECT_TRUE(finish_logs(app, notices).empty());
    EXPECT_EQ(file_lines(log_file()), numbered(1, 99));
    EXPECT_EQ(file_lines(track_file()).size(), 2u);

    // A file that was there before is never removed, empty or not.
    test::set_time_group(app, "241531");
    std::ofstream(plat.file("BL241531.LOG")).flush();
    std::ofstream(plat.file("TK241531.HST")) << "last month\r\n";
    plat.fail_step_from = 1;
    for (int n = 1; n <= 89; ++n) log_line(app, "line " + std::to_string(n));
    t.track_index = 2;
    write_track_history(app);
    EXPECT_TRUE(std::filesystem::exists(plat.file("BL241531.LOG")));
    EXPECT_EQ(file_lines(plat.file("TK241531.HST")), std::vector<std::string>{"last month"});
}

TEST_F(TrackLogTest, WaitingLinesAreBoundedOldestDroppedAndCounted) {
    app.files.beacon.max_waiting = 150;
    plat.fail_step_from = 1;
    plat.fail_step_count = -1;
    for (int n = 1; n <= 99 + 89; ++n) log_line(app, "line " + std::to_string(n));
    EXPECT_EQ(app.files.beacon.dropped, 38u);
    EXPECT_EQ(rtrim(plat.row(25)), "BL241530.LOG NOT WRITTEN: no space left on the disk; 150 lines wait, 38 dropped");
    plat.fail_step_from = 0;
    // At quit what waits is tried once more; what was dropped is told.
    LogNotices notices;
    std::vector<std::string> lost = finish_logs(app, notices);
    EXPECT_EQ(file_lines(log_file()), numbered(39, 188));
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0], "38 lines for BL241530.LOG not written: no space left on the disk");
}

TEST_F(TrackLogTest, ReceptionLeavesAFailureNoticeOnRow25ForAWhile) {
    one_point_on_a_full_disk();
    show_log_notices(app, write_track_history(app));
    std::string notice = "TK241530.HST NOT WRITTEN: no space left on the disk; 1 lines wait";
    row25_message(app, 1, "Pos: a packet heard now");
    EXPECT_EQ(rtrim(plat.row(25)), notice);
    plat.clk.advance(11);
    row25_message(app, 1, "Pos: a packet heard later");
    EXPECT_EQ(plat.row(25).substr(0, 25), "Pos: a packet heard later");
}

// The writer draws nothing itself: it says what happened, in order, and
// the screen shows it from there.
TEST_F(TrackLogTest, AFailedFlushIsToldInOrderAndDrawnOnlyWhenShown) {
    one_point_on_a_full_disk();
    plat.screen().locate(5, 1);
    LogNotices told = write_track_history(app);
    std::vector<LogNotice::Kind> kinds;
    for (const LogNotice& n : told) kinds.push_back(n.kind);
    using K = LogNotice::Kind;
    EXPECT_EQ(kinds, (std::vector<K>{K::Named, K::Failed, K::Waiting, K::Beep}));
    EXPECT_EQ(told[0].text, " | TRACK-HISTORY=TK241530.HST");
    EXPECT_EQ(told[1].text, "TK241530.HST NOT WRITTEN: no space left on the disk; 1 lines wait");
    EXPECT_TRUE(told[2].waiting);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(plat.row(row), std::string(80, ' ')) << row;
    EXPECT_FALSE(app.screen.log_waiting);
    EXPECT_EQ(plat.beeps, 0);

    show_log_notices(app, told);
    EXPECT_EQ(rtrim(plat.row(5)), " | TRACK-HISTORY=TK241530.HST");
    EXPECT_EQ(rtrim(plat.row(25)), told[1].text);
    EXPECT_TRUE(app.screen.log_waiting);
    EXPECT_EQ(plat.beeps, 1);
}

TEST_F(TrackLogTest, AppendsAreFlushedToTheDiskAtMostEveryFewSeconds) {
    auto syncs = [&] { return std::count(plat.steps_seen.begin(), plat.steps_seen.end(), Platform::FileStep::Sync); };
    for (int n = 1; n <= 99; ++n) log_line(app, "line " + std::to_string(n));
    EXPECT_EQ(syncs(), 1);
    for (int n = 1; n <= 89 * 3; ++n) log_line(app, "more " + std::to_string(n));
    EXPECT_EQ(syncs(), 1);  // three more flushes within the same seconds
    sync_logs(app, false);
    EXPECT_EQ(syncs(), 1);
    plat.clk.advance(kSyncSeconds);
    sync_logs(app, false);
    EXPECT_EQ(syncs(), 2);
    sync_logs(app, true);  // nothing new since
    EXPECT_EQ(syncs(), 2);
}

TEST_F(TrackLogTest, RotationBySizeContinuesInNumberedFiles) {
    app.files.log_rotate_bytes = 300;
    std::ofstream(plat.file("BL241530.LOG"), std::ios::binary) << std::string(250, 'x') << "\r\n";
    for (int n = 1; n <= 99; ++n) log_line(app, "line " + std::to_string(n));
    // The old 252 bytes leave room for a few lines; the rest goes on in
    // BL241530-1.LOG and on, none past 300 bytes, every line once in order.
    std::vector<std::string> all = file_lines(log_file());
    ASSERT_GE(all.size(), 2u);
    all.erase(all.begin());
    int parts = 0;
    for (int part = 1; std::filesystem::exists(plat.file("BL241530-" + std::to_string(part) + ".LOG")); ++part) {
        auto f = plat.file("BL241530-" + std::to_string(part) + ".LOG");
        EXPECT_LE(std::filesystem::file_size(f), 300u);
        auto lines = file_lines(f);
        all.insert(all.end(), lines.begin(), lines.end());
        ++parts;
    }
    EXPECT_EQ(parts, 3);
    EXPECT_EQ(all, numbered(1, 99));
    // Off (0, the default): one file a minute, whatever its size.
    app.files.log_rotate_bytes = 0;
    test::set_time_group(app, "241531");
    for (int n = 100; n <= 188; ++n) log_line(app, "line " + std::to_string(n));
    EXPECT_FALSE(std::filesystem::exists(plat.file("BL241531-1.LOG")));
    EXPECT_EQ(file_lines(plat.file("BL241531.LOG")).size(), 99u);
}

TEST_F(TrackLogTest, StartUpCutsTornLastLinesAndRemovesStaleTemporaries) {
    auto put = [&](const char* name, const std::string& text) {
        std::ofstream(plat.file(name), std::ios::binary) << text;
    };
    put("TK241530.HST", "whole line\r\ntorn li");
    put("BL241530.LOG", "one\r\ntwo\r\n");
    put("BL241531.LOG", "no line end at all");
    put("BL241531-2.LOG", "a rotated part\r\ntorn");
    put("EVENT.HST", "a file of the operator's\r\nwithout an end");
    put(".SITE1.BK.kova-new", "left by a crash");
    put(".FRESH.BK.kova-new", "another run's save in progress");
    std::filesystem::last_write_time(plat.file(".SITE1.BK.kova-new"),
                                     std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    tidy_station_files(app);
    auto text = [&](const char* name) {
        std::ifstream f(plat.file(name), std::ios::binary);
        std::stringstream ss;
        ss << f.rdbuf();
        return ss.str();
    };
    EXPECT_EQ(text("TK241530.HST"), "whole line\r\n");
    EXPECT_EQ(text("BL241530.LOG"), "one\r\ntwo\r\n");
    EXPECT_EQ(text("BL241531.LOG"), "");
    EXPECT_EQ(text("BL241531-2.LOG"), "a rotated part\r\n");
    EXPECT_EQ(text("EVENT.HST"), "a file of the operator's\r\nwithout an end");
    EXPECT_FALSE(std::filesystem::exists(plat.file(".SITE1.BK.kova-new")));
    EXPECT_TRUE(std::filesystem::exists(plat.file(".FRESH.BK.kova-new")));
}

TEST_F(TrackLogTest, EmptyBuffersWriteNothing) {
    app.files.save_now = true;
    write_track_history(app);
    write_beacon_log(app);
    EXPECT_TRUE(std::filesystem::is_empty(plat.dir()));
    EXPECT_TRUE(app.files.save_now);  // still set: nothing was written
    EXPECT_EQ(plat.beeps, 0);
}

}  // namespace
}  // namespace kova
