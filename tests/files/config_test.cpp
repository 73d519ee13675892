/*
 * Checks the settings file: how its name follows from the command line, what text is written, how
 * each numbered line is read back, and what happens when a value or the whole file is bad. Many
 * tests share a fixture with an app on a fake platform. write_config puts the settings out as
 * lines, read_config takes them back, and apply_config_line handles a single line.
 * check_config_number judges a number without storing it. Refusals gather in
 * app.files.config_notes, while a missing or short file shows in app.trap.last_error. One test
 * kills a saving process to show that a save replaces the file whole.
 */
#include "support/table_rows.h"
#include "files/config.h"
#include "base/screen_areas.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sstream>

#include "support/config_fixture.h"
#include "support/fake_platform.h"
#include "base/numbers.h"
#include "base/trap.h"
#include "stations/tables.h"
#include "base/dtg.h"

namespace kova {
namespace {

using test::FakePlatform;

// The configured offset comes first and the machine's second, both in hours. Equal offsets give an
// empty text, which means no warning.
TEST(UtcOffset, WarningOnlyWhenTheZoneDisagrees) {
    EXPECT_EQ(utc_offset_warning(-5, -5), "");
    EXPECT_EQ(utc_offset_warning(5.5, 5.5), "");
    EXPECT_EQ(utc_offset_warning(0, -4),
              "Configured UTC offset 0, computer's time zone -4: report times are wrong");
    EXPECT_NE(utc_offset_warning(-5, -4), "");  // the configuration of winter in summer
    EXPECT_LE(utc_offset_warning(-11.5, 5.75).size(), 79u);  // fits row 25
}

TEST(UtcOffset, MachineZoneInQuarterHours) {
    test::FakePlatform plat;
    App app(plat);
    struct Zone : test::FakeClock {
        double h = 0;
        double utc_offset_hours() override { return h; }
    };
    Zone z;
    struct P : test::FakePlatform {
        Clock* c = nullptr;
        Clock& clock() override { return *c; }
    } p;
    // The clock is reached through a bare pointer, so it is set before the App is built on p. z is
    // declared before both and so outlives them.
    p.c = &z;
    App a(p);
    // The offset is rounded to the nearest quarter hour: -3.49 * 4 is -13.96, which rounds to -14
    // and gives -3.5, while 0.01 * 4 is 0.04 and gives 0. The zone is asked anew on each call, so
    // changing z.h is enough.
    for (auto [in, out] : {std::pair{-5.0, -5.0}, {5.5, 5.5}, {5.7501, 5.75}, {-3.49, -3.5}, {0.01, 0.0}}) {
        z.h = in;
        EXPECT_DOUBLE_EQ(machine_utc_offset(a), out) << in;
    }
}

// The first argument that starts with a slash supplies the extension, cut to three characters with
// its case kept: /WXYZ gives WXY, and /HF wins over the later /GPS. Arguments without a slash are
// passed over, and with no switch at all the extension is KOV.
TEST(ConfigName, FromTheCommandLine) {
    const struct {
        std::vector<std::string> args;
        const char* name;
    } cases[] = {
        {{}, "\\CFIG308.KOV"},
        {{"/WX"}, "\\CFIG308.WX"},
        {{"/wx"}, "\\CFIG308.wx"},
        {{"/WXYZ"}, "\\CFIG308.WXY"},
        {{"first", "/HF", "/GPS"}, "\\CFIG308.HF"},
        {{"no-switch"}, "\\CFIG308.KOV"},
    };
    for (const auto& c : cases) EXPECT_EQ(config_name_from_args(c.args), c.name);
}

TEST_F(ConfigTest, WrittenLinesAreTheFileFormat) {
    non_default_settings(app);
    write_config(app, "\\CFIG308.KOV");
    EXPECT_EQ(read_file("CFIG308.KOV"),
              "W1ABC-9   221530 @221530/4736.37N/12219.93W>Mobile on I-5\r\n"
              "COM2:\r\nTNC\r\n-1 \r\n1200\r\n 0 \r\n 47.6062 \r\n 122.3321 \r\n 12.5 \r\n\r\n"
              "RELAY,WIDE\r\n-1 \r\n-1 \r\nCOM1:\r\n 0 \r\n4800\r\n 0 \r\n 0 \r\n-1 \r\n"
              " 15 \r\n 900 \r\n-5.5 \r\n-1 \r\n");
}

TEST_F(ConfigTest, RoundTripKeepsEverySetting) {
    non_default_settings(app);
    write_config(app, "\\CFIG308.KOV");

    FakePlatform plat2;
    // The second app shares only the station directory, so the settings it ends up with must have
    // come through the file.
    plat2.set_station_dir(plat.station_dir());
    plat2.clk.day = 24;
    plat2.clk.set(9, 41, 0);
    App back(plat2);
    choose_screen_mode(back);
    update_dtg(back);
    // The lower-case name has to find the file that was saved under capitals.
    read_config(back, "\\cfig308.kov");
    EXPECT_EQ(back.trap.last_error, 0);
    EXPECT_EQ(config_lines(back)[0], "W1ABC-9   240941 @221530/4736.37N/12219.93W>Mobile on I-5");
    EXPECT_EQ(back.settings.own_call, "W1ABC-9  ");
    // Apart from the own row's receive time, the lines written again are the same.
    std::vector<std::string> a = config_lines(app), b = config_lines(back);
    for (int n = 2; n <= kConfigLines; ++n) EXPECT_EQ(a[n - 1], b[n - 1]) << "line " << n;
    EXPECT_EQ(back.settings.utc_offset, -5.5);
    EXPECT_TRUE(back.settings.hf);
    EXPECT_EQ(back.settings.map_lat, 47.6062);
}

TEST_F(ConfigTest, LineForms) {
    apply_config_line(app, 2, "  COM2:  , rest");
    EXPECT_EQ(app.settings.tnc_port, "COM2:");
    apply_config_line(app, 11, "RELAY, WIDE ");
    EXPECT_EQ(app.settings.unproto_path, "RELAY, WIDE ");
    apply_config_line(app, 20, "garbage");  // refused: the default stays
    EXPECT_EQ(app.settings.refresh_period, 60);
    ASSERT_EQ(app.files.config_notes.size(), 1u);
    apply_config_line(app, 21, " 450 ,9");
    EXPECT_EQ(app.settings.posit_period, 450);
    apply_config_line(app, 1, "K9XYZ");
    EXPECT_EQ(app.settings.own_call, "K9XYZ    ");
    EXPECT_EQ(app.tables.posits.record(0), fit("K9XYZ     230715", kPositsWidth));
}

// Numbers that mean nothing where they stand are refused with a message
// naming the line and the value, and the setting keeps its default; nothing
// silently becomes 0 where 0 is a place.
TEST_F(ConfigTest, BadValuesAreRefusedWithTheirMessagesAndDefaults) {
    struct Case {
        int line;
        const char* text;
        double before;  // the default the setting holds
        double used;
        const char* note;  // "" when the value is taken
    } cases[] = {
        {7, "1e30", 47.6, 47.6, "\\CFIG308.KOV line 7: latitude \"1e30\" is out of range; using 47.6"},
        {7, "-91", 47.6, 47.6, "\\CFIG308.KOV line 7: latitude \"-91\" is out of range; using 47.6"},
        {7, "-90", 47.6, -90, ""},
        {7, " 38.9 ", 47.6, 38.9, ""},
        {7, "abc", 47.6, 47.6, "\\CFIG308.KOV line 7: latitude \"abc\" is not a number; using 47.6"},
        {7, "", 47.6, 47.6, "\\CFIG308.KOV line 7: latitude \"\" is not a number; using 47.6"},
        {8, "181", 122.3, 122.3, "\\CFIG308.KOV line 8: longitude \"181\" is out of range; using 122.3"},
        {8, "-180", 122.3, -180, ""},
        {8, "NaN", 122.3, 122.3, "\\CFIG308.KOV line 8: longitude \"NaN\" is not a number; using 122.3"},
        {8, "inf", 122.3, 122.3, "\\CFIG308.KOV line 8: longitude \"inf\" is not a number; using 122.3"},
        {9, "1e400", 16, 16, "\\CFIG308.KOV line 9: map range \"1e400\" is out of range; using 16"},
        {9, "0", 16, 16, "\\CFIG308.KOV line 9: map range \"0\" is out of range; using 16"},
        {9, "-4", 16, 16, "\\CFIG308.KOV line 9: map range \"-4\" is out of range; using 16"},
        {9, ".125", 16, .125, ""},
        {20, "2", 60, 4, ""},    // raised to the minimum, as the dialogue does
        {20, "x9", 60, 60, "\\CFIG308.KOV line 20: refresh period \"x9\" is not a number; using 60"},
        {21, "5", 300, 20, ""},
        {21, "900", 300, 900, ""},
        {22, "12", 0, 0, "\\CFIG308.KOV line 22: UTC offset \"12\" is out of range; using 0"},
        {22, "-5.5", 0, -5.5, ""},
        {4, "yes", 0, 0, "\\CFIG308.KOV line 4: switch \"yes\" is not a number; using 0"},
        {4, "1", 0, -1, ""},
    };
    for (const Case& c : cases) {
        ConfigValue v = check_config_number(c.line, c.text, c.before, "\\CFIG308.KOV");
        SCOPED_TRACE(std::to_string(c.line) + " " + c.text);
        // For a switch the check returns the plain number. Turning it into a truth value is a
        // separate step, which makes 1 the -1 that the file uses for true.
        if (c.line == 4) v.value = as_truth(truth(v.value));
        EXPECT_FLOAT_EQ(float(v.value), float(c.used));
        EXPECT_EQ(v.note, c.note);
    }
}

TEST_F(ConfigTest, RefusedValuesAreNotedAndTheMapListViewKept) {
    // A refused line falls back on what the setting holds at that moment, not on a fixed default,
    // so a view chosen before the reading survives a bad file.
    app.settings.map_lat = 38.9;  // from the map list
    app.settings.map_lon = 77;
    app.settings.map_range = 32;
    std::string file = "N0CALL    010000 z010000/0000.00N/00000.00W/x\r\nCOM1:\r\nTNC\r\n-1 \r\n9600\r\n 0 \r\n"
                       "1e30\r\n 181 \r\nabc\r\n\r\nRELAY\r\n 0 \r\n 0 \r\nCOM2:\r\n 0 \r\n\r\n 0 \r\n 0 \r\n"
                       " 0 \r\n 60 \r\n 300 \r\n 0 \r\n 0 \r\n";
    write_file("CFIG308.KOV", file);
    read_config(app, "\\CFIG308.KOV");
    EXPECT_EQ(app.trap.last_error, 0);  // read whole: no first-run questions
    EXPECT_FLOAT_EQ(float(app.settings.map_lat), 38.9f);
    EXPECT_FLOAT_EQ(float(app.settings.map_lon), 77.f);
    EXPECT_FLOAT_EQ(float(app.settings.map_range), 32.f);
    ASSERT_EQ(app.files.config_notes.size(), 3u);
    EXPECT_EQ(app.files.config_notes.back(), "\\CFIG308.KOV line 9: map range \"abc\" is not a number; using 32");
    EXPECT_EQ(plat.row(25), std::string(80, ' '));  // shown by the caller
}

TEST_F(ConfigTest, ShortFileSetsTheLastError) {
    write_file("CFIG308.KOV", "N0CALL    010000 z010000/0000.00N/00000.00W/x\r\nCOM2:\r\nTNC\r\n-1 \r\n4800\r\n");
    app.trap.current_file = "\\CFIG308.KOV";
    read_config(app, "\\CFIG308.KOV");
    EXPECT_EQ(app.trap.last_error, 62);
    EXPECT_EQ(app.settings.tnc_port, "COM2:");
    EXPECT_EQ(app.settings.tnc_speed, "4800");
    EXPECT_TRUE(app.settings.tnc_present);
    EXPECT_EQ(app.trap.file3, nullptr);
    EXPECT_EQ(plat.row(1), std::string(80, ' '));  // quiet
}

TEST_F(ConfigTest, MissingFileIsNamed) {
    app.trap.current_file = "\\CFIG308.WX";
    read_config(app, "\\CFIG308.WX");
    EXPECT_EQ(app.trap.last_error, 53);
    // The notice fills columns 60 to 80 of row 1: eleven characters of name, nine of -NotFound and
    // a closing blank make the 21 compared.
    EXPECT_EQ(plat.at(1, 60, 21), "\\CFIG308.WX-NotFound ");
}

// Blanks around the number and between sign and digits are allowed. At least one digit is needed,
// an exponent needs digits of its own, and nothing may follow the number.
TEST_F(ConfigTest, NumberText) {
    for (const char* yes : {"0", "-5", "5.5", " 12 ", "+3", ".5", "1E2", "- 8"}) EXPECT_TRUE(is_number_text(yes)) << yes;
    for (const char* no : {"abc", "5x", "", "-", ".", "1E", "--5"}) EXPECT_FALSE(is_number_text(no)) << no;
}

// The program killed at many moments of a save: the file is always the old
// one or the complete new one, never a mixture or a short file.
TEST_F(ConfigTest, KilledDuringASaveLeavesTheOldOrTheNewFile) {
    non_default_settings(app);
    std::vector<std::string> versions;
    // The two complete files are made first, differing in the posit period, so that every later
    // read can be compared byte for byte.
    for (double period : {300.0, 900.0}) {
        app.settings.posit_period = period;
        ASSERT_TRUE(write_config(app, "\\CFIG308.KOV"));
        versions.push_back(read_file("CFIG308.KOV"));
    }
    ASSERT_NE(versions[0], versions[1]);
    int seen_old = 0, seen_new = 0;
    unsigned seed = 12345;
    for (int round = 0; round < 200; ++round) {
        write_file("CFIG308.KOV", versions[0]);
        // The child writes one byte when it is about to start saving, so the delay below counts
        // from there and not from the fork.
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            // Saves for ever, the two versions by turns.
            (void)!write(ready[1], "x", 1);
            for (int i = 1;; ++i) {
                // The child starts with 900, the new version, because the file already holds the
                // old one. It changes its own copy of app, so the parent's settings are untouched.
                app.settings.posit_period = i % 2 ? 900 : 300;
                write_config(app, "\\CFIG308.KOV");
            }
        }
        // With the parent's write end closed, the read below ends even if the child dies before
        // sending its byte.
        close(ready[1]);
        char c;
        (void)!read(ready[0], &c, 1);
        close(ready[0]);
        // A fixed seed gives the same delays on every run, each from 0 to 2999 microseconds. The
        // first works out at 438, given a 32-bit unsigned whose product wraps.
        seed = seed * 1103515245 + 12345;
        std::this_thread::sleep_for(std::chrono::microseconds((seed >> 8) % 3000));
        kill(pid, SIGKILL);
        // Waiting makes sure that the child is gone before the file is read, and before the next
        // round puts the old version back.
        waitpid(pid, nullptr, 0);
        std::string now = read_file("CFIG308.KOV");
        ASSERT_TRUE(now == versions[0] || now == versions[1]) << "round " << round << ": " << now.size() << " bytes";
        (now == versions[0] ? seen_old : seen_new)++;
    }
    // Both outcomes happened, so the kills did fall in the middle of the saving.
    EXPECT_GT(seen_old, 0);
    EXPECT_GT(seen_new, 0);
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

// The text lines that go to the TNC (the call sign, the kind, the path)
// are checked; what is refused is named with its line, and the setting
// keeps its start-up value. Nothing below a blank gets through.
TEST_F(ConfigTest, TextLinesAreCheckedBeforeTheyReachTheTnc) {
    // Control characters appear as ? in a note and the quoted value is cut to 20 characters, so
    // 10000 letters W show as 20. In the own row they are only blanked and noted, and the call
    // sign is still taken.
    struct Case {
        int line;
        std::string text;
        std::string note;  // "" when taken
    } cases[] = {
        {1, "K9XYZ-12  010000 z010000/4736.37N/12219.93W>fine", ""},
        {1, "xq#!zz,,", "\\CFIG308.KOV line 1: call sign \"xq#!zz,,\" is not a call sign; using NOCALL"},
        {1, "          010000 z010000/4736.37N/12219.93W>", "\\CFIG308.KOV line 1: call sign \"\" is not a call sign; using NOCALL"},
        {1, "K9XYZ     010000 z010000/4736.37N/12219.93W>\x1b[2Jclear", "\\CFIG308.KOV line 1: control characters in the own row, taken as blanks"},
        {3, "TNC", ""},
        {3, "NETMODEM", ""},
        {3, "", "\\CFIG308.KOV line 3: TNC kind \"\" is no kind (letters and digits); using TNC"},
        {3, "T.N.C", "\\CFIG308.KOV line 3: TNC kind \"T.N.C\" is no kind (letters and digits); using TNC"},
        {3, "TN\x03", "\\CFIG308.KOV line 3: TNC kind \"TN?\" is no kind (letters and digits); using TNC"},
        {11, "WIDE1-1,WIDE2-1", ""},
        {11, "relay,gate", ""},
        {11, "RELAY, WIDE ", ""},
        {11, "", "\\CFIG308.KOV line 11: path \"\" is not a list of call signs; using RELAY"},
        {11, "RELAY\r\nMYCALL X", "\\CFIG308.KOV line 11: path \"RELAY??MYCALL X\" is not a list of call signs; using RELAY"},
        {11, "A,B,C,D,E,F,G,H,I", "\\CFIG308.KOV line 11: path \"A,B,C,D,E,F,G,H,I\" is not a list of call signs; using RELAY"},
        {11, std::string(10000, 'W'), "\\CFIG308.KOV line 11: path \"WWWWWWWWWWWWWWWWWWWW\" is not a list of call signs; using RELAY"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " " + c.text.substr(0, 30));
        // Each case gets an app of its own, so the notes start empty and no value is left over
        // from the case before.
        test::StillPlatform p;
        App a{p};
        a.settings.unproto_path = "RELAY";
        a.time.dtg = "230715";
        apply_config_line(a, c.line, c.text);
        if (c.note.empty()) {
            EXPECT_TRUE(a.files.config_notes.empty());
        } else {
            ASSERT_EQ(a.files.config_notes.size(), 1u);
            EXPECT_EQ(a.files.config_notes[0], c.note);
        }
        for (const std::string& value : {a.settings.own_call, a.settings.tnc_kind, a.settings.unproto_path, a.tables.posits[0].record()})
            for (unsigned char ch : value) EXPECT_GE(ch, 0x20) << "a control character kept";
        // Only a refusal has the words "call sign" in its note. The note about control characters
        // lacks them, so there the first nine columns of the row are still expected as the call.
        if (c.line == 1) EXPECT_EQ(rtrim(a.settings.own_call), c.note.find("call sign") != std::string::npos
                                                                 ? "NOCALL" : rtrim(c.text.substr(0, 9)));
        if (c.line == 3) EXPECT_EQ(a.settings.tnc_kind, c.note.empty() ? c.text : "TNC");
        if (c.line == 11) EXPECT_EQ(a.settings.unproto_path, c.note.empty() ? c.text : "RELAY");
    }
}

// Numbers too large for a double read as 0 elsewhere; here they are out of
// range, as absurd periods and ranges are.
TEST_F(ConfigTest, OverflowingAndAbsurdNumbersAreOutOfRange) {
    // 1e308 still fits a double and is refused by the setting's own limit, while 1e309 does not
    // fit at all. Both must give the same message and keep the value passed in.
    const struct {
        int line;
        std::string text;
        double before;
        std::string what;
    } cases[] = {
        {7, "1e309", 47.6, "latitude"},
        {7, std::string(10000, '9'), 47.6, "latitude"},
        {9, "1e308", 16, "map range"},
        {20, "1e308", 60, "refresh period"},
        {21, "1e309", 300, "posit period"},
        {21, "86401", 300, "posit period"},
        {4, "1e999", 0, "switch"},
    };
    for (const auto& c : cases) {
        ConfigValue v = check_config_number(c.line, c.text, c.before, "\\CFIG308.KOV");
        SCOPED_TRACE(c.text.substr(0, 20));
        EXPECT_EQ(v.value, c.before);
        EXPECT_EQ(v.note, "\\CFIG308.KOV line " + std::to_string(c.line) + ": " + c.what + " \"" + c.text.substr(0, 20) +
                              "\" is out of range; using " + trim(number_to_text(c.before)));
    }
    // The upper limits are themselves allowed: 86400 is taken here, though 86401 was refused
    // above.
    EXPECT_EQ(check_config_number(21, "86400", 300, "F").value, 86400);
    EXPECT_EQ(check_config_number(9, "25000", 16, "F").value, 25000);
    // Other readers go on reading such text as 0.
    EXPECT_EQ(text_to_number("1e309"), 0);
    bool overflow = false;
    EXPECT_EQ(text_to_number("1e309", overflow), 0);
    EXPECT_TRUE(overflow);
    // The flag is still true from the call before, so this also shows that a successful reading
    // clears it.
    EXPECT_EQ(text_to_number("1e308", overflow), 1e308);
    EXPECT_FALSE(overflow);
}

// The TNC is marked present in both halves, so the kind alone decides what the first six
// characters of the panel say.
TEST_F(ConfigTest, ANetworkModemShowsReceptionOffInThePanel) {
    app.settings.tnc_present = true;
    app.settings.tnc_kind = "NETMODEM";
    EXPECT_EQ(control_panel_text(app.settings).substr(0, 6), "|no RX");
    app.settings.tnc_kind = "TNC";
    EXPECT_EQ(control_panel_text(app.settings).substr(0, 6), "| TNC ");
}

}  // namespace
}  // namespace kova
