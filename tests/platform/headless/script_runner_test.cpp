/*
 * Drives ScriptRunner against an in-memory host, with no real clock, screen or serial port. A test
 * calls step, reads the result (Act after something was done, Idle with the time to wait until,
 * End with an exit code), then moves the host's clock or takes its keys and steps again.
 * finish_after_exit plays what is left of a script once the program under test has ended. Code 0
 * means the script held, 1 that a check or the run failed, and 2 that a line could not be parsed.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/headless/script.h"

namespace kova::script {
namespace {

namespace fs = std::filesystem;

// Stands in for the program's tables. An unknown list counts 0 and has no records, and an index
// below 0 or past the end gives nullopt. std::less<> lets find take the string_view without
// building a string.
struct FakeProbe : Platform::Probe {
    std::map<std::string, std::vector<std::string>, std::less<>> lists;
    std::optional<std::string> record(std::string_view list, int index) override {
        auto it = lists.find(list);
        if (it == lists.end() || index < 0 || size_t(index) >= it->second.size()) return std::nullopt;
        return it->second[size_t(index)];
    }
    int count(std::string_view list) override {
        auto it = lists.find(list);
        return it == lists.end() ? 0 : int(it->second.size());
    }
};

// Records what the runner sends and serves what it asks for from plain members that tests set
// directly. Time moves only when a test changes t, and keys stay pending until take_keys is
// called, so a test decides exactly when the program reacts.
struct FakeHost : ScriptHost {
    double t = 0;
    std::vector<std::string> keys;  // handed over, not taken
    std::vector<std::string> taken;
    std::string tnc, aux;
    bool tnc_open = true;
    std::optional<bool> echo;
    std::vector<std::string> sent;
    // Row numbers start at 1, so 26 entries let them be used as indexes directly; entry 0 stays
    // unused.
    std::vector<std::string> rows = std::vector<std::string>(26, std::string(80, ' '));
    FakeProbe* the_probe = nullptr;
    std::map<std::string, std::vector<std::string>> files;
    fs::path dir = fs::temp_directory_path();

    void take_keys() {
        taken.insert(taken.end(), keys.begin(), keys.end());
        keys.clear();
    }
    // Columns count from 1, hence col - 1. The text must end by column 80, or the row grows longer
    // than the screen.
    void show(int row, int col, const std::string& s) { rows[size_t(row)].replace(size_t(col - 1), s.size(), s); }

    double now() override { return t; }
    void push_key(const std::string& c) override { keys.push_back(c); }
    bool key_pending() override { return !keys.empty(); }
    void tnc_output(const std::string& b) override {
        // The runner must turn this exception into a failed script; it must not escape from step.
        if (!tnc_open) throw std::runtime_error("no simulated TNC is open");
        tnc += b;
    }
    void aux_output(const std::string& b) override { aux += b; }
    void set_tnc_echo(bool on) override { echo = on; }
    void add_tnc_traffic(const std::string&) override {}
    std::vector<std::string> sent_lines() override { return sent; }
    std::string screen_row(int r) override { return rows[size_t(r)]; }
    std::string screen_dump() override {
        std::string d;
        // Newlines go between rows but not after row 25, so the dump holds 24 of them.
        for (int r = 1; r <= 25; ++r) d += rows[size_t(r)] + (r < 25 ? "\n" : "");
        return d;
    }
    Platform::Probe* probe() override { return the_probe; }
    bool file_exists(const std::string& n) override { return files.count(n) > 0; }
    std::optional<std::vector<std::string>> file_lines(const std::string& n) override {
        auto it = files.find(n);
        if (it == files.end()) return std::nullopt;
        return it->second;
    }
    std::string output_path(const std::string& n) override { return (dir / n).string(); }
    void write_png(const std::string&) override {}
    void write_wav(const std::string&) override {}
};

using R = ScriptRunner::Result;

ScriptRunner runner(const std::string& text) { return ScriptRunner(parse_script(text, "t.kova")); }

TEST(ScriptRunner, HandsKeysOverOneAtATimeAsTheProgramTakesThem) {
    FakeHost h;
    auto r = runner("type ab\nkey Enter\n");
    EXPECT_EQ(r.step(h).kind, R::Act);
    EXPECT_EQ(h.keys, (std::vector<std::string>{"a"}));
    // Not taken yet: the script holds, and says until when it would wait.
    R held = r.step(h);
    EXPECT_EQ(held.kind, R::Idle);
    // The key was handed over at time 0, so the deadline equals the timeout itself.
    EXPECT_DOUBLE_EQ(held.until, ScriptRunner::kKeyTimeout);
    // Stepping again while a key is pending must not push the next one.
    EXPECT_EQ(h.keys.size(), 1u);
    h.take_keys();
    EXPECT_EQ(r.step(h).kind, R::Act);
    h.take_keys();
    EXPECT_EQ(r.step(h).kind, R::Act);
    h.take_keys();
    EXPECT_EQ(r.step(h).kind, R::End);
    EXPECT_EQ(h.taken, (std::vector<std::string>{"a", "b", "\r"}));
    EXPECT_EQ(r.code(), 0);
}

TEST(ScriptRunner, AKeyNeverTakenFailsAfterTheTimeout) {
    FakeHost h;
    auto r = runner("wait 1\nkey F1\n");
    r.step(h);
    h.t = 1;
    EXPECT_EQ(r.step(h).kind, R::Act);
    // The timeout runs from the moment the key was handed over, t = 1, not from the start of the
    // script.
    h.t = 1 + ScriptRunner::kKeyTimeout;
    R e = r.step(h);
    EXPECT_EQ(e.kind, R::End);
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(r.message().rfind("t.kova:2: key F1\n", 0), 0u) << r.message();
    EXPECT_NE(r.message().find("did not take the key"), std::string::npos);
}

TEST(ScriptRunner, WaitHoldsTheScriptUntilItsTime) {
    FakeHost h;
    h.show(3, 5, "ready");
    auto r = runner("wait 2\nexpect 3 5 ready\nwait 0.5\nexpect 3 5 gone\n");
    R w = r.step(h);
    EXPECT_EQ(w.kind, R::Idle);
    EXPECT_DOUBLE_EQ(w.until, 2.0);
    h.t = 1.5;
    EXPECT_EQ(r.step(h).kind, R::Idle);
    h.t = 2.0;
    // One step runs on through checks that hold until something makes it stop, here the next wait.
    // That wait counts from 2.0, so it ends at 2.5.
    EXPECT_EQ(r.step(h).kind, R::Idle);  // checked line 2, now waits on line 3
    h.t = 2.5;
    R e = r.step(h);
    EXPECT_EQ(e.code, 1);
    // The quoted screen text leaves out the blanks that fill the rest of the row.
    EXPECT_EQ(r.message(), "t.kova:4: expect 3 5 gone\n  the screen shows \"ready\" at row 3, column 5");
}

TEST(ScriptRunner, TncAndAuxLinesReachTheDevices) {
    FakeHost h;
    auto r = runner("tnc N1ABC>BEACON:hi\naux \\x02A\\r\ntnc-echo on\ntnc\n");
    EXPECT_EQ(r.step(h).kind, R::Act);
    EXPECT_EQ(r.step(h).kind, R::Act);
    EXPECT_EQ(r.step(h).kind, R::Act);
    EXPECT_EQ(r.step(h).kind, R::End);
    // tnc adds CR LF itself, so a bare tnc sends an empty line, while aux sends just the bytes
    // that were written.
    EXPECT_EQ(h.tnc, "N1ABC>BEACON:hi\r\n\r\n");
    // The literal is split because "\x02A" would be read as the single hex escape 0x2A.
    EXPECT_EQ(h.aux, "\x02" "A\r");
    EXPECT_EQ(h.echo, true);

    FakeHost closed;
    closed.tnc_open = false;
    auto r2 = runner("tnc X>Y:z\n");
    EXPECT_EQ(r2.step(closed).code, 1);
    EXPECT_NE(r2.message().find("no simulated TNC is open"), std::string::npos);
}

struct CheckCase {
    const char* line;
    bool holds;
    const char* why;  // part of the message when it fails
};

// GoogleTest finds this by argument type and prints the script line for a failing case instead of
// the raw bytes of the struct.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.line; }

class ScriptChecks : public ::testing::TestWithParam<CheckCase> {};

// Each case is a script of one line, so a single step must end it, with code 0 if the check holds
// and 1 if not.
TEST_P(ScriptChecks, HoldOrFailWithAReason) {
    const CheckCase& c = GetParam();
    FakeHost h;
    // The text is 21 characters long and fills columns 60 to 80 exactly. Column 60 is a blank, so
    // the word itself starts at 61.
    h.show(1, 60, " Sending to TNC      ");
    h.sent = {"\x03", "MYCALL N0CALL", "UN ", "conv", "!4530.00N/12230.00W>hi"};
    FakeProbe probe;
    // The blanks at the end of the record are ignored when it is compared, but the rest must match
    // in full: "N0CALL" alone is not enough.
    probe.lists["POSITS"] = {"N0CALL    121530 !4530.00N/12230.00W>hi     "};
    h.the_probe = &probe;
    h.files["\\CFIG308.KOV"] = {"N0CALL", "COM1:", ""};
    auto r = runner(std::string(c.line) + "\n");
    R e = r.step(h);
    EXPECT_EQ(e.kind, R::End);
    EXPECT_EQ(e.code, c.holds ? 0 : 1) << c.line << "\n" << r.message();
    if (!c.holds) {
        EXPECT_NE(r.message().find(c.why), std::string::npos) << r.message();
    }
}

// Rows come mostly in pairs, the same check once holding and once failing with its reason. Sent
// lines are compared in caret form, so ^C matches the byte 0x03.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptChecks,
    ::testing::Values(
        CheckCase{"expect 1 60 \" Sending to TNC\"", true, ""},
        CheckCase{"expect 1 61 Sending", true, ""},
        CheckCase{"expect 1 60 Sending", false, "the screen shows \" Sending to TNC\" at row 1, column 60"},
        CheckCase{"expect-not 1 61 Sending", false, "the screen shows it"},
        CheckCase{"expect-not 2 1 Sending", true, ""},
        CheckCase{"expect-sent MYCALL N0CALL", true, ""},
        CheckCase{"expect-sent ^C", true, ""},
        CheckCase{"expect-sent \"UN \"", true, ""},
        CheckCase{"expect-sent BT ", false, "not in any of the 5 lines"},
        CheckCase{"expect-not-sent BT ", true, ""},
        CheckCase{"expect-not-sent conv", false, "it was sent: \"conv\""},
        CheckCase{"expect-record POSITS 0 N0CALL    121530 !4530.00N/12230.00W>hi", true, ""},
        CheckCase{"expect-record POSITS 0 N0CALL", false, "the record is \"N0CALL    121530"},
        CheckCase{"expect-record POSITS 1 x", false, "POSITS has no record 1"},
        CheckCase{"expect-count POSITS 1", true, ""},
        CheckCase{"expect-count ALL 2", false, "ALL holds 0"},
        CheckCase{"expect-file \\cfig308.kov", false, "no such file"},
        CheckCase{"expect-file \\CFIG308.KOV", true, ""},
        CheckCase{"expect-file-line \\CFIG308.KOV 2 COM1:", true, ""},
        CheckCase{"expect-file-line \\CFIG308.KOV 3", true, ""},
        CheckCase{"expect-file-line \\CFIG308.KOV 2 COM1", false, "line 2 is \"COM1:\""},
        CheckCase{"expect-file-line \\CFIG308.KOV 4 x", false, "only 3 lines"},
        CheckCase{"expect-exit 0", false, "still running"}));

TEST(ScriptRunner, TableChecksWithoutAProbeSaySo) {
    FakeHost h;
    auto r = runner("expect-count POSITS 1\n");
    EXPECT_EQ(r.step(h).code, 1);
    // A host without a probe must give a clear failure, not a null pointer access.
    EXPECT_NE(r.message().find("no probe attached"), std::string::npos);
}

TEST(ScriptRunner, QuitEndsBeforeTheRest) {
    FakeHost h;
    // The second line would fail on a blank screen, so code 0 shows that quit stopped the script
    // before it.
    auto r = runner("quit\nexpect 1 1 nothing\n");
    R e = r.step(h);
    EXPECT_EQ(e.kind, R::End);
    EXPECT_EQ(e.code, 0);
}

TEST(ScriptRunner, DumpAndSentWriteFiles) {
    FakeHost h;
    h.dir = fs::temp_directory_path() / "kova-runner-test";
    fs::create_directories(h.dir);
    h.show(25, 1, "bottom");
    h.sent = {"\x03", "conv"};
    auto r = runner("dump s.txt\nsent t.txt\n");
    EXPECT_EQ(r.step(h).code, 0);
    std::ifstream d(h.dir / "s.txt");
    std::string all((std::istreambuf_iterator<char>(d)), {});
    // screen_dump supplies 24 newlines; the 25th is the one that ends the written file.
    EXPECT_EQ(std::count(all.begin(), all.end(), '\n'), 25);
    EXPECT_NE(all.find("bottom"), std::string::npos);
    std::ifstream t(h.dir / "t.txt");
    std::string sent((std::istreambuf_iterator<char>(t)), {});
    EXPECT_EQ(sent, "^C\nconv\n");
    fs::remove_all(h.dir);

    FakeHost bad;
    // The output directory is missing and is not created, so writing must fail.
    bad.dir = "/nonexistent/dir";
    auto r2 = runner("dump s.txt\n");
    EXPECT_EQ(r2.step(bad).code, 1);
    EXPECT_NE(r2.message().find("cannot write"), std::string::npos);
}

TEST(ScriptRunner, AfterTheProgramEndsScreenSentAndFilesAreStillChecked) {
    FakeHost h;
    h.files["LOG"] = {"line one"};
    h.show(2, 1, "Bye");
    auto r = runner("key Esc\nexpect 2 1 Bye\nexpect-file-line LOG 1 line one\nexpect-sent x\n");
    r.step(h);
    // The Esc has to be taken before the program ends; a key still pending at that point would
    // fail the script.
    h.take_keys();
    h.sent = {"x"};
    EXPECT_EQ(r.finish_after_exit(h, 0), 0) << r.message();
}

// program_code is what the program ended with and code is what the script run must return. why is
// looked at only when code is not 0.
struct AfterExit {
    const char* script;
    int program_code;
    int code;
    const char* why;
};

void PrintTo(const AfterExit& c, std::ostream* os) { *os << c.script; }

class ScriptAfterExit : public ::testing::TestWithParam<AfterExit> {};

TEST_P(ScriptAfterExit, WhatIsLeftDecides) {
    const AfterExit& c = GetParam();
    FakeHost h;
    h.files["F"] = {"a"};
    auto r = runner(c.script);
    // Starts the script, so that the program ends during its first wait or with its first key
    // still pending.
    r.step(h);
    EXPECT_EQ(r.finish_after_exit(h, c.program_code), c.code) << c.script << r.message();
    if (c.code) {
        EXPECT_NE(r.message().find(c.why), std::string::npos) << r.message();
    }
}

// A wait cut short is no failure, and file checks still run. Keys, TNC lines and table checks need
// a living program and fail. A non-zero program code fails the run unless expect-exit names it: 3
// with expect-exit 3 gives 0.
INSTANTIATE_TEST_SUITE_P(
    Table, ScriptAfterExit,
    ::testing::Values(
        AfterExit{"wait 5\nexpect-file F\n", 0, 0, ""},  // ended during the wait
        AfterExit{"wait 5\nexpect-file G\n", 0, 1, "t.kova:2: expect-file G"},
        AfterExit{"wait 5\nkey x\n", 0, 1, "t.kova:2: key x\n  the program ended before this line"},
        AfterExit{"wait 5\ntnc A>B:c\n", 0, 1, "ended before this line"},
        AfterExit{"type abc\n", 0, 1, "t.kova:1: type abc\n  the program ended before it took all the keys"},
        AfterExit{"wait 5\nexpect-count ALL 0\n", 0, 1, "its tables can no longer be read"},
        AfterExit{"wait 5\n", 3, 1, "the program ended with code 3"},
        AfterExit{"wait 5\nexpect-exit 3\nexpect-file F\n", 3, 0, ""},
        AfterExit{"wait 5\nexpect-exit 0\n", 3, 1, "t.kova:2: expect-exit 0\n  the program ended with code 3"},
        AfterExit{"wait 5\nquit\nkey x\n", 0, 0, ""}));

TEST(ScriptRunner, PlatformFailureEndsTheRun) {
    FakeHost h;
    auto r = runner("wait 5\n");
    r.step(h);
    r.fail("the clock cannot move");
    EXPECT_TRUE(r.ended());
    EXPECT_EQ(r.step(h).code, 1);
    // A failure from outside the script belongs to no statement, so the message has the file name
    // but no line number.
    EXPECT_EQ(r.message(), "t.kova: the clock cannot move");
}

TEST(ScriptRunner, WithinRetriesItsCheckUntilItHoldsOrTheTimeIsUp) {
    FakeHost h;
    auto r = runner("within 10 expect 25 1 TNC port back\nwithin 2.5 expect-count ALL 1\n");
    R w = r.step(h);
    EXPECT_EQ(w.kind, R::Idle);
    // The limit is the latest time to ask again: 0 + 10.
    EXPECT_DOUBLE_EQ(w.until, 10.0);
    h.t = 4;
    EXPECT_EQ(r.step(h).kind, R::Idle);  // still not there: asks again at the next wait
    h.show(25, 1, "TNC port back");
    h.t = 6;
    // At t = 6 the first line holds and the second begins, so its 2.5 seconds end at 8.5.
    R n = r.step(h);                     // holds; the next line starts its own clock
    EXPECT_EQ(n.kind, R::Idle);
    EXPECT_EQ(r.message(), "");
    // The second line was first tried with no probe. The final message must give the reason from
    // the last try, "ALL holds 0", not the one from the first.
    FakeProbe probe;
    h.the_probe = &probe;
    h.t = 8.5;
    R e = r.step(h);
    EXPECT_EQ(e.kind, R::End);
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(r.message(), "t.kova:2: within 2.5 expect-count ALL 1\n  ALL holds 0 (still after 2.5 seconds)");
}

// Once the program has ended the screen can no longer change, so waiting would gain nothing: the
// check passes or fails at once.
TEST(ScriptRunner, WithinAfterTheProgramEndedIsCheckedOnce) {
    FakeHost h;
    h.show(1, 1, "bye");
    auto ok = runner("within 5 expect 1 1 bye\n");
    EXPECT_EQ(ok.finish_after_exit(h, 0), 0);
    auto bad = runner("within 5 expect 1 1 hello\n");
    EXPECT_EQ(bad.finish_after_exit(h, 0), 1);
    EXPECT_NE(bad.message().find("the program has ended"), std::string::npos);
}

// The same text, its statements read only as the run reaches them.
ScriptRunner streamed(const std::string& text) {
    // steps stays empty, so even the first statement has to come from the reader.
    Script sc;
    sc.file = "t.kova";
    sc.rest = StepReader::from_text(text, "t.kova");
    return ScriptRunner(std::move(sc));
}

TEST(ScriptRunner, AScriptReadAsItIsPlayedRunsAsOneReadWhole) {
    const std::string text = "type ab\nwait 2\nwithin 5 expect 3 1 up\nexpect 3 1 up\nwait 1\nexpect 3 1 down\n";
    // Plays a runner against a fresh host and returns each result together with the final code and
    // message, so two ways of reading can be compared in full.
    auto play = [](ScriptRunner r) {
        FakeHost h;
        std::vector<std::pair<int, double>> seen;  // (kind, until) of each step
        // The limit of 20 steps keeps a runner that never ends from hanging the test.
        for (int i = 0; i < 20 && !r.ended(); ++i) {
            R s = r.step(h);
            seen.emplace_back(int(s.kind), s.until);
            h.take_keys();
            // Moves at most 3 seconds and never past until, so within is tried more than once: the
            // wait ends at 2, the check fails, the clock goes to 5, "up" appears and the check
            // holds.
            if (s.kind == R::Idle) h.t = std::min(s.until, h.t + 3);
            if (h.t >= 4) h.show(3, 1, "up");
        }
        seen.emplace_back(r.code(), 0);
        return std::make_pair(seen, r.message());
    };
    auto whole = play(runner(text));
    EXPECT_EQ(whole.second, "t.kova:6: expect 3 1 down\n  the screen shows \"up\" at row 3, column 1");
    EXPECT_EQ(play(streamed(text)), whole);
}

TEST(ScriptRunner, AWrongLineFoundWhenReachedEndsTheRunWithTwo) {
    FakeHost h;
    auto r = streamed("wait 1\nbogus\nwait 1\n");
    EXPECT_EQ(r.step(h).kind, R::Idle);
    h.t = 1;
    R e = r.step(h);
    EXPECT_EQ(e.kind, R::End);
    // Code 2 sets a wrong script apart from a failed check, which gives 1. The faulty line comes
    // to light only once the wait before it is over.
    EXPECT_EQ(e.code, 2);
    EXPECT_EQ(r.message(), "t.kova:2: unknown statement 'bogus': bogus");
    // After the program's end the rest is still read and checked.
    auto wrong = streamed("expect-not 1 1 x\n" + std::string(kMaxScriptLine + 1, 'x') + "\n");
    // The program ended with 0, but a line that cannot be read still makes the result 2.
    EXPECT_EQ(wrong.finish_after_exit(h, 0), 2);
    EXPECT_EQ(wrong.message(), "t.kova:2: the line is longer than 65536 characters");
}

}  // namespace
}  // namespace kova::script
