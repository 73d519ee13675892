/*
 * Runs the file and keyboard services of a platform against a real directory that belongs to the
 * fixture. Most tests lay down raw bytes with put, call the platform p, then compare what it
 * returns or what is left on disk. Failures are checked by number through error_of, or by cause
 * text from a caught PlatformError. The safe-write and append tests also set fault counters on p,
 * so that a chosen step of a save fails. Files are read back in binary, because the CR LF line
 * ends are part of what is checked.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <csignal>
#include <cerrno>

#include <sys/resource.h>

#include "base/numbers.h"
#include "platform/platform.h"
#include "support/errors.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

using test::error_of;

// Only the shared services are under test here.
using BarePlatform = test::StillPlatform;

// p must stay declared before dir: members are initialised in the order of declaration, and dir is
// taken from p.
struct FilesTest : ::testing::Test {
    BarePlatform p;
    std::filesystem::path dir = p.dir();
    // The stream is a temporary, so the file is closed when the statement ends and the next line
    // can read it. Opening truncates, so a second put under the same name starts the file afresh.
    void put(const std::string& name, const std::string& body) {
        std::ofstream(dir / name, std::ios::binary) << body;
    }
};

TEST_F(FilesTest, DosNamesMapIntoTheStationDirectoryWithoutCase) {
    put("Cfig308.kov", "LINE1\r\nLINE2\r\n");
    auto f = p.open_read("\\CFIG308.KOV");
    EXPECT_EQ(f->read_line(), "LINE1");
    EXPECT_EQ(f->read_line(), "LINE2");
    // The end shows straight after the CR LF of LINE2; no empty third line is read.
    EXPECT_TRUE(f->eof());
    EXPECT_EQ(error_of([&] { f->read_line(); }), kErrInputPastEnd);
}

// Parent steps, a drive letter and an empty name are refused as bad names, which is kept apart
// from a good name that is not there.
TEST_F(FilesTest, FailuresCarryTheTrapNumbers) {
    EXPECT_EQ(error_of([&] { p.open_read("MISSING.TXT"); }), kErrFileNotFound);
    EXPECT_EQ(error_of([&] { p.open_read("..\\etc\\passwd"); }), kErrBadFileName);
    EXPECT_EQ(error_of([&] { p.create("../outside.txt"); }), kErrBadFileName);
    EXPECT_EQ(error_of([&] { p.create("C:\\X.TXT"); }), kErrBadFileName);
    EXPECT_EQ(error_of([&] { p.create(""); }), kErrBadFileName);
    EXPECT_EQ(error_of([&] { p.remove_file("NOPE.BK"); }), kErrFileNotFound);
    // A refused create must also leave nothing behind in the parent directory.
    EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "outside.txt"));
}

TEST_F(FilesTest, WritesCrLfLinesAndAppends) {
    {
        // The block ends the first writer before the append opens the same file.
        auto f = p.create("TK011230.HST");
        f->write_line("one");
        f->write_line("two");
    }
    // The lower-case name has to reach the existing file. On a file system that tells case apart,
    // a plain open would start a second file and the text below would lack "three".
    p.append("tk011230.hst")->write_line("three");
    std::ifstream in(dir / "TK011230.HST", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "one\r\ntwo\r\nthree\r\n");
    EXPECT_TRUE(p.file_exists("TK011230.hst"));
    p.remove_file("TK011230.HST");
    EXPECT_FALSE(p.file_exists("TK011230.HST"));
}

TEST_F(FilesTest, ReadsNumbersSeparatedByBlanksCommasAndLineEnds) {
    put("MAP.DAT", "38.5, -77.25  12\r\n-1,abc\n7");
    auto f = p.open_read("map.dat");
    std::vector<double> got;
    while (!f->eof()) got.push_back(f->read_number());
    // A comma with a blank after it, or two blanks, count as one separator. "abc" is still a field
    // and reads as 0, and the 7 needs no line end after it.
    EXPECT_EQ(got, (std::vector<double>{38.5, -77.25, 12, -1, 0, 7}));
    EXPECT_EQ(error_of([&] { f->read_number(); }), kErrInputPastEnd);
}

TEST_F(FilesTest, ListsNamesMatchingAWildcard) {
    for (const char* n : {"A.BK", "b.bk", "TK010000.HST", "BL010000.LOG", "x.bkk"}) put(n, "");
    // Matching ignores case but names come back as stored. x.bkk stays out because the pattern
    // must fit the whole name.
    EXPECT_EQ(p.list_files("*.BK"), (std::vector<std::string>{"A.BK", "b.bk"}));
    EXPECT_EQ(p.list_files("\\TK??????.HST"), (std::vector<std::string>{"TK010000.HST"}));
}

TEST_F(FilesTest, LineInputEchoesAndEditsWithBackspace) {
    p.screen().locate(23, 10);
    // Backspace takes away b, Up adds nothing, and Enter ends the line, which leaves a, c, d.
    p.press_keys({"a", "b", "\x08", "c", key::extended(key::kUp), "d", "\r"});
    EXPECT_EQ(p.input_line(), "acd");
    // Column 10 is index 9 of the row text. The fourth cell checks that nothing stands after the
    // answer.
    EXPECT_EQ(p.screen().row_text(23).substr(9, 4), "acd ");
}

// A long answer runs on at the start of the next row; Backspace and Esc
// go back across it; it never goes past row 25.
TEST_F(FilesTest, ALongLineInputRunsOnToTheNextRow) {
    // From column 78 of an 80-column row, a, b and c fill the row and d, e land on the next. In
    // the second case three Backspaces take d, c and b, so x follows a. In the last, a and b fill
    // columns 79 and 80 of row 25 and c is dropped.
    const struct {
        int row, col;
        std::vector<std::string> keys;
        const char* answer;
        const char* row_after;  // the next row's start
    } cases[] = {
        {23, 78, {"a", "b", "c", "d", "e", "\r"}, "abcde", "de"},
        {23, 78, {"a", "b", "c", "d", "\x08", "\x08", "\x08", "x", "\r"}, "ax", ""},
        {23, 78, {"a", "b", "c", "\x1b", "z", "\r"}, "z", ""},
        {25, 79, {"a", "b", "c", "\r"}, "ab", nullptr},  // no row after the last
    };
    for (const auto& c : cases) {
        // Without the clear, letters left by the case before would show up in the next row's text.
        p.screen().clear(0);
        p.screen().locate(c.row, c.col);
        for (const auto& k : c.keys) p.press(k);
        EXPECT_EQ(p.input_long_line(103), c.answer);
        if (c.row_after) {
            EXPECT_EQ(rtrim(p.screen().row_text(c.row + 1)), c.row_after) << c.answer;
        }
    }
    // Columns 27 to 80 hold 54 letters and the next row the other 49, so there is room to spare:
    // the limit of 103 drops the last 7 of the 110 letters, not the edge of the screen.
    p.screen().locate(23, 27);
    for (int i = 0; i < 110; ++i) p.press(std::string(1, char('a' + i % 26)));
    p.press("\r");
    EXPECT_EQ(p.input_long_line(103).size(), 103u);
}

// A name that is not known gives an empty code, as Bogus and F11 do. Ctrl with a letter gives the
// letter's place in the alphabet: C is 3, Z is 26.
TEST(Keys, NamesOfTheScripts) {
    struct Case { const char* name; std::string code; } cases[] = {
        {"x", "x"}, {"Enter", "\r"}, {"Esc", "\x1b"}, {"Space", " "}, {"Backspace", "\x08"},
        {"F1", key::extended(59)}, {"F10", key::extended(68)}, {"Shift-F4", key::extended(87)},
        {"Alt-C", key::extended(46)}, {"Alt-Q", key::extended(16)}, {"Alt-M", key::extended(50)},
        {"Ctrl-C", "\x03"}, {"Ctrl-Z", "\x1a"}, {"Up", key::extended(72)},
        {"Ctrl-PgUp", key::extended(132)}, {"Del", key::extended(83)}, {"Bogus", ""},
        {"F11", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(key::from_name(c.name), c.code) << c.name;
    // The scan code does not keep the case, so a small v comes back as a capital.
    EXPECT_EQ(key::letter_of_alt_scan(key::alt_scan('v')), 'V');
}

// Both platforms draw in turn from the same seed. If they shared one generator, b would get the
// number after a's and the comparison would fail.
TEST(Random, SeedableAndInRange) {
    BarePlatform a, b;
    a.seed(42);
    b.seed(42);
    for (int i = 0; i < 1000; ++i) {
        double x = a.random();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        ASSERT_EQ(x, b.random());
    }
}

// ---------------------------------------------------------------- safe writes

std::string slurp(const std::filesystem::path& p) {
    // A file that cannot be opened reads as an empty string, so comparing with "" would not tell a
    // missing file from an empty one.
    std::ifstream in(p, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), {});
}

TEST_F(FilesTest, SafeWriteReplacesWholeAndLeavesNoTemporaryFile) {
    put("cfig308.kov", "old\r\n");
    p.write_file("\\CFIG308.KOV", {"one", "two"});
    EXPECT_EQ(slurp(dir / "cfig308.kov"), "one\r\ntwo\r\n");  // the existing name, whatever its case
    p.append_lines("CFIG308.KOV", {"three"});
    EXPECT_EQ(slurp(dir / "cfig308.kov"), "one\r\ntwo\r\nthree\r\n");
    p.append_lines("NEW.LOG", {"first"});  // the append form of a file not there yet
    EXPECT_EQ(slurp(dir / "NEW.LOG"), "first\r\n");
    // Two entries, cfig308.kov and NEW.LOG: no twin in capitals and no temporary file.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 2);
    EXPECT_EQ(error_of([&] { p.write_file("../x", {"a"}); }), kErrBadFileName);
}

TEST_F(FilesTest, SafeWriteNotClosedChangesNothing) {
    put("A.BK", "old\r\n");
    {
        // The new text takes the old file's place only on a close. Here the writer goes out of
        // scope without one, so the save is dropped.
        auto f = p.replace_file("A.BK");
        f->write_line("new");
        EXPECT_EQ(slurp(dir / "A.BK"), "old\r\n");  // nothing shows before close
        EXPECT_EQ(p.list_files("*"), std::vector<std::string>{"A.BK"});
    }
    EXPECT_EQ(slurp(dir / "A.BK"), "old\r\n");
    // Counts the directory itself, so a leftover would show even if list_files passed over it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
}

// Every step of a save and of an append failing in turn: the file is the
// old one or the complete new one, never a mixture, and a failure is
// always reported (57) and sticks.
TEST_F(FilesTest, SafeWriteFailingAtEveryStepKeepsTheOldFile) {
    const std::vector<std::string> lines = {"L1", "L2", "L3", "L4"};
    for (bool append : {false, true}) {
        put("F.TXT", "old\r\n");
        p.file_steps = 0;
        p.fail_step_from = 0;
        if (append) p.append_lines("F.TXT", lines); else p.write_file("F.TXT", lines);
        // The run without faults tells how many steps there are, so the loop below covers a step
        // added later without a change here.
        long steps = p.file_steps;
        std::string good = slurp(dir / "F.TXT");
        EXPECT_EQ(good, std::string(append ? "old\r\n" : "") + "L1\r\nL2\r\nL3\r\nL4\r\n");
        for (long k = 1; k <= steps; ++k) {
            for (long count : {1L, -1L}) {
                SCOPED_TRACE("append " + std::to_string(append) + " step " + std::to_string(k) +
                             " count " + std::to_string(count));
                put("F.TXT", "old\r\n");
                // Steps are counted from here, so k means the k-th step of this one save.
                p.file_steps = 0;
                p.fail_step_from = k;
                p.fail_step_count = count;
                int e = error_of([&] {
                    if (append) p.append_lines("F.TXT", lines); else p.write_file("F.TXT", lines);
                });
                EXPECT_EQ(e, kErrDeviceIO);
                EXPECT_EQ(slurp(dir / "F.TXT"), "old\r\n");
                // The failed save must clear away its temporary file too, whichever step failed.
                EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);
            }
        }
    }
    p.fail_step_from = 0;
}

TEST_F(FilesTest, SafeWriteKeepsThePermissionsOfTheOldFile) {
    put("P.TXT", "x");
    // Owner-only rights differ from what a new file usually gets, so a replacement that did not
    // take over the old mode would be noticed.
    std::filesystem::permissions(dir / "P.TXT", std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    p.write_file("P.TXT", {"y"});
    EXPECT_EQ(std::filesystem::status(dir / "P.TXT").permissions(),
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

// ---------------------------------------------------------------- bounded reading

TEST_F(FilesTest, LongLinesAreCutAtTheCapAndTheRestSkipped) {
    std::string huge(3 * 1024 * 1024, 'x');
    // The last line is one character over the cap and has no line end, so the skipping must also
    // stop at the end of the file.
    put("BIG.MAP", huge + "\r\nnext\r\n" + std::string(kMaxFileLine + 1, 'y'));
    auto f = p.open_read("BIG.MAP");
    EXPECT_EQ(f->read_line(), std::string(kMaxFileLine, 'x'));
    EXPECT_EQ(f->read_line(), "next");
    EXPECT_EQ(f->read_line(), std::string(kMaxFileLine, 'y'));  // no line end at all
    EXPECT_TRUE(f->eof());
    // The digits past the field cap are skipped up to the comma; otherwise they would come back as
    // the next number instead of 7.
    put("NUM.TXT", std::string(100000, '1') + ",7\r\n");
    auto g = p.open_read("NUM.TXT");
    EXPECT_EQ(g->read_number(), text_to_number(std::string(kMaxNumberField, '1')));
    EXPECT_EQ(g->read_number(), 7);
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

// Does the same as slurp; a missing file reads as empty here too.
std::string whole(const std::filesystem::path& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}

TEST_F(FilesTest, AppendFileAddsWholeTextsOrNothing) {
    put("TK241530.HST", "old\r\n");
    auto log = p.open_append("tk241530.hst");
    // append writes the text as given, so the caller supplies the line end, unlike write_line.
    log->append("one\r\n");
    log->append("two\r\n");
    log->sync();
    EXPECT_EQ(whole(dir / "TK241530.HST"), "old\r\none\r\ntwo\r\n");

    // A write cut short by the file-size limit (as a full disk cuts it) is
    // taken back: the file ends in a whole line, the cause is named, and
    // the file takes the next append.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    // The file holds 15 bytes, so 25 of the 62 new ones fit before the limit stops the write. Only
    // the soft limit is lowered, which lets the old value be put back.
    small.rlim_cur = 40;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    std::string cause;
    try {
        log->append(std::string(60, 'x') + "\r\n");
    } catch (const PlatformError& e) {
        cause = e.cause;
    }
    // The limit holds for the whole process, so it is lifted before anything else is written.
    setrlimit(RLIMIT_FSIZE, &old);
    std::signal(SIGXFSZ, SIG_DFL);
    EXPECT_EQ(cause, "file too large");
    EXPECT_EQ(whole(dir / "TK241530.HST"), "old\r\none\r\ntwo\r\n");
    // The same open log goes on working after the failure.
    log->append("three\r\n");
    EXPECT_EQ(whole(dir / "TK241530.HST"), "old\r\none\r\ntwo\r\nthree\r\n");
}

TEST_F(FilesTest, AppendFileFaultsCarryTheirCauses) {
    const struct {
        Platform::FileStep step;
        int error;
        const char* cause;
    } cases[] = {
        {Platform::FileStep::Open, EACCES, "permission denied"},
        {Platform::FileStep::Write, ENOSPC, "no space left on the disk"},
        {Platform::FileStep::Write, EIO, "I/O error"},
        {Platform::FileStep::Sync, EROFS, "read-only file system"},
    };
    for (const auto& c : cases) {
        p.file_steps = 0;
        p.steps_seen.clear();
        p.fault_errno = c.error;
        // One append makes three steps in a fixed order: open is 1, write 2, sync 3. A new step in
        // open_append or append would shift these numbers.
        int at = c.step == Platform::FileStep::Open ? 1 : c.step == Platform::FileStep::Write ? 2 : 3;
        p.fail_step_from = at;
        p.fail_step_count = 1;
        std::string cause;
        try {
            auto log = p.open_append("BL241530.LOG");
            log->append("line\r\n");
            log->sync();
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.number, kErrDeviceIO);
            cause = e.cause;
        }
        // If nothing was thrown, cause is still empty and this check fails.
        EXPECT_EQ(cause, c.cause) << at;
    }
    p.fail_step_from = 0;
    EXPECT_EQ(error_of([&] { p.open_append("sub/X.LOG"); }), kErrBadFileName);
    // error_of gives only the number, so the call is made again to see the text. The check above
    // has already shown that it throws.
    try {
        p.open_append("sub/X.LOG");
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.cause, "a file name may not hold \"/\"");
    }
}

}  // namespace
}  // namespace kova
