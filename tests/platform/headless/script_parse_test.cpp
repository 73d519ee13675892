/*
 * Pins down how script text becomes steps: which fields each statement fills, how quotes, escapes
 * and key names are read, and which message and line number a wrong line produces. Most tests feed
 * text to parse_script and inspect the returned Script, either directly or through a helper for
 * single statements. Wrong input must arrive as a ScriptError that carries the line number. The
 * later tests cover load_script, which checks a file as a whole but hands over the steps after the
 * first event one by one through a reader.
 */
#include <gtest/gtest.h>

#include "platform/headless/script.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

namespace kova::script {
namespace {

// Parses one statement and returns its step. If the count is wrong the failure names the line, and
// an empty result gives a default Step so that steps[0] is never read out of range.
Step one(const std::string& line) {
    Script s = parse_script(line + "\n", "t.kova");
    EXPECT_EQ(s.steps.size(), 1u) << line;
    return s.steps.empty() ? Step{} : s.steps[0];
}

TEST(ScriptParse, EventsAndChecksFromTheirLines) {
    Step s = one("wait 2.5");
    EXPECT_EQ(s.op, Op::Wait);
    EXPECT_DOUBLE_EQ(s.seconds, 2.5);
    EXPECT_DOUBLE_EQ(one("wait .05").seconds, 0.05);

    // The two blanks inside the text must survive: after the row and column the rest of the line
    // is taken as it stands, not split into words.
    s = one("expect 23 2 Enter your  CALLSIGN");
    EXPECT_EQ(s.op, Op::Expect);
    EXPECT_EQ(s.row, 23);
    EXPECT_EQ(s.col, 2);
    EXPECT_EQ(s.text, "Enter your  CALLSIGN");

    // The list name is turned into capitals, while the record text keeps its case and its runs of
    // blanks.
    s = one("expect-record posits 0 N0CALL    121530 z121530/4530.00N");
    EXPECT_EQ(s.op, Op::ExpectRecord);
    EXPECT_EQ(s.words[0], "POSITS");
    EXPECT_EQ(s.number, 0);
    EXPECT_EQ(s.text, "N0CALL    121530 z121530/4530.00N");

    s = one("expect-count LATEST 3");
    EXPECT_EQ(s.op, Op::ExpectCount);
    EXPECT_EQ(s.number, 3);

    // The backslash in a file name is kept as an ordinary character, unlike in aux text, where it
    // starts an escape.
    s = one("expect-file-line \\CFIG308.KOV 11 RELAY,WIDE");
    EXPECT_EQ(s.words[0], "\\CFIG308.KOV");
    EXPECT_EQ(s.number, 11);
    EXPECT_EQ(s.text, "RELAY,WIDE");

    s = one("tnc N1ABC>BEACON,WIDE*:Hello #1");  // "#" inside a line is text
    EXPECT_EQ(s.op, Op::Tnc);
    EXPECT_EQ(s.text, "N1ABC>BEACON,WIDE*:Hello #1");

    // In aux text \r and \n become control characters, \x41 becomes the letter A and a doubled
    // backslash becomes a single one.
    s = one("aux $GPGGA,1\\r\\n\\x41\\\\");
    EXPECT_EQ(s.text, "$GPGGA,1\r\nA\\");

    EXPECT_EQ(one("tnc-echo on").on, true);
    EXPECT_EQ(one("tnc-echo OFF").on, false);
    EXPECT_EQ(one("expect-exit 3").number, 3);
    s = one("expect-pixel 320 175 14");
    // Pixel statements give X first, and X lands in col and Y in row, the reverse of the ROW COL
    // order of expect. Without W and H the width is 1, and the last number is the colour.
    EXPECT_EQ(s.op, Op::ExpectPixel);
    EXPECT_EQ(s.col, 320);
    EXPECT_EQ(s.row, 175);
    EXPECT_EQ(s.width, 1);
    EXPECT_EQ(s.number, 14);
    s = one("expect-not-pixel 10 20 30 40 0");
    EXPECT_EQ(s.op, Op::ExpectNotPixel);
    EXPECT_EQ(s.width, 30);
    EXPECT_EQ(s.height, 40);
    EXPECT_EQ(s.number, 0);
    EXPECT_EQ(one("quit").op, Op::Quit);
    EXPECT_EQ(one("png shots/map.png").text, "shots/map.png");
}

// Unquoted text loses blanks at both ends; one enclosing pair of quotes protects them. Just the
// outer pair is removed, so a doubled pair leaves the inner quotes in the text, and quotes in the
// middle of a text are ordinary characters.
TEST(ScriptParse, QuotesKeepBlanksAndUnquotedTextLosesTrailingOnes) {
    struct Case {
        const char* line;
        const char* text;
    } cases[] = {
        {"expect 1 60 \" Sending to TNC      \"", " Sending to TNC      "},
        {"expect 1 60 Sending   \t", "Sending"},
        {"expect 1 60    Sending", "Sending"},
        {"expect-sent \"UN \"", "UN "},
        {"expect-sent \"\"quoted\"\"", "\"quoted\""},
        {"expect-sent say \"hi\" there", "say \"hi\" there"},
        {"line \"  two\"", "  two"},
    };
    for (const Case& c : cases) EXPECT_EQ(one(c.line).text, c.text) << c.line;
}

// Each string in keys is one key press. Plain keys are a single character, Ctrl with a letter is
// its control code (X is letter 24, so 0x18), and function and cursor keys use the extended form.
// type gives one entry for each character; line does the same and adds Enter, so line alone is
// just Enter.
TEST(ScriptParse, KeysTypeAndLineGiveKeyCodes) {
    struct Case {
        const char* line;
        std::vector<std::string> keys;
    } cases[] = {
        {"key Enter", {"\r"}},
        {"key Esc", {"\x1b"}},
        {"key x", {"x"}},
        {"key #", {"#"}},
        {"key Space", {" "}},
        {"key F1", {key::extended(key::kF1)}},
        {"key F10", {key::extended(key::kF10)}},
        {"key Shift-F2", {key::extended(key::kShiftF1 + 1)}},
        {"key Alt-C", {key::extended(key::alt_scan('C'))}},
        {"key Ctrl-X", {"\x18"}},
        {"key Ctrl-PgDn", {key::extended(key::kCtrlPgDn)}},
        {"key Del", {key::extended(key::kDel)}},
        {"type ab", {"a", "b"}},
        {"line W1", {"W", "1", "\r"}},
        {"line", {"\r"}},
        {"line \" x\"", {" ", "x", "\r"}},
    };
    for (const Case& c : cases) EXPECT_EQ(one(c.line).keys, c.keys) << c.line;
}

TEST(ScriptParse, ClicksAndTheWheel) {
    // A click without a button name is a left click. 639 349 is the bottom right pixel of a
    // 640x350 screen, the largest position that should be accepted.
    Script s = parse_script("click 10 20\nclick 639 349 right\nwheel down 5 6\n", "m.kova");
    ASSERT_EQ(s.steps.size(), 3u);
    EXPECT_EQ(s.steps[0].op, Op::Click);
    EXPECT_EQ(s.steps[0].mouse.kind, MouseEvent::Kind::Left);
    EXPECT_EQ(s.steps[0].mouse.x, 10);
    EXPECT_EQ(s.steps[0].mouse.y, 20);
    EXPECT_EQ(s.steps[1].mouse.kind, MouseEvent::Kind::Right);
    EXPECT_EQ(s.steps[2].op, Op::Wheel);
    EXPECT_EQ(s.steps[2].mouse.kind, MouseEvent::Kind::WheelDown);
    EXPECT_EQ(s.steps[2].mouse.x, 5);
    EXPECT_EQ(s.steps[2].mouse.y, 6);
}

TEST(ScriptParse, SetUpLinesFillTheHeader) {
    Script s = parse_script("# set-up\n"
                            "clock 12-31-2025 23:59:30\n"
                            "args /WX  /X\n"
                            "com1 sim:tnc:traffic.txt\n"
                            "com2 sim:aux\n"
                            "mode cga\n"
                            "\n"
                            "   # indented comment\n"
                            "wait 1\n",
                            "t.kova");
    EXPECT_EQ(*s.date, "12-31-2025");
    EXPECT_EQ(*s.time, "23:59:30");
    // Arguments are split at runs of blanks, so the two spaces between them do not create an empty
    // argument.
    EXPECT_EQ(*s.args, (std::vector<std::string>{"/WX", "/X"}));
    EXPECT_EQ(*s.com1, "sim:tnc:traffic.txt");
    EXPECT_EQ(*s.com2, "sim:aux");
    EXPECT_EQ(*s.refuse_modes, 1);
    // Set-up statements fill the header and also count as steps: clock, args, com1, com2, mode and
    // wait make six. Comments and the blank line add none.
    ASSERT_EQ(s.steps.size(), 6u);
    EXPECT_EQ(s.steps.back().line, 9);  // numbers count every line of the file
    EXPECT_EQ(s.steps.back().source, "wait 1");
}

// Each row gives a script, the line that must be blamed and a fragment of the expected message.
// Rows with a valid first line prove that the number follows the faulty line and is not simply 1.
TEST(ScriptParse, ErrorsNameTheLine) {
    struct Case {
        const char* text;
        int line;
        const char* says;
    } cases[] = {
        {"wait 1\nfrobnicate\n", 2, "unknown statement"},
        {"wait\n", 1, "seconds"},
        {"wait -1\n", 1, "seconds"},
        {"wait 1s\n", 1, "seconds"},
        {"key Hyper-Q\n", 1, "unknown key name"},
        {"click 10\n", 1, "click takes X Y"},
        {"click 640 10\n", 1, "X 0 to 639"},
        {"click 10 10 middle\n", 1, "click takes X Y"},
        {"wheel sideways 1 1\n", 1, "wheel takes up|down"},
        {"wheel up 1\n", 1, "wheel takes up|down"},
        {"key F88888888888888888888\n", 1, "unknown key name"},
        {"key Shift-F011\n", 1, "unknown key name"},
        {"key\n", 1, "key name"},
        {"type\n", 1, "text to type"},
        {"expect 26 1 x\n", 1, "ROW"},
        {"expect 1 0 x\n", 1, "COL"},
        {"expect 1 81 x\n", 1, "COL"},
        {"expect 1 1\n", 1, "text"},
        {"expect x 1 y\n", 1, "ROW"},
        {"expect-record NOWHERE 0 x\n", 1, "LIST"},
        {"expect-record ALL -1 x\n", 1, "INDEX"},
        {"expect-count ALL\n", 1, "LIST N"},
        {"expect-file-line F 0 x\n", 1, "line number"},
        {"aux a\\qb\n", 1, "escape"},
        {"aux \\x4\n", 1, "hex"},
        {"tnc-echo maybe\n", 1, "on or off"},
        {"clock 02-30-2026 12:00:00\n", 1, "clock"},
        {"clock 01-15-2026\n", 1, "clock"},
        {"mode vga\n", 1, "mode"},
        {"com1\n", 1, "DEVICE"},
        {"wait 1\nclock 01-15-2026 12:00:00\n", 2, "before the first event"},
        {"expect 1 1 x\nargs /WX\n", 2, "before the first event"},
        {"quit now\n", 1, "nothing"},
        {"dump\n", 1, "file name"},
        {"expect-pixel 1 2\n", 1, "X Y [W H] COLOUR"},
        {"expect-pixel 1 2 3 4\n", 1, "X Y [W H] COLOUR"},
        {"expect-pixel 1 2 16\n", 1, "COLOUR must be 0 to 15"},
        {"expect-pixel 1 2 0 5 3\n", 1, "at least 1"},
        {"expect-not-pixel a 2 3\n", 1, "numbers from 0"},
        {"expect-sent-count x TEXT\n", 1, "N TEXT"},
        {"expect-sent-count -1 TEXT\n", 1, "N TEXT"},
        {"expect-sent-count 2\n", 1, "text to look for"},
        {"expect-sent-between 5 4 x\n", 1, "T1 not after T2"},
        {"expect-sent-between 5 x\n", 1, "T1 T2 TEXT"},
        {"expect-sent-between 1 2\n", 1, "text to look for"},
        {"tnc-acks K1ABC\n", 1, "CALL DELAY"},
        {"tnc-acks K1ABC soon\n", 1, "delay in seconds"},
        {"tnc-acks K1ABC 5 -1\n", 1, "DROP"},
        {"tnc-acks K1ABC off 2\n", 1, "nothing more"},
        {"sent-timed\n", 1, "file name"},
        {"within expect 1 1 x\n", 1, "seconds"},
        {"within 0 expect 1 1 x\n", 1, "seconds"},
        {"within 5\n", 1, "one expect line"},
        {"within 5 wait 1\n", 1, "one expect line"},
        {"within 5 expect-exit 0\n", 1, "one expect line"},
        {"wait 1\nwithin 5 expect 26 1 x\n", 2, "ROW"},
    };
    for (const Case& c : cases) {
        try {
            parse_script(c.text, "s.kova");
            // ADD_FAILURE lets the loop go on, so one run reports every row that was wrongly
            // accepted.
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line, c.line) << c.text;
            std::string what = e.what();
            // rfind with position 0 can match only at the start, so this demands that the message
            // begin with file and line, as in "s.kova:2: ".
            EXPECT_EQ(what.rfind("s.kova:" + std::to_string(c.line) + ": ", 0), 0u) << what;
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
        }
    }
}

TEST(ScriptParse, SentChecksAndAnsweringStations) {
    Step s = one("expect-sent-count 3 \"K1XYZ    :ack3\"");
    EXPECT_EQ(s.op, Op::ExpectSentCount);
    EXPECT_EQ(s.number, 3);
    EXPECT_EQ(s.text, "K1XYZ    :ack3");
    s = one("expect-sent-between 13.5 15 4736.37N/12219.93W");
    EXPECT_EQ(s.op, Op::ExpectSentBetween);
    EXPECT_DOUBLE_EQ(s.seconds, 13.5);
    EXPECT_DOUBLE_EQ(s.seconds2, 15);
    EXPECT_EQ(s.text, "4736.37N/12219.93W");
    s = one("tnc-acks k3ddd 2.5 1");
    // The call sign is turned into capitals. The first number is the delay and the optional second
    // one goes into number.
    EXPECT_EQ(s.op, Op::TncAcks);
    EXPECT_EQ(s.text, "K3DDD");
    EXPECT_DOUBLE_EQ(s.seconds, 2.5);
    EXPECT_EQ(s.number, 1);
    s = one("tnc-acks K3DDD off");
    // off is stored as a negative delay, a value no real delay can have.
    EXPECT_LT(s.seconds, 0);
    EXPECT_EQ(one("sent-timed t.txt").op, Op::SentTimed);
}

TEST(ScriptParse, UnreadableFileIsAScriptError) {
    EXPECT_THROW(load_script("/nonexistent/x.kova"), ScriptError);
    // A directory exists but cannot be read as a script, a different failure from the missing path
    // above.
    EXPECT_THROW(load_script(std::filesystem::temp_directory_path().string()), ScriptError);
}

TEST(ScriptParse, ALineOverTheBoundIsAnErrorNamingIt) {
    // "tnc " takes 4 characters, so this line is exactly kMaxScriptLine long and must still pass.
    // The extra "y" below makes it one too long.
    std::string longest(kMaxScriptLine - 4, 'x');
    EXPECT_EQ(parse_script("wait 1\ntnc " + longest + "\n", "b.kova").steps.size(), 2u);
    // The bound must hold whether the line ends in LF, in CR LF or at the end of the file.
    for (std::string tail : {"\n", "\r\n", ""}) {
        try {
            parse_script("wait 1\n\n#\ntnc " + longest + "y" + tail, "b.kova");
            ADD_FAILURE() << "a line over the bound was taken";
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line, 4);
            EXPECT_EQ(std::string(e.what()), "b.kova:4: the line is longer than 65536 characters");
        }
    }
}

TEST(ScriptParse, AFileIsReadAsItIsPlayedAfterOneCheckOfItAll) {
    auto path = std::filesystem::temp_directory_path() / ("kova-load-" + std::to_string(::getpid()) + ".kova");
    // The temporary stream is closed at the end of the statement, so the text is on disk before
    // load_script opens the file.
    auto write = [&](const std::string& text) { std::ofstream(path, std::ios::binary) << text; };
    // The set-up and the first statement are read; the rest waits for the run.
    write("# a script\nclock 06-01-2026 12:00:00\ncom1 sim:tnc\nwait 1\nkey F1\nexpect 1 1 x\n");
    Script sc = load_script(path.string());
    EXPECT_EQ(sc.com1, "sim:tnc");
    EXPECT_EQ(sc.date, "06-01-2026");
    ASSERT_EQ(sc.steps.size(), 3u);
    EXPECT_EQ(sc.steps.back().op, Op::Wait);
    ASSERT_TRUE(sc.rest);
    std::optional<Step> next = sc.rest->next(sc);
    ASSERT_TRUE(next);
    EXPECT_EQ(next->line, 5);
    // A plain file's wrong line is told before anything runs.
    write("wait 1\nkey F1\nclock 06-01-2026 12:00:00\n");
    try {
        load_script(path.string());
        ADD_FAILURE() << "the wrong line was not found";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line, 3);
    }
    std::filesystem::remove(path);
}

TEST(ScriptText, CaretShowsControlCharacters) {
    // A control character is shown as ^ and the character 64 places higher: 3 + 64 = 67 is C, and
    // tab, 9 + 64 = 73, is I. 0x7f has no such partner and is shown as ^?.
    EXPECT_EQ(caret("\x03"), "^C");
    EXPECT_EQ(caret("a\tb\x7f"), "a^Ib^?");
    EXPECT_EQ(caret("UN KOVA"), "UN KOVA");
}

}  // namespace
}  // namespace kova::script
