#include "support/table_rows.h"
#include "files/config.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <sstream>

#include "support/fake_platform.h"
#include "base/numbers.h"
#include "base/trap.h"
#include "stations/tables.h"
#include "base/dtg.h"

namespace kova {
namespace {

using test::FakePlatform;

struct ConfigTest : ::testing::Test {
    FakePlatform plat;
    App app{plat};
    ConfigTest() {
        choose_screen_mode(app);
        plat.clk.day = 23;
        plat.clk.set(7, 15, 0);
        update_dtg(app);
        app.settings.default_tail = " " + app.time.dtg_blank + app.time.dtg_stamped + "/0000.00N/00000.00W/Default Posit";
    }
    void write_file(const std::string& name, const std::string& text) {
        std::ofstream(plat.file(name), std::ios::binary) << text;
    }
    std::string read_file(const std::string& name) {
        std::ifstream in(plat.file(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void answers(std::initializer_list<const char*> lines) {
        for (const char* l : lines) plat.type_line(l);
    }
};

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
    p.c = &z;
    App a(p);
    for (auto [in, out] : {std::pair{-5.0, -5.0}, {5.5, 5.5}, {5.7501, 5.75}, {-3.49, -3.5}, {0.01, 0.0}}) {
        z.h = in;
        EXPECT_DOUBLE_EQ(machine_utc_offset(a), out) << in;
    }
}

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

void non_default_settings(App& app) {
    Settings& s = app.settings;
    s.own_call = "W1ABC-9  ";
    s.tnc_port = "COM2:";
    s.tnc_kind = "TNC";
    s.tnc_present = true;
    s.tnc_speed = "1200";
    s.satnav_present = false;
    s.map_lat = 47.6062;
    s.map_lon = 122.3321;
    s.map_range = 12.5;
    s.reserved = "";
    s.unproto_path = "RELAY,WIDE";
    s.hf = true;
    s.gps_present = true;
    s.inst_port = "COM1:";
    s.spm = false;
    s.inst_speed = "4800";
    s.wx_present = false;
    s.df_present = false;
    s.rain_present = true;
    s.refresh_period = 15;
    s.posit_period = 900;
    s.utc_offset = -5.5;
    s.beeps_off = true;
    set_row(app.tables.posits, 0, fit("W1ABC-9   221530 @221530/4736.37N/12219.93W>Mobile on I-5", kPositsWidth));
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
    plat2.set_station_dir(plat.station_dir());
    plat2.clk.day = 24;
    plat2.clk.set(9, 41, 0);
    App back(plat2);
    choose_screen_mode(back);
    update_dtg(back);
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
        if (c.line == 4) v.value = as_truth(truth(v.value));
        EXPECT_FLOAT_EQ(float(v.value), float(c.used));
        EXPECT_EQ(v.note, c.note);
    }
}

TEST_F(ConfigTest, RefusedValuesAreShownAndTheMapListViewKept) {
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
    // The last one is still on row 25.
    EXPECT_EQ(rtrim(plat.row(25)), "\\CFIG308.KOV line 9: map range \"abc\" is not a number; using 32");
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
    EXPECT_EQ(plat.at(1, 60, 21), "\\CFIG308.WX-NotFound ");
}

struct DialogueCase {
    const char* what;
    std::vector<const char*> lines;
    void (*check)(const App&);
};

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
             EXPECT_EQ(s.refresh_period, 4);
             EXPECT_EQ(s.posit_period, 20);
             EXPECT_EQ(s.utc_offset, 0);
         }},
    };
    for (const DialogueCase& c : cases) {
        SCOPED_TRACE(c.what);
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
        EXPECT_EQ(a.tables.posits.record(0),
                  fit(a.settings.own_call + " 230715 z230715/0000.00N/00000.00W/Default Posit", kPositsWidth));
    }
}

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
    p.stop_at = p.clk.mono + 5;
    EXPECT_THROW(first_run_dialogue(a), ProgramExit);
    EXPECT_EQ(rtrim(p.row(23)), " Digipeater path for your reports (WIDE1-1,WIDE2-1)?");
}

TEST_F(ConfigTest, ConflictMessageStaysInSight) {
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
    EXPECT_EQ(plat.screen().cursor_col(), 70);
}

TEST_F(ConfigTest, NumberText) {
    for (const char* yes : {"0", "-5", "5.5", " 12 ", "+3", ".5", "1E2", "- 8"}) EXPECT_TRUE(is_number_text(yes)) << yes;
    for (const char* no : {"abc", "5x", "", "-", ".", "1E", "--5"}) EXPECT_FALSE(is_number_text(no)) << no;
}

TEST_F(ConfigTest, AltCSavesUnderANewExtension) {
    non_default_settings(app);
    answers({"S"});
    plat.keys.pop_back();  // "S" is a single key, not a line
    answers({"/wx"});
    configuration_key(app);
    EXPECT_EQ(app.trap.current_file, "\\CFIG308.wx ");
    EXPECT_EQ(app.settings.config_name, "\\CFIG308.KOV");  // the start-up name stays
    EXPECT_EQ(rtrim(plat.row(23)), "Saving Configuration to \\CFIG308.wx ...  DONE!");
    std::string text = read_file("CFIG308.wx");
    EXPECT_EQ(text.substr(0, 20), "W1ABC-9   221530 @22");
    // The switch with the same letters finds it.
    FakePlatform plat2;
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
        plat.file_steps = 0;
        ASSERT_TRUE(write_config(app, "\\CFIG308.KOV"));
        fresh = read_file("CFIG308.KOV");
    }
    long steps = plat.file_steps;
    ASSERT_GE(steps, 25);  // open, 23 lines, flush, rename
    for (long k = 1; k <= steps; ++k) {
        for (long count : {1L, -1L}) {
            SCOPED_TRACE("step " + std::to_string(k) + (count < 0 ? " and every one after" : " once"));
            write_file("CFIG308.KOV", old);
            plat.screen().clear(0);
            app.trap.last_error = 0;
            plat.file_steps = 0;
            plat.fail_step_from = k;
            plat.fail_step_count = count;
            plat.press("S");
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

// The program killed at many moments of a save: the file is always the old
// one or the complete new one, never a mixture or a short file.
TEST_F(ConfigTest, KilledDuringASaveLeavesTheOldOrTheNewFile) {
    non_default_settings(app);
    std::vector<std::string> versions;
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
        int ready[2];
        ASSERT_EQ(pipe(ready), 0);
        pid_t pid = fork();
        if (pid == 0) {
            close(ready[0]);
            // Saves for ever, the two versions by turns.
            (void)!write(ready[1], "x", 1);
            for (int i = 1;; ++i) {
                app.settings.posit_period = i % 2 ? 900 : 300;
                write_config(app, "\\CFIG308.KOV");
            }
        }
        close(ready[1]);
        char c;
        (void)!read(ready[0], &c, 1);
        close(ready[0]);
        seed = seed * 1103515245 + 12345;
        std::this_thread::sleep_for(std::chrono::microseconds((seed >> 8) % 3000));
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        std::string now = read_file("CFIG308.KOV");
        ASSERT_TRUE(now == versions[0] || now == versions[1]) << "round " << round << ": " << now.size() << " bytes";
        (now == versions[0] ? seen_old : seen_new)++;
    }
    // Both outcomes happened, so the kills did fall in the middle of the saving.
    EXPECT_GT(seen_old, 0);
    EXPECT_GT(seen_new, 0);
}

TEST_F(ConfigTest, AltCDeletes) {
    write_file("CFIG308.KOV", "x\r\n");
    app.settings.own_call = "W1ABC    ";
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
    configuration_key(app);
    EXPECT_GT(plat.clk.mono - start, 15);
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

TEST_F(ConfigTest, DialogueOverridesWhatAShortFileLeft) {
    write_file("CFIG308.KOV", std::string("N0CALL\r\nCOM1:\r\nTNC\r\n-1 \r\n9600\r\n 0 \r\n 0 \r\n 0 \r\n 0 \r\n\r\n") +
                                  "RELAY\r\n-1 \r\n-1 \r\n");
    read_config(app, "\\CFIG308.KOV");
    ASSERT_EQ(app.trap.last_error, 62);
    ASSERT_TRUE(app.settings.gps_present);
    answers({"n0call", "", "", "v", "", ""});
    first_run_dialogue(app);
    EXPECT_FALSE(app.settings.gps_present);
    EXPECT_FALSE(app.settings.hf);
    EXPECT_EQ(app.settings.inst_port, "NONE");
}

}  // namespace
}  // namespace kova
