/*
 * Checks that the tables, map window and message queues written as backup text come back on
 * loading, and what a load leaves alone when the file is cut, damaged or too large. The first
 * tests work on text only: format_backup writes it, and parse_backup pulls lines from a callback
 * into a BackupImage that records how far it got. The later ones go through the save and load
 * functions with typed answers and real files in the fake platform's directory. small_situation
 * and kSmallFile describe the same content, so a change to one needs the matching change to the
 * other.
 */
#include "support/table_rows.h"
#include "files/backup.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "base/numbers.h"
#include "base/trap.h"
#include "files/track_log.h"
#include "support/fake_platform.h"
#include "support/app_setup.h"
#include "ui/backup_dialogs.h"

namespace kova {
namespace {

using test::FakePlatform;

// Binary mode keeps "\r\n" as stored, which the byte comparisons depend on. A file that cannot be
// opened reads as an empty string.
std::string read_file(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// Replaces a file already there. Binary mode again, so the text's own line ends are the ones
// stored.
void write_file(const std::filesystem::path& p, std::string_view text) {
    std::ofstream f(p, std::ios::binary);
    f << text;
}

// The key takes 10 columns, the stamp 6 and a blank 1, so tail starts at index 17. The tests look
// there for the character that tells an own object '+' from a received one '*'.
std::string posit(const std::string& call, const std::string& tail) {
    return fit(station_key(call) + "241200 " + tail, kPositsWidth);
}
// The same layout at the LATEST width, with a stamp one minute later, so the two kinds of record
// can be told apart in the text.
std::string latest(const std::string& call, const std::string& text) {
    return fit(station_key(call) + "241201 " + text, kLatestWidth);
}

// A small situation: two LATEST entries, two POSITS records (one an own
// object), one ALL line, two hour slots.
void small_situation(StationTables& t) {
    // Rows count from 1, and the list is sized before they are filled.
    t.latest.resize(2);
    set_row(t.latest, 1, latest("K1ABC", "/Hello from K1ABC   "));
    set_row(t.latest, 2, latest("W2XYZ-9", "NEW"));
    t.posits.resize(2);
    set_row(t.posits, 1, posit("K1ABC", "@241200/4030.00N/07400.00W>090/010/mobile"));
    set_row(t.posits, 2, posit("BALLOON", "+241150/4031.50N/07401.25W/"));
    t.all_index = 1;
    // A copy of the first LATEST record, which is why the third and seventh lines of kSmallFile
    // are equal.
    t.all[1] = t.latest.record(1);
    t.hour_slot = 2;
    t.slot_hour[1] = 13;
    // Hour 13 has 5 for the first LATEST entry and 0 for the second, hour 14 has 0 and 1. Written
    // out, that is 13 5 0 14 0 1.
    when_cell(t, 1, 1) = 5;
    t.slot_hour[2] = 14;
    when_cell(t, 2, 2) = 1;
}

// The expected text line by line: the counts of LATEST, POSITS, ALL and hour slots, the map
// window, the records without their trailing blanks, then for each slot its hour and one count per
// LATEST entry. The last line has no line end, and the message tests rely on that.
const char* const kSmallFile =
    " 2             2             1             2 \r\n"
    " 40.5 -10.125  2 \r\n"
    "K1ABC     241201 /Hello from K1ABC\r\n"
    "W2XYZ-9   241201 NEW\r\n"
    "K1ABC     241200 @241200/4030.00N/07400.00W>090/010/mobile\r\n"
    "BALLOON   241200 +241150/4031.50N/07401.25W/\r\n"
    "K1ABC     241201 /Hello from K1ABC\r\n"
    " 13  5  0  14  0  1 ";

TEST(BackupFormat, PrintZonesNumberFormsAndNoFinalLineEnd) {
    StationTables t;
    small_situation(t);
    EXPECT_EQ(format_backup(t, {40.5, -10.125, 2}), kSmallFile);
}

// A number starts with a blank for the sign and is filled to a zone of 14 columns: " 79" takes 3
// and needs 11 more, where " 2" needs 12. The last count gets one blank only, and a fraction loses
// its leading zero, as in .125.
TEST(BackupFormat, WideCountsFillToTheNextZone) {
    StationTables t;
    t.latest.resize(79);
    t.posits.resize(59);
    t.all_index = 98;
    t.hour_slot = 23;
    std::string text = format_backup(t, {0, 0, .125});
    std::string first = text.substr(0, text.find("\r\n"));
    std::string fill(11, ' ');
    EXPECT_EQ(first, " 79" + fill + " 59" + fill + " 98" + fill + " 23 ");
    // The 2 skips the line end after the counts.
    EXPECT_EQ(text.substr(first.size() + 2, 14), " 0  0  .125 \r\n");
}

// Lines of a text split as the platform splits a file.
NextLine lines_of(const std::string& text) {
    // The position is shared, so copies of the returned callable go on from the same place. The
    // text is captured by value because callers pass temporaries.
    auto pos = std::make_shared<size_t>(0);
    return [text, pos]() -> std::optional<std::string> {
        // Text that ends with a line end gives no extra empty line, and empty text ends at once.
        if (*pos >= text.size()) return std::nullopt;
        size_t e = text.find_first_of("\r\n", *pos);
        std::string l = text.substr(*pos, e == std::string::npos ? std::string::npos : e - *pos);
        *pos = e == std::string::npos ? text.size() : e + 1;
        // "\r\n" is one line end, while a single '\r' or '\n' also ends a line. The line numbers
        // expected below count this way.
        if (e != std::string::npos && text[e] == '\r' && *pos < text.size() && text[*pos] == '\n') ++*pos;
        return l;
    };
}

// The lists of the image count from 0, unlike the tables. In a row of when, index 0 is the hour
// and the counts start at 1, so when[1][2] is the second slot's count for the second LATEST entry.
TEST(BackupParse, ReadsEveryTableAndTurnsOwnObjectsIntoObjects) {
    BackupImage img = parse_backup(lines_of(kSmallFile), BackupRoom{});
    EXPECT_EQ(img.stopped_line, 0);
    EXPECT_EQ(img.nb, 2);
    ASSERT_TRUE(img.window);
    // Compared as float, so only single precision is asked of the value.
    EXPECT_FLOAT_EQ(float(img.window->lon), -10.125f);
    ASSERT_EQ(img.latest.size(), 2u);
    EXPECT_EQ(img.latest[0].size(), size_t(kLatestWidth));
    ASSERT_EQ(img.posits.size(), 2u);
    EXPECT_EQ(img.posits[1][17], '*');  // "+" comes back as "*"
    EXPECT_EQ(img.posits[0][17], '@');
    ASSERT_EQ(img.when.size(), 2u);
    EXPECT_EQ(img.when[0][0], 13);
    EXPECT_EQ(img.when[0][1], 5);
    EXPECT_EQ(img.when[1][2], 1);
}

// The four counts are spread over two lines as 1, 0, 0, 1, and the window over the next two. The
// comma at the end of "-33.5," and the line end after it separate once, so no empty value comes
// between -33.5 and 151.25.
TEST(BackupParse, FreeNumberFormsAcrossLinesAndCommas) {
    std::string text = "1,0\r\n0 , 1\r\n-33.5,\r\n151.25 4\r\nVK2AB     241201 hi\r\n 7 3";
    BackupImage img = parse_backup(lines_of(text), BackupRoom{});
    EXPECT_EQ(img.stopped_line, 0);
    EXPECT_EQ(img.nb, 1);
    EXPECT_EQ(img.nh, 1);
    EXPECT_DOUBLE_EQ(img.window->lat, -33.5);
    EXPECT_DOUBLE_EQ(img.window->range, 4);
    EXPECT_EQ(rtrim(img.latest[0]), "VK2AB     241201 hi");
    EXPECT_EQ(img.when[0][0], 7);
    EXPECT_EQ(img.when[0][1], 3);
}

TEST(BackupParse, DamagedFilesStopAtTheirLineAndSayWhatWasReached) {
    const std::string good = kSmallFile;
    // Keeps the first lines of the good text with their line ends, so reading has to stop at the
    // line after them: cut(3) stops at 4.
    auto cut = [&](int lines) {
        size_t p = 0;
        for (int i = 0; i < lines; ++i) p = good.find("\r\n", p) + 2;
        return good.substr(0, p);
    };
    // The flags say that a section was begun, not that it is complete. cut(7) has no WHEN line,
    // yet when_reached is true and only stopped_line, 8, shows the lack.
    const struct {
        std::string text;
        int stopped;
        bool latest, posits, all, when;
        size_t latest_read;
    } cases[] = {
        {"", 1, false, false, false, false, 0},
        {"\x7f" "ELF\x02\x01\x01\0\0\0junk", 1, false, false, false, false, 0},
        {" 2  2  1  2 \r\n 40.5 x 2\r\n", 2, false, false, false, false, 0},
        {cut(3), 4, true, false, false, false, 1},   // ends inside LATEST
        {cut(5), 6, true, true, false, false, 2},    // inside POSITS
        {cut(7), 8, true, true, true, true, 2},      // the WHEN line missing
        {good.substr(0, good.size() - 4), 8, true, true, true, true, 2},  // WHEN cut short
        {cut(7) + " 13 5 zz", 8, true, true, true, true, 2},
    };
    for (const auto& c : cases) {
        BackupImage img = parse_backup(lines_of(c.text), BackupRoom{});
        // Puts the text of the row into each failure message, as the rows share the same checks.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(img.stopped_line, c.stopped);
        EXPECT_EQ(img.latest_reached, c.latest);
        EXPECT_EQ(img.posits_reached, c.posits);
        EXPECT_EQ(img.all_reached, c.all);
        EXPECT_EQ(img.when_reached, c.when);
        EXPECT_EQ(img.latest.size(), c.latest_read);
    }
}

TEST(BackupParse, CountsBeyondTheRoomAreSkippedNotUsed) {
    // 3 LATEST lines where the room takes 1: the surplus lines are skipped,
    // so the POSITS section is still read from its own lines.
    std::string text = " 3  1  0  0 \r\n 1  2  3 \r\nA 1\r\nB 2\r\nC 3\r\nP         241200 !241200/4000.00N/07400.00W-\r\n";
    // Only the room for LATEST is narrowed; the other limits keep their defaults.
    BackupRoom room;
    room.latest = 1;
    BackupImage img = parse_backup(lines_of(text), room);
    ASSERT_EQ(img.latest.size(), 1u);
    // Of A, B and C the first is kept, and the other two are counted as dropped.
    EXPECT_EQ(img.latest_dropped, 2);
    ASSERT_EQ(img.posits.size(), 1u);
    EXPECT_EQ(img.posits[0].substr(0, 2), "P ");

    // Absurd counts cost only what the file holds.
    BackupImage huge = parse_backup(lines_of("1e30 0 2.6 99999999999\r\n 1 2 3\r\nonly line\r\n"), BackupRoom{});
    EXPECT_EQ(huge.nb, 1'000'000'000);
    EXPECT_EQ(huge.np, 0);
    EXPECT_EQ(huge.nl, 3);
    EXPECT_EQ(huge.latest.size(), 1u);
    EXPECT_EQ(huge.stopped_line, 4);
}

// ------------------------------------------------------------ with the program

struct BackupTest : ::testing::Test {
    FakePlatform plat;
    App app{plat};
    BackupTest() {
        choose_screen_mode(app);
        // The default names come from this time group: BK241530.BK, TK241530.HST and BL241530.LOG.
        // The window set below equals the second line of kSmallFile, so saving small_situation
        // must give exactly that text.
        test::set_time_group(app, "241530");
        app.settings.map_lat = 40.5;
        app.settings.map_lon = -10.125;
        app.settings.map_range = 2;
    }
    // The save's question answered with answer.
    bool save_as(const std::string& answer, std::string_view default_name = kDefaultBackupName) {
        // The answer has to be typed ahead, because the call below asks the question and returns
        // only when the save is over.
        plat.type_line(answer);
        return save_backup_named(app, default_name);
    }
    // A program started afresh elsewhere.
    struct FreshApp {
        // Its own platform gives it its own files, so a backup has to be copied over before it can
        // be loaded.
        FakePlatform plat;
        App app{plat};
        FreshApp() { choose_screen_mode(app); }
    };
    // This program's file name, copied to the other one and loaded there.
    LoadResult load_in(FreshApp& other, const std::string& name) {
        // copy_file throws if the target exists, so a name can be loaded only once into the same
        // FreshApp.
        std::filesystem::copy_file(plat.file(name), other.plat.file(name));
        return load_backup_file(other.app, name, LoadMode::Replace);
    }
};

TEST_F(BackupTest, SaveAndReloadAreByteForByteTheSame) {
    small_situation(app.tables);
    ASSERT_TRUE(save_as("SITE1"));
    EXPECT_EQ(read_file(plat.file("SITE1.BK")), kSmallFile);

    FreshApp other;
    App& fresh = other.app;
    LoadResult r = load_in(other, "SITE1.BK");
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.notice, "");
    // FreshApp does not set the map window as the fixture does, so these values show that the
    // file's window was taken over.
    EXPECT_DOUBLE_EQ(fresh.settings.map_lat, 40.5);
    EXPECT_DOUBLE_EQ(fresh.settings.map_lon, -10.125);
    EXPECT_DOUBLE_EQ(fresh.settings.map_range, 2);
    // The object comes back as a received one; apart from that every byte.
    std::string expected = kSmallFile;
    expected.replace(expected.find("+241150"), 1, "*");
    EXPECT_EQ(format_backup(fresh.tables, current_window(fresh)), expected);
    EXPECT_EQ(fresh.tables.hour_slot, 2);
}

TEST_F(BackupTest, UniqueNameWritesTrackAndLogEvenWithLoggingOffDefaultDoesNot) {
    small_situation(app.tables);
    app.settings.log = false;
    // One track record, and one ALL line from small_situation, give both log files something to
    // hold.
    app.tables.track_index = 1;
    app.tables.track[1] = app.tables.posits.record(1);

    // An empty answer takes the default name. Only a name of the operator's own brings the track
    // and log files with it.
    ASSERT_TRUE(save_as(""));  // BACKUP.BK
    EXPECT_TRUE(std::filesystem::exists(plat.file("BACKUP.BK")));
    EXPECT_FALSE(std::filesystem::exists(plat.file("TK241530.HST")));
    EXPECT_FALSE(std::filesystem::exists(plat.file("BL241530.LOG")));

    ASSERT_TRUE(save_as("SITE1"));
    EXPECT_EQ(rtrim(plat.row(24)),
              "SAVING BACKUP=SITE1.BK | TRACK-HISTORY=TK241530.HST | BEACON-LOG=BL241530.LOG");
    // Records are written without their trailing blanks, one to a line.
    EXPECT_EQ(read_file(plat.file("TK241530.HST")), rtrim(app.tables.posits.record(1)) + "\r\n");
    EXPECT_EQ(read_file(plat.file("BL241530.LOG")), rtrim(app.tables.all[1]) + "\r\n");
    EXPECT_FALSE(app.files.save_now);
}

TEST_F(BackupTest, FrequencyFileBecomesTheNextDefault) {
    plat.type_line("");
    save_backup(app);
    // answered_rows keeps the question's row as it stood when answered, since the save may write
    // over it.
    EXPECT_EQ(plat.answered_rows.back().substr(0, 40), " Enter file if other than (BK241530.BK)?");
    EXPECT_TRUE(std::filesystem::exists(plat.file("BK241530.BK")));

    // Only the name matters here: the copy is a save of empty tables under a name that reload
    // builds from "146".
    std::filesystem::copy_file(plat.file("BK241530.BK"), plat.file("FREQ146.BK"));
    plat.type_line("146");
    ASSERT_TRUE(load_backup(app, LoadMode::Replace).loaded);
    // Loading a file with a frequency name stores that name, and the next save offers it in place
    // of the one made from the time.
    EXPECT_EQ(app.files.frequency_file_name, "FREQ146.BK");
    plat.type_line("");
    save_backup(app);
    EXPECT_EQ(plat.answered_rows.back().substr(0, 39), " Enter file if other than (FREQ146.BK)?");
}

TEST_F(BackupTest, TheFileStepsSaveWithoutQuestionOrSavingLine) {
    small_situation(app.tables);
    app.settings.log = false;
    app.tables.track_index = 1;
    app.tables.track[1] = app.tables.posits.record(1);
    // Without a frequency file the name comes from the time group; once one is set, it takes
    // precedence.
    EXPECT_EQ(default_save_name(app), "BK241530.BK");
    app.files.frequency_file_name = "FREQ146.BK";
    EXPECT_EQ(default_save_name(app), "FREQ146.BK");

    std::string before = plat.row(24);
    // This step writes the backup alone. Row 24 stays as it was and the track and log files wait
    // for write_logs_with_backup.
    ASSERT_TRUE(write_backup_file(app, "SITE1.BK"));
    EXPECT_EQ(read_file(plat.file("SITE1.BK")), kSmallFile);
    EXPECT_EQ(plat.row(24), before);
    EXPECT_FALSE(std::filesystem::exists(plat.file("TK241530.HST")));
    write_logs_with_backup(app, "SITE1.BK");
    EXPECT_TRUE(std::filesystem::exists(plat.file("TK241530.HST")));
    EXPECT_TRUE(std::filesystem::exists(plat.file("BL241530.LOG")));

    // From the first file step on, every one fails. The function returns false and leaves the
    // reason in save_failure for its caller.
    plat.fail_step_from = 1;
    plat.fail_step_count = -1;
    EXPECT_FALSE(write_backup_file(app, "SITE2.BK"));
    EXPECT_EQ(app.files.save_failure, "no space left on the disk");
}

// Digits alone can be expanded on reload: 146 becomes FREQ146.BK, or HF146.BK when hf is set.
// 12345 without hf and 1234567 with it only get the extension. A name that has an extension keeps
// it, and small letters become capitals.
TEST(BackupNames, ReloadSaveAndTrackChoice) {
    const struct {
        const char* typed;
        bool hf;
        const char* reload;
    } reload[] = {
        {"146", false, "FREQ146.BK"}, {"14095", true, "HF14095.BK"}, {"12345", false, "12345.BK"},
        {"MARCH", false, "MARCH.BK"}, {"TEST.DAT", false, "TEST.DAT"}, {"march", false, "MARCH.BK"},
        {"1234567", true, "1234567.BK"}, {"146", true, "HF146.BK"},
    };
    for (const auto& c : reload) EXPECT_EQ(reload_file_name(c.typed, c.hf), c.reload) << c.typed;
    EXPECT_EQ(save_file_name("146"), "146.BK");  // digits are not expanded when saving
    EXPECT_EQ(save_file_name("SITE1"), "SITE1.BK");
    EXPECT_EQ(save_file_name("SITE.BK"), "SITE.BK");
    EXPECT_EQ(track_choice_name("EVENT"), "EVENT.HST");
    EXPECT_EQ(track_choice_name("RUN.TRK"), "RUN.TRK");
    EXPECT_EQ(track_choice_name("run"), "run.HST");  // kept as typed
    // Both prefixes that reload can put before digits are recognised.
    EXPECT_TRUE(is_frequency_file("FREQ146.BK"));
    EXPECT_TRUE(is_frequency_file("HF14095.BK"));
    EXPECT_FALSE(is_frequency_file("MARCH.BK"));
}

TEST_F(BackupTest, ReloadListsTheFilesAndAnEmptyAnswerAborts) {
    write_file(plat.file("FREQ146.BK"), kSmallFile);
    write_file(plat.file("MARCH.BK"), kSmallFile);
    write_file(plat.file("NOTES.TXT"), "x");
    plat.type_line("");
    // Giving no name is not an error: the load reports that it did not happen, and the tables stay
    // empty although two backup files are there.
    EXPECT_FALSE(load_backup(app, LoadMode::Replace).loaded);
    EXPECT_EQ(plat.row(1).substr(0, 30), "KOVA HAS RESUMED PROCESSING...");
    EXPECT_EQ(rtrim(plat.row(24)), "load aborted...");
    EXPECT_EQ(app.tables.latest.count(), 0);

    // The same question again, now answered in small letters; it finds MARCH.BK.
    plat.type_line("march");
    ASSERT_TRUE(load_backup(app, LoadMode::Replace).loaded);
    EXPECT_EQ(app.tables.latest.count(), 2);
}

TEST_F(BackupTest, ListingBeforeTheQuestion) {
    write_file(plat.file("FREQ146.BK"), kSmallFile);
    write_file(plat.file("MARCH.BK"), kSmallFile);
    write_file(plat.file("NOTES.TXT"), "x");
    plat.press("\x1b");  // hold the question open: no Enter yet
    // Once nothing more is typed, the platform ends the program from inside the question. The
    // screen is thus left as the operator sees it before answering, and NOTES.TXT is not in the
    // list.
    plat.exit_when_idle = 7;
    EXPECT_THROW(load_backup(app, LoadMode::Replace), ProgramExit);
    EXPECT_EQ(rtrim(plat.row(2)), "The following backup files are available.  Typically you save files for special");
    EXPECT_EQ(rtrim(plat.row(6)), "FREQ146.BK      MARCH.BK");
    EXPECT_EQ(rtrim(plat.row(8)), "Enter file for reload (or CR for none):?");
}

// The notice is the trap's own, 16 characters from column 60. Comparing the formatted text before
// and after covers the tables and the map window together.
TEST_F(BackupTest, MissingFileChangesNothing) {
    small_situation(app.tables);
    std::string before = format_backup(app.tables, current_window(app));
    LoadResult r = load_backup_file(app, "NONE.BK", LoadMode::Replace);
    EXPECT_FALSE(r.loaded);
    EXPECT_EQ(plat.at(1, 60, 16), "NONE.BK-NotFound");
    EXPECT_EQ(format_backup(app.tables, current_window(app)), before);
}

// Two stations on the air now; the file's stations go after them.
struct AppendTest : BackupTest {
    // The base fixture is constructed first, so app is ready here. The log index 3, hour 15 and
    // count 9 differ from the file's values, so any that were taken from the file would show.
    AppendTest() {
        StationTables& t = app.tables;
        t.latest.resize(1);
        set_row(t.latest, 1, latest("N0OLD", "/old text"));
        // Set on the old entry only, to show that it survives an append while the entries from the
        // file arrive with a blank header.
        row(t.latest, 1).raw_header = fit("N0OLD>KOVA:", kHeaderWidth);
        t.posits.resize(1);
        set_row(t.posits, 1, posit("N0OLD", "!241100/3900.00N/07700.00W-"));
        t.all_index = 3;
        t.all[3] = fit("old log", kAllWidth);
        t.hour_slot = 1;
        t.slot_hour[1] = 15;
        when_cell(t, 1, 1) = 9;
        t.tracked = 1;
        write_file(plat.file("EVENT.BK"), kSmallFile);
    }
};

TEST_F(AppendTest, KeepsTheOldEntriesAddsTheFilesAndMovesTheMap) {
    // Moved away from the file's 40.5, which the fixture also uses; otherwise the last check would
    // pass without the map having moved.
    app.settings.map_lat = 10;
    LoadResult r = load_backup_file(app, "EVENT.BK", LoadMode::Append);
    ASSERT_TRUE(r.loaded);
    StationTables& t = app.tables;
    // One old entry and two from the file. The old one keeps row 1, and the file's follow in their
    // own order.
    EXPECT_EQ(t.latest.count(), 3);
    EXPECT_EQ(rtrim(t.latest.record(1)), "N0OLD     241201 /old text");
    EXPECT_EQ(rtrim(t.latest[1].raw_header), "N0OLD>KOVA:");
    EXPECT_EQ(rtrim(t.latest.record(2)), "K1ABC     241201 /Hello from K1ABC");
    EXPECT_EQ(rtrim(t.latest[2].raw_header), "");
    EXPECT_EQ(t.posits.count(), 3);
    // Row 3 is the file's BALLOON; its '+' becomes '*' in an append as in a replace.
    EXPECT_EQ(t.posits.record(3)[17], '*');
    EXPECT_EQ(t.tracked, 1);
    // The log and the hour counts are not the file's.
    EXPECT_EQ(t.all_index, 3);
    EXPECT_EQ(t.hour_slot, 1);
    EXPECT_EQ(when_count(t, 1, 1), 9);
    EXPECT_EQ(when_count(t, 1, 2), 0);
    EXPECT_DOUBLE_EQ(app.settings.map_lat, 40.5);
}

TEST_F(AppendTest, IntoEmptyListsTakesTheLogAndHourCountsAsAReplace) {
    // Emptying POSITS is enough. LATEST still holds N0OLD, yet the load acts as a replace: that
    // entry goes, the log and hour counts are the file's, and tracked falls back to -1.
    app.tables.posits.resize(0);
    LoadResult r = load_backup_file(app, "EVENT.BK", LoadMode::Append);
    ASSERT_TRUE(r.loaded);
    StationTables& t = app.tables;
    EXPECT_EQ(t.latest.count(), 2);
    EXPECT_EQ(rtrim(t.latest.record(1)), "K1ABC     241201 /Hello from K1ABC");
    EXPECT_EQ(t.all_index, 1);
    EXPECT_EQ(t.hour_slot, 2);
    EXPECT_EQ(when_count(t, 1, 1), 5);
    EXPECT_EQ(t.tracked, -1);
}

TEST_F(AppendTest, BeyondCapacityDropsTheSurplusAndSaysSo) {
    StationTables& t = app.tables;
    // K1ABC takes the one free LATEST row and W2XYZ-9 is dropped. POSITS has no free row, so both
    // of its records go too: 1 + 2 gives the 3 lines in the notice.
    t.latest.resize(kDefaultSize.latest_keep() - 1);  // room for one more
    t.posits.resize(kDefaultSize.posits_keep());       // none
    // Row 1 already holds N0OLD. The other rows get different names, so no two entries share a
    // key.
    for (int j = 2; j <= t.latest.count(); ++j) set_row(t.latest, j, latest("S" + std::to_string(j), "/x"));
    for (int i = 2; i <= t.posits.count(); ++i) set_row(t.posits, i, posit("S" + std::to_string(i), "!"));
    LoadResult r = load_backup_file(app, "EVENT.BK", LoadMode::Append);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(t.latest.count(), kDefaultSize.latest_keep());
    EXPECT_EQ(rtrim(t.latest.record(kDefaultSize.latest_keep())), "K1ABC     241201 /Hello from K1ABC");
    EXPECT_EQ(t.posits.count(), kDefaultSize.posits_keep());
    EXPECT_EQ(r.notice, "Tables full: 3 lines dropped (1 LATEST, 2 POSITS)");
}

TEST_F(BackupTest, TruncatedFileLoadsWhatItCanAndLeavesTheRest) {
    small_situation(app.tables);
    // Stands in the row the file will fill, so a table left untouched would be noticed.
    set_row(app.tables.posits, 1, posit("KEEPME", "!241100/3900.00N/07700.00W-"));
    // Three POSITS records announced, one there.
    std::string other = latest("Q1", "x");
    write_file(plat.file("CUT.BK"), " 1  3  1  2 \r\n 41 -11 4 \r\n" + rtrim(other) + "\r\n" +
                                        rtrim(posit("NEW1", "+241200/4000.00N/07400.00W'")) + "\r\n");
    LoadResult r = load_backup_file(app, "CUT.BK", LoadMode::Replace);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.notice, "CUT.BK stopped at line 5 (ends early); ALL WHEN unchanged");
    EXPECT_EQ(app.tables.latest.count(), 1);
    EXPECT_EQ(app.tables.latest.record(1), other);
    EXPECT_EQ(app.tables.posits.count(), 1);  // what was there to read
    EXPECT_EQ(rtrim(app.tables.posits.record(1)).substr(0, 4), "NEW1");
    EXPECT_EQ(app.tables.posits.record(1)[17], '*');  // an own object of a section cut short too
    // Row 2 held BALLOON before the load. It must be blank now, not just beyond the new count.
    EXPECT_EQ(rtrim(app.tables.posits.record(2)), "");
    EXPECT_EQ(app.tables.all_index, 1);  // unchanged
    EXPECT_EQ(app.tables.hour_slot, 2);
    EXPECT_EQ(when_count(app.tables, 1, 1), 5);
}

TEST_F(BackupTest, RecordsWithPositionsOffTheEarthAreLeftOutAndNamed) {
    // Lines 4 and 6 hold positions no station can have; the rest loads.
    std::string text = " 1  4  0  0 \r\n 41 -11 4 \r\n" + rtrim(latest("Q1", "x")) + "\r\n" +
                       rtrim(posit("BAD1", "!******/5199.00N/00001.00E-")) + "\r\n" +
                       rtrim(posit("GOOD1", "!******/5130   N/00006   W-")) + "\r\n" +
                       rtrim(posit("BAD2", "@241100/9130.00N/18130.00W>")) + "\r\n" +
                       rtrim(posit("GOOD2", "@241100/9000.00S/18000.00E>")) + "\r\n";
    // BAD1 has 99 minutes of latitude, and BAD2 lies at 91 degrees 30 minutes north. GOOD1 is kept
    // although its minutes are partly blank, and GOOD2 lies exactly on the limits of 90 and 180
    // degrees. A refused record does not stop the reading, so the lines after it still load.
    write_file(plat.file("ODD.BK"), text);
    LoadResult r = load_backup_file(app, "ODD.BK", LoadMode::Replace);
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.notice, "ODD.BK lines 4, 6: positions off the earth, left out");
    ASSERT_EQ(app.tables.posits.count(), 2);
    EXPECT_EQ(rtrim(columns(app.tables.posits.record(1), 1, 9)), "GOOD1");
    EXPECT_EQ(rtrim(columns(app.tables.posits.record(2), 1, 9)), "GOOD2");
    EXPECT_EQ(app.tables.latest.count(), 1);

    BackupImage one = parse_backup(lines_of(" 0  1  0  0 \r\n 41 -11 4 \r\n" +
                                            rtrim(posit("BAD3", "!******/5130.00N/00060.00W-")) + "\r\n"),
                                   BackupRoom{});
    EXPECT_EQ(one.posits.size(), 0u);
    EXPECT_EQ(one.posits_refused_lines, std::vector<int>{3});
}

TEST_F(BackupTest, BinaryFileChangesNothingButSaysWhere) {
    small_situation(app.tables);
    std::string before = format_backup(app.tables, current_window(app));
    // The length 16 has to be given, because the text contains zero bytes and would otherwise end
    // at the first of them.
    write_file(plat.file("JUNK.BK"), std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16));
    LoadResult r = load_backup_file(app, "JUNK.BK", LoadMode::Replace);
    // loaded is true because the file was there and was read; that nothing could be used is told
    // by the notice alone.
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.notice, "JUNK.BK stopped at line 1 (no number); LATEST POSITS ALL WHEN unchanged");
    EXPECT_EQ(format_backup(app.tables, current_window(app)), before);
}

// Latitude 95 lies beyond the pole and the range is 0, so the window is refused and the fixture's
// values stay. The file itself was read to its end, hence a notice that names no line.
TEST_F(BackupTest, UnusableWindowLeavesTheMapWhereItIs) {
    write_file(plat.file("W.BK"), " 0  0  0  0 \r\n 95  10  0 \r\n");
    LoadResult r = load_backup_file(app, "W.BK", LoadMode::Replace);
    EXPECT_DOUBLE_EQ(app.settings.map_lat, 40.5);
    EXPECT_DOUBLE_EQ(app.settings.map_range, 2);
    EXPECT_EQ(r.notice, "W.BK: map window out of range, not moved");
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

void some_messages(MessageState& m) {
    // Entries count from 1, as in the tables. The addressee is filled to 9 columns before the
    // colon, and last_addressee is kept at the same width.
    m.queue_count = 2;
    m.queue[1].text = "K1ABC    :See you at the field day{3";
    m.queue[2].text = "W2XYZ-9  :*ACK* * done one{2";
    m.received_count = 1;
    m.received[1].text = "K1ABC    :Roger, 73 ";  // a trailing blank is kept: duplicates compare whole
    m.received[1].dupes = 2;
    m.mail_newest = 1;
    m.mail[1] = "N0AAA>N0B:Mail between two others";
    m.line_number = 3;
    m.last_addressee = "K1ABC    ";
}

TEST_F(BackupTest, MessageQueuesFollowTheCountsAndComeBack) {
    small_situation(app.tables);
    some_messages(app.messages);
    ASSERT_TRUE(save_as("MSGS"));
    std::string text = read_file(plat.file("MSGS.BK"));
    // The file as ever up to the counts, then the section on a line of its own.
    ASSERT_EQ(text.substr(0, std::string(kSmallFile).size()), kSmallFile);
    // The text of the tables ends without a line end, so one is written before the marker. That is
    // the 2 in the length.
    EXPECT_EQ(text.substr(std::string(kSmallFile).size(), 2 + kMessagesMarker.size()), "\r\nKOVA-MESSAGES");

    FreshApp other;
    App& fresh = other.app;
    LoadResult r = load_in(other, "MSGS.BK");
    ASSERT_TRUE(r.loaded);
    EXPECT_EQ(r.notice, "");
    const MessageState& m = fresh.messages;
    EXPECT_EQ(m.queue_count, 2);
    EXPECT_EQ(m.queue[1].text, app.messages.queue[1].text);
    EXPECT_EQ(m.queue[2].text, app.messages.queue[2].text);
    EXPECT_DOUBLE_EQ(m.queue[1].interval, kMessageFirst);  // due again on the first interval
    EXPECT_EQ(m.received_count, 1);
    EXPECT_EQ(m.received[1].text, "K1ABC    :Roger, 73 ");
    EXPECT_EQ(m.received[1].dupes, 2);
    EXPECT_EQ(m.mail[1], app.messages.mail[1]);
    EXPECT_EQ(m.mail_newest, 1);
    EXPECT_EQ(m.line_number, 3);
    EXPECT_EQ(m.last_addressee, "K1ABC    ");
    // Both sides are formatted anew, messages included. The offset found in text fits because the
    // file starts with the same table text; the object's sign is the one byte allowed to differ.
    EXPECT_EQ(format_backup(fresh.tables, current_window(fresh), &fresh.messages),
              format_backup(app.tables, current_window(app), &app.messages).replace(text.find("+241150"), 1, "*"));
    EXPECT_TRUE(messages_waiting(fresh));
}

TEST_F(BackupTest, NoMessagesNoSectionAndOldFilesLeaveTheQueues) {
    small_situation(app.tables);
    // With empty queues the result is the plain file, byte for byte, even though the message state
    // is handed over.
    EXPECT_EQ(format_backup(app.tables, current_window(app), &app.messages), kSmallFile);
    // A file of before keeps the queues of this run.
    some_messages(app.messages);
    // A file without the marker says nothing about messages, so even a replace keeps the queues as
    // they are.
    write_file(plat.file("OLD.BK"), kSmallFile);
    ASSERT_TRUE(load_backup_file(app, "OLD.BK", LoadMode::Replace).loaded);
    EXPECT_EQ(app.messages.queue_count, 2);
    EXPECT_EQ(app.messages.received_count, 1);
}

TEST_F(BackupTest, MessageSectionWithoutHourSlotsAndCutShort) {
    app.tables.hour_slot = 0;
    some_messages(app.messages);
    std::string text = format_backup(app.tables, current_window(app), &app.messages);
    // The window line already has its line end, so without hour slots the marker follows directly
    // and no empty line comes between. Position 0 makes this a test of how the text starts.
    EXPECT_EQ(text.find(" 0             0             0             0 \r\n 40.5 -10.125  2 \r\nKOVA-MESSAGES"), 0u);
    BackupImage img = parse_backup(lines_of(text), BackupRoom{});
    ASSERT_TRUE(img.messages);
    EXPECT_TRUE(img.messages->whole);
    EXPECT_EQ(img.messages->queue.size(), 2u);
    // The list covers all the mail slots, although only one was filled.
    EXPECT_EQ(img.messages->mail.size(), size_t(kMailSlots));

    // The cut falls just before the text of the first received message. The queue ahead of it is
    // complete, but the section as a whole is not, and whole says so.
    BackupImage cut = parse_backup(lines_of(text.substr(0, text.find("K1ABC    :Roger"))), BackupRoom{});
    ASSERT_TRUE(cut.messages);
    EXPECT_FALSE(cut.messages->whole);
    EXPECT_EQ(cut.messages->queue.size(), 2u);
    EXPECT_TRUE(cut.messages->received.empty());
    EXPECT_GT(cut.stopped_line, 0);
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

TEST_F(BackupTest, CutMessageSectionLeavesTheQueues) {
    some_messages(app.messages);
    app.tables.hour_slot = 0;
    std::string text = format_backup(app.tables, current_window(app), &app.messages);
    write_file(plat.file("CUTMSG.BK"), text.substr(0, text.find("K1ABC    :Roger")));
    // Changed after the text was made, so that the file's count of 2 would show. The queue entries
    // in the file are complete, but a section that is cut short is not used at all.
    app.messages.queue_count = 1;
    LoadResult r = load_backup_file(app, "CUTMSG.BK", LoadMode::Replace);
    EXPECT_EQ(r.notice, "CUTMSG.BK stopped at line 7 (ends early); messages unchanged");
    EXPECT_EQ(app.messages.queue_count, 1);
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

TEST_F(BackupTest, FailedSaveKeepsTheOldFileAndSaysSo) {
    write_file(plat.file("SITE1.BK"), kSmallFile);
    small_situation(app.tables);
    // Makes the new content differ from kSmallFile, so the comparison below can tell the old file
    // from a new one.
    set_row(app.tables.latest, 1, latest("K1ABC", "/changed"));
    app.tables.track_index = 1;
    app.tables.track[1] = app.tables.posits.record(1);
    plat.fail_step_from = 1;
    plat.fail_step_count = -1;  // the disk stays full
    EXPECT_FALSE(save_as("SITE1"));
    EXPECT_EQ(read_file(plat.file("SITE1.BK")), kSmallFile);
    EXPECT_EQ(rtrim(plat.row(24)), "SAVE FAILED: SITE1.BK not written (no space left on the disk); old file kept");
    EXPECT_EQ(plat.beeps, 0);
    // The track file belongs to a successful save: there is a record to write, but it is not
    // written once the backup has failed.
    EXPECT_FALSE(std::filesystem::exists(plat.file("TK241530.HST")));
    for (const auto& e : std::filesystem::directory_iterator(plat.dir()))
        EXPECT_EQ(e.path().filename(), "SITE1.BK") << "a temporary file left behind";
}

TEST_F(BackupTest, AFaultAtAnyStepOnceIsRepeatedAndTheSaveCompletes) {
    small_situation(app.tables);
    // Each round lets one of the first four file steps fail a single time. The default name brings
    // no track or log files, so the steps are those of the backup alone.
    for (long step = 1; step <= 4; ++step) {
        write_file(plat.file("BACKUP.BK"), "old");
        // The counter starts again at 0, so that step is counted from the beginning of this save.
        plat.file_steps = 0;
        plat.fail_step_from = step;
        plat.fail_step_count = 1;
        EXPECT_TRUE(save_as("")) << step;
        EXPECT_EQ(read_file(plat.file("BACKUP.BK")), kSmallFile) << step;
    }
}

TEST(TrackLogFailure, UnwritableLogSaysWhyAndStillCutsBack) {
    test::StillPlatform plat;
    App app{plat};
    choose_screen_mode(app);
    // The name of the log file, BL241530.LOG, is built from this value.
    app.time.dtg = "241530";
    plat.fail_step_from = 1;
    plat.fail_step_count = -1;
    // The 99th line brings the attempt to write, hence the 99 in the notice. Although that fails,
    // the list is cut back to 10 entries, which leaves room for further lines.
    for (int n = 1; n <= 99; ++n) log_line(app, "line " + std::to_string(n));
    EXPECT_FALSE(std::filesystem::exists(plat.file("BL241530.LOG")));
    EXPECT_EQ(rtrim(plat.row(25)), "BL241530.LOG NOT WRITTEN: no space left on the disk; 99 lines wait");
    EXPECT_EQ(app.tables.all_index, 10);
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

// One negative count refuses the whole file: the good 1 before the -5 is not used, nor is the
// window that follows. In the last row the fourth count stands on the second line, and the notice
// names that line.
TEST_F(BackupTest, NegativeCountsRefuseTheFileAndChangeNothing) {
    const struct {
        const char* counts;
        const char* notice;
    } cases[] = {
        {" -1  0  0  0 \r\n", "NEG.BK stopped at line 1 (negative count); LATEST POSITS ALL WHEN unchanged"},
        {" 1  -5  0  0 \r\n", "NEG.BK stopped at line 1 (negative count); LATEST POSITS ALL WHEN unchanged"},
        {" 1  1  0 \r\n -2 \r\n", "NEG.BK stopped at line 2 (negative count); LATEST POSITS ALL WHEN unchanged"},
    };
    for (const auto& c : cases) {
        // Filled again for each row, so every file meets the same tables.
        small_situation(app.tables);
        std::string before = format_backup(app.tables, current_window(app));
        write_file(plat.file("NEG.BK"), std::string(c.counts) + " 41 -11 4 \r\n");
        LoadResult r = load_backup_file(app, "NEG.BK", LoadMode::Replace);
        EXPECT_EQ(r.notice, c.notice);
        EXPECT_EQ(format_backup(app.tables, current_window(app)), before) << c.counts;
    }
}

}  // namespace
}  // namespace kova
