/*
 * Runs the configuration dialogues against scripted keys and checks the settings, screen rows and
 * files they leave. Answers are queued before the dialogue is called, because it reads them all
 * within that one call. To look at a question while it is still open, a test sets stop_at, and the
 * fake platform ends the wait with ProgramExit. The saving tests also go through the platform's
 * file faults and read the written file back.
 */
#include "ui/config_dialogs.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "base/numbers.h"
#include "base/screen_areas.h"
#include "files/config.h"
#include "files/files_state.h"
#include "stations/tables.h"
#include "support/config_fixture.h"

namespace kova {
namespace {

using test::FakePlatform;

// One run of the first-run dialogue: each entry of lines is typed with its Enter, in the order the
// questions come, and check then looks at the App. The checks capture nothing, which is what lets
// a lambda serve as a plain function pointer.
struct DialogueCase {
    const char* what;
    std::vector<const char*> lines;
    void (*check)(const App&);
};

// Six empty answers cover the shortest way through with a TNC: call, TNC port, speed, band,
// instrument port and UTC offset. Other answers change the number of questions, so the lists
// differ in length: "n" for the TNC drops speed and band, and a GPS adds four lines, its own kind
// among them.
TEST_F(ConfigTest, FirstRunDialogue) {
    const DialogueCase cases[] = {
        {"empty answers take the defaults",
         {"", "", "", "", "", ""},
         [](const App& a) {
             const Settings& s = a.settings;
             EXPECT_EQ(s.own_call, "NOCALL   ");
             EXPECT_TRUE(s.tnc_present);
             EXPECT_EQ(s.tnc_port, "COM1:");
             EXPECT_EQ(s.tnc_speed, "9600");
             EXPECT_FALSE(s.hf);
             EXPECT_EQ(s.inst_port, "NONE");
             EXPECT_EQ(s.gps_present + s.wx_present + s.df_present, 0);
             EXPECT_EQ(s.utc_offset, 0);
         }},
        {"TNC on COM2 at 1200 on HF, GPS on COM1",
         {"w1abc", "2", "1200", "hf", "1", "g", "", "", "", "-5"},
         [](const App& a) {
             const Settings& s = a.settings;
             EXPECT_EQ(s.own_call, "W1ABC    ");
             EXPECT_EQ(s.tnc_port, "COM2:");
             EXPECT_EQ(s.tnc_speed, "1200");
             EXPECT_TRUE(s.hf);
             EXPECT_EQ(s.inst_port, "COM1:");
             EXPECT_TRUE(s.gps_present);
             EXPECT_EQ(s.inst_speed, "4800");
             EXPECT_EQ(s.refresh_period, 60);
             EXPECT_EQ(s.posit_period, 300);
             EXPECT_EQ(s.utc_offset, -5);
         }},
        {"no TNC, weather station with rain gauge",
         {"ab", "n", "1", "W", "y", "0", "12"},
         [](const App& a) {
             const Settings& s = a.settings;
             // A call of two letters is not taken and falls back to the default, as an empty
             // answer does.
             EXPECT_EQ(s.own_call, "NOCALL   ");
             EXPECT_FALSE(s.tnc_present);
             EXPECT_EQ(s.tnc_port, "NONE");
             EXPECT_FALSE(s.xmt);
             EXPECT_EQ(s.inst_port, "COM1:");
             EXPECT_TRUE(s.wx_present);
             EXPECT_TRUE(s.rain_present);
             EXPECT_EQ(s.inst_speed, "2400");
             EXPECT_EQ(s.refresh_period, 4);  // 0 raised to the minimum
             EXPECT_EQ(s.posit_period, 720);  // a weather station is not asked
             EXPECT_EQ(s.utc_offset, 0);      // 12 is out of range
         }},
        {"instrument on the TNC port, UTC asked again",
         {"abcdefghijkl", "1", "", "", "1", "abc", "5x", "5.5"},
         [](const App& a) {
             // A longer call is cut to its first nine characters. With both devices on COM1 the
             // instrument port is kept but no kind is asked for, so the next three answers all go
             // to the UTC question: "abc" and "5x" are refused and 5.5 is taken.
             const Settings& s = a.settings;
             EXPECT_EQ(s.own_call, "ABCDEFGHI");
             EXPECT_EQ(s.inst_port, "COM1:");
             EXPECT_EQ(s.gps_present + s.wx_present + s.df_present + s.rain_present, 0);
             EXPECT_EQ(s.utc_offset, 5.5);
         }},
        {"DF unit keeps the posit question",
         {"k1df", "", "", "", "2", "d", "3", "5", "-12"},
         [](const App& a) {
             const Settings& s = a.settings;
             EXPECT_TRUE(s.df_present);
             EXPECT_EQ(s.inst_speed, "2400");
             // The periods have lower limits: 3 is raised to 4 here, and the 5 given for the posit
             // period to 20. An offset of -12 is out of range like the 12 above and gives 0.
             EXPECT_EQ(s.refresh_period, 4);
             EXPECT_EQ(s.posit_period, 20);
             EXPECT_EQ(s.utc_offset, 0);
         }},
    };
    for (const DialogueCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A platform and App of its own for each case, so that no setting or unread key passes
        // from one to the next.
        FakePlatform p;
        App a(p);
        choose_screen_mode(a);
        update_dtg(a);
        a.settings.default_tail = " 230715 z230715/0000.00N/00000.00W/Default Posit";
        for (const char* l : c.lines) p.type_line(l);
        first_run_dialogue(a);
        EXPECT_TRUE(p.keys.empty()) << "answers left over";
        c.check(a);
        EXPECT_TRUE(a.settings.own_position_unset);
        EXPECT_EQ(a.screen.mode, DisplayMode::Map);
        // The own row is the nine-column call followed by default_tail. The clock here stands at
        // day 1, 10:00, so the 230715 in the row shows that its time comes from the tail and not
        // from the clock.
        EXPECT_EQ(a.tables.posits.record(0),
                  fit(a.settings.own_call + " 230715 z230715/0000.00N/00000.00W/Default Posit", kPositsWidth));
    }
}

// The path question comes fifth, between band and instrument port, and needs both a TNC and
// standard_reports. That makes seven answers with it and six without. The typed path is trimmed
// and put in upper case.
TEST(FirstRunPath, AskedAfterTheTncQuestionsWithTodaysReportsOnly) {
    const struct {
        bool standard;
        std::vector<const char*> lines;
        const char* path;
    } cases[] = {
        {true, {"w1abc", "1", "", "", "", "", ""}, "WIDE1-1,WIDE2-1"},  // Return takes the offer
        {true, {"w1abc", "1", "", "", " wide2-2 ", "", ""}, "WIDE2-2"},
        {true, {"w1abc", "n", "", ""}, "RELAY"},             // no TNC: no path to ask for
        {false, {"w1abc", "1", "", "", "", ""}, "RELAY"},    // the faithful mode keeps the default
    };
    for (const auto& c : cases) {
        FakePlatform p;
        App a(p);
        choose_screen_mode(a);
        update_dtg(a);
        a.settings.standard_reports = c.standard;
        // A value unlike the offered one, so that a path left alone can be told from an accepted
        // offer.
        a.settings.unproto_path = "RELAY";
        for (const char* l : c.lines) p.type_line(l);
        first_run_dialogue(a);
        EXPECT_TRUE(p.keys.empty()) << "answers left over";
        EXPECT_EQ(a.settings.unproto_path, c.path);
    }
    // The question itself, after the band's.
    FakePlatform p;
    App a(p);
    choose_screen_mode(a);
    a.settings.standard_reports = true;
    for (const char* l : {"w1abc", "1", "", ""}) p.type_line(l);
    // Four answers are queued and the fifth question finds none; once five seconds have passed a
    // wait throws, and row 23 still holds the question.
    p.stop_at = p.clk.mono + 5;
    EXPECT_THROW(first_run_dialogue(a), ProgramExit);
    EXPECT_EQ(rtrim(p.row(23)), " Digipeater path for your reports (WIDE1-1,WIDE2-1)?");
}

TEST_F(ConfigTest, ConflictMessageStaysInSight) {
    // The fifth answer puts the instrument on the TNC's COM1. The warning goes to row 24, which
    // the UTC question on row 23 must leave untouched.
    answers({"w1abc", "1", "", "", "1"});
    plat.stop_at = plat.clk.mono + 5;  // the UTC question then waits
    EXPECT_THROW(first_run_dialogue(app), ProgramExit);
    EXPECT_EQ(plat.at(24, 2, 49), "*** COMM PORT CONFLICT.  GPS/LORAN/WX/DF IGNORED!");
    EXPECT_EQ(rtrim(plat.row(23)), " Enter UTC offset (0 if UTC, -5 if EST, -8 if PST etc)?");
}

TEST_F(ConfigTest, PeriodQuestionsShowTheCurrentValues) {
    app.settings.refresh_period = 60;
    plat.stop_at = plat.clk.mono + 5;
    EXPECT_THROW(ask_periods(app), ProgramExit);
    EXPECT_EQ(rtrim(plat.row(23)), " Enter desired GPS/LORAN/WX/DF screen refresh period in secs ( 60 )?");
    // The question fills columns 1 to 68; one blank follows, and the answer starts at column 70.
    EXPECT_EQ(plat.screen().cursor_col(), 70);
}

TEST_F(ConfigTest, AltCSavesUnderANewExtension) {
    non_default_settings(app);
    answers({"S"});
    plat.keys.pop_back();  // "S" is a single key, not a line
    answers({"/wx"});
    configuration_key(app);
    // The extension is filled up with a blank to the width of ".KOV", and the message on row 23
    // shows that blank too. The file on disk is named without it.
    EXPECT_EQ(app.trap.current_file, "\\CFIG308.wx ");
    EXPECT_EQ(app.settings.config_name, "\\CFIG308.KOV");  // the start-up name stays
    EXPECT_EQ(rtrim(plat.row(23)), "Saving Configuration to \\CFIG308.wx ...  DONE!");
    std::string text = read_file("CFIG308.wx");
    // The file opens with the own row, whose 221530 was set by non_default_settings; the clock
    // stands at 230715.
    EXPECT_EQ(text.substr(0, 20), "W1ABC-9   221530 @22");
    // The switch with the same letters finds it.
    FakePlatform plat2;
    // Points the second platform at the first one's files. Its file() would still name its own
    // temporary directory.
    plat2.set_station_dir(plat.station_dir());
    App back(plat2);
    read_config(back, config_name_from_args({"/WX"}));
    EXPECT_EQ(back.trap.last_error, 0);
    EXPECT_EQ(back.settings.posit_period, 900);
}

// Every step of the Alt-C save failing in turn, once (a glitch the trap's
// repeat gets over) and from then on (a full disk): the file is always the
// old one or the complete new one, and a failure is said as one.
TEST_F(ConfigTest, SaveFailingAtEveryStepKeepsTheOldFileAndSaysSo) {
    const std::string old = "OLD CONFIGURATION\r\n";
    non_default_settings(app);
    std::string fresh;
    {
        // The complete new file, and how many steps a save makes.
        write_file("CFIG308.KOV", old);
        // file_steps runs on from one save to the next, so it is set to 0 before a save whose
        // steps are to be counted or made to fail.
        plat.file_steps = 0;
        ASSERT_TRUE(write_config(app, "\\CFIG308.KOV"));
        fresh = read_file("CFIG308.KOV");
    }
    long steps = plat.file_steps;
    // Guards the loop below, which would pass without checking anything if no steps had been
    // counted.
    ASSERT_GE(steps, 25);  // open, 23 lines, flush, rename
    for (long k = 1; k <= steps; ++k) {
        for (long count : {1L, -1L}) {
            SCOPED_TRACE("step " + std::to_string(k) + (count < 0 ? " and every one after" : " once"));
            write_file("CFIG308.KOV", old);
            plat.screen().clear(0);
            app.trap.last_error = 0;
            plat.file_steps = 0;
            // With k = 3 and a count of 1, step 3 fails and step 4 passes, so the repeated save,
            // whose steps count on from there, gets through. A count of -1 fails step 3 and all
            // later ones, repeats included.
            plat.fail_step_from = k;
            plat.fail_step_count = count;
            plat.press("S");
            // The bare Enter takes the offered name, CFIG308.KOV.
            plat.type_line("");
            configuration_key(app);
            std::string now = read_file("CFIG308.KOV");
            std::string row23 = rtrim(plat.row(23));
            if (count < 0) {
                EXPECT_EQ(now, old);
                EXPECT_EQ(row23, "Saving Configuration to \\CFIG308.KOV...  FAILED!  The old file is kept.");
                EXPECT_EQ(app.trap.last_error, kErrDeviceIO);
                EXPECT_EQ(plat.at(1, 60, 13), "  I/O-glitch-");
            } else {
                EXPECT_EQ(now, fresh);  // the trap's repeat saved it
                EXPECT_EQ(row23, "Saving Configuration to \\CFIG308.KOV...  DONE!");
            }
            int files = 0;
            for (auto& e : std::filesystem::directory_iterator(plat.dir())) files += e.is_regular_file();
            EXPECT_EQ(files, 1) << "a temporary file was left behind";
        }
    }
    plat.fail_step_from = 0;
}

TEST_F(ConfigTest, AltCDeletes) {
    write_file("CFIG308.KOV", "x\r\n");
    app.settings.own_call = "W1ABC    ";
    // One key without Enter is enough, in either case. Besides removing the file, the command
    // blanks the own call to nine spaces.
    plat.press("d");
    configuration_key(app);
    EXPECT_FALSE(std::filesystem::exists(plat.file("CFIG308.KOV")));
    EXPECT_EQ(app.settings.own_call, "         ");
    EXPECT_EQ(rtrim(plat.row(23)),
              " \\CFIG308.KOV has been deleted.  Quit and RESTART program to reconfigure.");
}

TEST_F(ConfigTest, AltCOtherKeyOrTimeOutDoesNothing) {
    plat.press("x");
    configuration_key(app);
    EXPECT_FALSE(std::filesystem::exists(plat.file("CFIG308.KOV")));
    double start = plat.clk.mono;
    // No key is queued this time; the command gives up by itself after more than 15 seconds of the
    // fake clock.
    configuration_key(app);
    EXPECT_GT(plat.clk.mono - start, 15);
}

TEST_F(ConfigTest, DialogueOverridesWhatAShortFileLeft) {
    write_file("CFIG308.KOV", std::string("N0CALL\r\nCOM1:\r\nTNC\r\n-1 \r\n9600\r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n\r\n") +
                                  "RELAY\r\n-1 \r\n-1 \r\n");
    read_config(app, "\\CFIG308.KOV");
    ASSERT_EQ(app.trap.last_error, 62);
    // The read broke off with an error, but gps_present had already been taken from the file.
    // Without this check, finding it false after the dialogue would prove nothing.
    ASSERT_TRUE(app.settings.gps_present);
    answers({"n0call", "", "", "v", "", ""});
    first_run_dialogue(app);
    EXPECT_FALSE(app.settings.gps_present);
    EXPECT_FALSE(app.settings.hf);
    EXPECT_EQ(app.settings.inst_port, "NONE");
}

TEST_F(ConfigTest, RefusedValuesAreShownOneAfterAnotherOnRow25) {
    app.files.config_notes = {"\\CFIG308.KOV line 7: first", "\\CFIG308.KOV line 9: map range \"abc\" is not a number"};
    double start = plat.clk.mono;
    show_config_notes(app);
    // Row 25 is left holding the last note, the first having been shown before it.
    EXPECT_EQ(rtrim(plat.row(25)), "\\CFIG308.KOV line 9: map range \"abc\" is not a number");
    EXPECT_GE(plat.clk.mono - start, 4);  // each long enough to be read
    app.files.config_notes.clear();
    start = plat.clk.mono;
    show_config_notes(app);
    EXPECT_EQ(plat.clk.mono, start);  // nothing refused: no wait
}

}  // namespace
}  // namespace kova
