/*
 * Drives the headless platform as a program would, with a script in place of the user and the
 * devices. Each test writes a script, builds the platform with make and then calls wait_event,
 * which runs the script and moves the virtual clock. When the script is done or fails, wait_event
 * throws ProgramExit with a code; finish then gives the final code and prints what went wrong to
 * stderr. Ports are opened through open_serial and read with take.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/sim_ports.h"
#include "platform/headless/headless_platform.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

// With no com line in the script, COM1 opens as the simulated TNC and COM2 is refused, so a test
// that opens kAux must name com2.
constexpr const char* kTnc = "COM1:9600,N,8,1,CS0,DS0,CD0";
constexpr const char* kAux = "COM2:4800,N,8,1,CS0,DS0,CD0";

// Stands in for main's arguments, so the program name comes first. The pointers lead to string
// literals, which parse_options must not write to.
Options parse_options_for(std::initializer_list<const char*> args) {
    std::vector<char*> argv{const_cast<char*>("kova")};
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    return parse_options(int(argv.size()), argv.data());
}

class HeadlessTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Named after the test, so that tests run side by side keep apart. It is emptied first
        // because an aborted run may have left files in it.
        dir_ = fs::temp_directory_path() /
               ("kova-headless-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    void file(const std::string& name, const std::string& text) {
        std::ofstream(dir_ / name, std::ios::binary) << text;
    }
    // Each call writes t.kova again, so a second platform in one test gets its own script. /CMD
    // stands for the command line, which lets a test tell it from an args line in the script.
    std::unique_ptr<HeadlessPlatform> make(const std::string& script, Options o = {}) {
        file("t.kova", script);
        o.headless = true;
        o.dir = dir_.string();
        o.script = (dir_ / "t.kova").string();
        o.program_args = {"/CMD"};
        return std::make_unique<HeadlessPlatform>(o, make_sim_ports());
    }
    // Runs waits until the script ends the run; returns its exit code.
    static int run_out(HeadlessPlatform& p, double each = 1.0, int limit = 100000) {
        // The limit keeps a script that never ends from hanging the test; -1 then differs from the
        // codes the tests expect.
        for (int i = 0; i < limit; ++i) {
            try {
                p.wait_event(each);
            } catch (const ProgramExit& e) {
                return e.code;
            }
        }
        return -1;
    }

    fs::path dir_;
};

TEST_F(HeadlessTest, WaitJumpsToTheNextDeviceOutput) {
    auto p = make("wait 10\n");
    auto tnc = p->open_serial(kTnc, 2048);
    tnc->write("\x03", false);  // the TNC answers a moment later
    p->wait_event(5);
    // The wait of 5 s ended at the reply, a hundredth in; with no output due, the next one runs
    // its full length to 5.01.
    EXPECT_NEAR(p->clock().monotonic(), 0.01, 1e-9);
    EXPECT_EQ(tnc->take(100), "\r\ncmd:");
    p->wait_event(5);
    EXPECT_NEAR(p->clock().monotonic(), 5.01, 1e-9);
    p->wait_event(100);  // the script's wait ends first
    EXPECT_NEAR(p->clock().monotonic(), 10.0, 1e-9);
    EXPECT_THROW(p->wait_event(1), ProgramExit);
    EXPECT_EQ(p->finish(0), 0);
}

TEST_F(HeadlessTest, ScriptKeysComeThroughReadKey) {
    auto p = make("line ab\nkey F1\n");
    // No key is there yet: the script moves only inside wait_event.
    EXPECT_EQ(p->read_key(), "");
    std::string got;
    for (int i = 0; i < 10; ++i) {
        try {
            p->wait_event(1);
        } catch (const ProgramExit& e) {
            EXPECT_EQ(e.code, 0);
            break;
        }
        got += p->read_key();
    }
    // The line statement adds the Enter itself, while key sends just the one key.
    EXPECT_EQ(got, std::string("ab\r") + key::extended(key::kF1));
    EXPECT_DOUBLE_EQ(p->clock().monotonic(), 0.0);  // typing takes no time
}

TEST_F(HeadlessTest, ClicksComeInOrderAndAKeyReaderPassesThemOver) {
    auto p = make("click 10 20\nkey x\nwheel up 30 40\nclick 1 2 right\nkey y\n");
    p->wait_event(1);
    EXPECT_EQ(p->read_key(), "");  // a click before any key is dropped by the key reader
    p->wait_event(1);
    // read_mouse leaves a waiting key where it is, so read_key still gets x on the next line. The
    // other way round, read_key throws away a click that stands before it.
    EXPECT_FALSE(p->read_mouse());  // the key comes first
    EXPECT_EQ(p->read_key(), "x");
    p->wait_event(1);
    auto m = p->read_mouse();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, MouseEvent::Kind::WheelUp);
    EXPECT_EQ(m->x, 30);
    EXPECT_EQ(m->y, 40);
    p->wait_event(1);
    m = p->read_mouse();
    ASSERT_TRUE(m);
    EXPECT_EQ(m->kind, MouseEvent::Kind::Right);
    p->wait_event(1);
    EXPECT_EQ(p->read_key(), "y");
}

TEST_F(HeadlessTest, SetUpLinesChooseClockArgsAndPorts) {
    file("traffic.txt", "2 N1ABC>BEACON:from file\n");
    auto p = make("clock 12-31-2025 23:59:59\nargs /WX\ncom1 sim:tnc:traffic.txt\ncom2 sim:aux\nwait 3\n");
    EXPECT_EQ(p->program_args(), (std::vector<std::string>{"/WX"}));
    EXPECT_EQ(p->clock().date_text(), "12-31-2025");
    auto tnc = p->open_serial(kTnc, 2048);
    auto aux = p->open_serial("com2:600,n,8,1,cs0,ds0,cd0", 1024);  // any case, as the SATNAV string has it
    EXPECT_EQ(run_out(*p), 0);
    // Three seconds from 23:59:59 lead to 00:00:02 on New Year's Day, so both date and time must
    // roll.
    EXPECT_EQ(p->clock().date_text(), "01-01-2026");
    EXPECT_EQ(p->clock().time_text(), "00:00:02");
    EXPECT_EQ(tnc->take(100), "N1ABC>BEACON:from file\r\n");
}

TEST_F(HeadlessTest, PortsNamedOnTheCommandLineWinOverTheScript) {
    file("traffic.txt", "1 N1CMD>BEACON:from the command line\n");
    file("script.txt", "1 N1SCR>BEACON:from the script\n");
    auto p = make("com1 sim:tnc:script.txt\ncom2 sim:aux\nwait 2\n", parse_options_for({"--com1", "sim:tnc:traffic.txt"}));
    auto tnc = p->open_serial(kTnc, 2048);
    auto aux = p->open_serial(kAux, 1024);  // the script's line, as the command line named no COM2
    EXPECT_EQ(run_out(*p), 0);
    EXPECT_EQ(tnc->take(100), "N1CMD>BEACON:from the command line\r\n");
    // Not named anywhere: the script's defaults, whatever else the options hold.
    Options o;
    // Filling the map directly does not count as naming the port on the command line, so the
    // script's default still refuses COM2.
    o.ports["COM2:"] = "sim:aux";
    auto q = make("wait 1\n", o);
    EXPECT_THROW(q->open_serial(kAux, 1024), PlatformError);
}

TEST_F(HeadlessTest, WithoutArgsTheCommandLineArgsStay) {
    auto p = make("wait 1\n");
    EXPECT_EQ(p->program_args(), (std::vector<std::string>{"/CMD"}));
}

TEST_F(HeadlessTest, PortsOfTheScriptAndBadDeviceStrings) {
    auto p = make("wait 1\n");
    // Gives 0 when the port opens; the port itself is let go at once.
    auto number = [&](const char* dev) {
        try {
            p->open_serial(dev, 1024);
        } catch (const PlatformError& e) {
            return e.number;
        }
        return 0;
    };
    EXPECT_EQ(number(kTnc), 0);
    EXPECT_EQ(number(kAux), kErrBadFileNumber);  // com2 is none by default
    EXPECT_EQ(number("COM3:9600,N,8,1"), kErrBadFileNumber);
    EXPECT_EQ(number("COM1:fast,N,8,1"), kErrBadFileNumber);
    EXPECT_EQ(number("COM1"), kErrBadFileNumber);
}

TEST_F(HeadlessTest, TncAndAuxLinesAndTheTranscript) {
    // The doubled backslashes reach the script as \r\n escapes. aux sends just what is written,
    // while tnc adds the line end by itself.
    auto p = make("com2 sim:aux\ntnc N1ABC>BEACON:hi\naux $GP\\r\\n\nexpect-sent MYCALL N0CALL\nexpect-not-sent BT\n");
    auto tnc = p->open_serial(kTnc, 2048);
    auto aux = p->open_serial(kAux, 1024);
    tnc->write("MYCALL N0CALL", true);
    p->wait_event(1);
    // The position must be 0: the traffic line comes first, whatever else the TNC has sent after
    // it.
    EXPECT_EQ(tnc->take(100).find("N1ABC>BEACON:hi\r\n"), 0u);
    p->wait_event(1);
    EXPECT_EQ(aux->take(100), "$GP\r\n");
    EXPECT_EQ(run_out(*p), 0);
    EXPECT_EQ(p->finish(0), 0);
}

TEST_F(HeadlessTest, TncLineWithoutAnOpenTncFails) {
    auto p = make("tnc N1ABC>BEACON:hi\n");
    EXPECT_EQ(run_out(*p), 1);
    // The report is printed by finish, so the capture has to start before that call.
    testing::internal::CaptureStderr();
    EXPECT_EQ(p->finish(1), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("t.kova:1: tnc N1ABC>BEACON:hi"), std::string::npos) << err;
    EXPECT_NE(err.find("no simulated TNC is open"), std::string::npos) << err;
}

TEST_F(HeadlessTest, FailedExpectationPrintsTheLineAndTheScreen) {
    auto p = make("wait 1\nexpect 2 3 Hello\n");
    p->set_screen_mode(ScreenMode::Ega640x350);
    p->screen().locate(2, 3);
    p->screen().print("Goodbye");
    EXPECT_EQ(run_out(*p), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p->finish(1), 1);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("t.kova:2: expect 2 3 Hello\n  the screen shows \"Goodbye\""), std::string::npos) << err;
    // The two blanks are columns 1 and 2 of the screen row, as the text was printed from column 3.
    EXPECT_NE(err.find("\n  Goodbye"), std::string::npos) << err;  // the dump
}

TEST_F(HeadlessTest, ScriptErrorStopsTheProgramAtOnceWithCode2) {
    auto p = make("wait 1\nwibble\n");
    // The fault is known as soon as the platform is built, but the program is stopped only at its
    // next call, here set_screen_mode. Code 2 keeps a script that cannot be read apart from a
    // failed expectation, which gives 1.
    EXPECT_NE(p->script_error().find("t.kova:2:"), std::string::npos);
    try {
        p->set_screen_mode(ScreenMode::Ega640x350);
        FAIL();
    } catch (const ProgramExit& e) {
        EXPECT_EQ(e.code, 2);
    }
    testing::internal::CaptureStderr();
    EXPECT_EQ(p->finish(2), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("unknown statement"), std::string::npos);
}

TEST_F(HeadlessTest, ProgramEndingFirstStillHasItsFileChecks) {
    file("OUT.TXT", "first\r\nsecond\r\n");
    auto p = make("wait 1\nexpect-file-line out.txt 2 second\n");
    p->wait_event(0.5);  // the program ends during the wait
    // Half a second of the script's wait is still to come, yet finish goes on to the file check
    // after it. A failed check turns the program's 0 into 1, as the second script shows.
    EXPECT_EQ(p->finish(0), 0);
    auto q = make("wait 1\nexpect-file-line out.txt 2 third\n");
    q->wait_event(0.5);
    testing::internal::CaptureStderr();
    EXPECT_EQ(q->finish(0), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("line 2 is \"second\""), std::string::npos);
}

TEST_F(HeadlessTest, RefusedModesAndFontHeights) {
    auto p = make("mode cga\nwait 1\n");
    try {
        p->set_screen_mode(ScreenMode::Ega640x350);
        FAIL();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrIllegalFunctionCall);
    }
    p->set_screen_mode(ScreenMode::Cga640x200x16);
    // 200 lines with cells 8 high give 25 rows.
    EXPECT_EQ(p->screen().height(), 200);
    EXPECT_EQ(p->screen().cell_height(), 8);
    auto m = make("mode mono\nwait 1\n");
    EXPECT_THROW(m->set_screen_mode(ScreenMode::Cga640x200x16), PlatformError);
    // Accepted in mono mode; a throw here would fail the test.
    m->set_screen_mode(ScreenMode::Cga640x200x2);
}

TEST_F(HeadlessTest, TonesQueueBackToBackAndWriteAWav) {
    auto p = make("wait 10\nwav tones.wav\n");
    // Lengths are in ticks of 18.2 a second: 18.2 is 1 s, 9.1 is 0.5 s and 1.82 is 0.1 s. The
    // starts are therefore 0, 1 and 1.5.
    p->tone(1000, 18.2);  // one second
    p->tone(0, 9.1);      // a half-second rest
    p->beep();
    p->wait_event(5);
    p->tone(700, 1.82);
    ASSERT_EQ(p->tones().size(), 4u);
    EXPECT_DOUBLE_EQ(p->tones()[0].start, 0.0);
    EXPECT_DOUBLE_EQ(p->tones()[1].start, 1.0);
    EXPECT_DOUBLE_EQ(p->tones()[2].start, 1.5);
    EXPECT_DOUBLE_EQ(p->tones()[3].start, 5.0);  // the queue had run dry
    EXPECT_NEAR(p->tones()[3].duration, 0.1, 1e-12);
    // The last tone starts at 5.0 and lasts 0.1 s; 5.1 times 22050 is 112455 samples of two bytes
    // each.
    EXPECT_EQ(run_out(*p), 0);
    // 5.1 seconds from the first tone at 22050 samples a second, plus the header.
    EXPECT_EQ(fs::file_size(dir_ / "tones.wav"), 44u + 2u * 112455u);
}

TEST_F(HeadlessTest, WaitsMeasuredInClockHundredthsEnd) {
    auto p = make("wait 100\n");
    Clock& c = p->clock();
    for (double want : {0.05, 0.05, 0.2, 0.04, 1.0}) {
        double start_mono = c.monotonic();
        double start = c.seconds();
        int calls = 0;
        // The program's own way of waiting: ask for what is left until the clock shows enough. As
        // seconds() is cut to hundredths, a tiny rest could leave the reading unchanged; the cap
        // on calls turns such a loop into a failure instead of a hang.
        while (c.seconds() - start < want && calls < 100) {
            p->wait_event(want - (c.seconds() - start));
            ++calls;
        }
        EXPECT_LE(calls, 3) << want;
        EXPECT_GE(c.monotonic() - start_mono, want - 1e-9);
        // The overrun may be one hundredth at most, the step of the clock's reading.
        EXPECT_LE(c.monotonic() - start_mono, want + 0.0100001) << want;
    }
}

TEST_F(HeadlessTest, PollingWithoutTimeEndsTheRunInsteadOfHanging) {
    auto p = make("wait 1\n");
    // Waits of 0 s never let the script's one second pass. The platform must notice this within
    // two million calls and give 1; run_out would otherwise return -1.
    EXPECT_EQ(run_out(*p, 0.0, 2000000), 1);
    testing::internal::CaptureStderr();
    EXPECT_EQ(p->finish(1), 1);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("the clock cannot move"), std::string::npos);
}

TEST_F(HeadlessTest, OverflowOfTheTncBufferWhileTheProgramIsAway) {
    std::string traffic;
    // The leading 1 is not a delay after the line before, as all 100 lines arrive within the 5 s
    // wait.
    for (int i = 0; i < 100; ++i) traffic += "1 N1ABC>BEACON:" + std::string(40, 'x') + "\n";
    file("busy.txt", traffic);
    auto p = make("com1 sim:tnc:busy.txt\nwait 5\n");
    auto tnc = p->open_serial(kTnc, 2048);
    EXPECT_EQ(run_out(*p), 0);
    // The full buffer first, then the loss where it happened.
    EXPECT_EQ(tnc->waiting(), 2048);
    EXPECT_EQ(tnc->take(4096).size(), 2048u);
    try {
        // The loss is reported only once the 2048 bytes that came before it have been taken.
        tnc->waiting();
        FAIL();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrCommBufferOverflow);
    }
    // Each line is 13 + 40 characters and CR LF, 55 bytes; of 5500 bytes 2048 fit and 3452 are
    // lost.
    EXPECT_EQ(tnc->status().lost, 100u * (13 + 40 + 2) - 2048);
}

}  // namespace
}  // namespace kova
