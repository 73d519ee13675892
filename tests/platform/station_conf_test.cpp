// KOVA.CONF and the options it shares with the command line: every key
// read, the command line over the file, every refusal naming its line, and
// the passcode kept out of sight.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sys/stat.h>

#include "platform/station_conf.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

// Follows the station's settings from text to Options. The command line is parsed first and the
// conf text is applied to the result, filling in only what the command line left open;
// options_problem then judges settings that clash with each other. The helpers turn a thrown
// refusal into its message, with an empty string for accepted input, so that tables of good and
// bad input can be compared as text. The last suite does the same with real files, where the
// passcode file and the KOVA_PASSCODE variable come in as well.
Options parse(std::initializer_list<const char*> args) {
    std::vector<char*> argv{const_cast<char*>("kova")};
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    return parse_options(int(argv.size()), argv.data());
}

// Works on its own copy of the options, so a refused text leaves nothing behind in the caller's.
// Only StationConfError is turned into text; another exception fails the test.
std::string conf_refusal(const std::string& text, Options o = {}) {
    try {
        apply_station_conf(o, text, "KOVA.CONF");
    } catch (const StationConfError& e) {
        return e.what();
    }
    return "";
}

TEST(StationConf, EveryKeyIsRead) {
    Options o;
    // Mixes a comment, an empty line, CRLF ends and spaces around key and value; a carriage return
    // left on would make COM2 differ from "none".
    apply_station_conf(o,
                       "# the station's own settings\r\n"
                       "\r\n"
                       "com1 = kiss:tcp:127.0.0.1:8001\r\n"
                       "  com2=none  \r\n"
                       "feed = net:127.0.0.1:14581\r\n"
                       "filter_range = 250.5\r\n"
                       "stations = 5000\r\n"
                       "passcode_file = /home/op/.kova-pass\r\n"
                       "log_rotate = 10M\r\n",
                       "KOVA.CONF");
    EXPECT_EQ(o.ports["COM1:"], "kiss:tcp:127.0.0.1:8001");
    EXPECT_EQ(o.ports["COM2:"], "none");
    EXPECT_EQ(o.feed, "net:127.0.0.1:14581");
    EXPECT_DOUBLE_EQ(o.filter_range_km, 250.5);
    EXPECT_EQ(o.stations, 5000);
    // Applying the text only records the path, and this file need not exist; load_station_conf is
    // what reads it.
    EXPECT_EQ(o.passcode_file, "/home/op/.kova-pass");
    // M counts in powers of two: 10 * 1048576 = 10485760 bytes.
    EXPECT_EQ(o.log_rotate_bytes, 10u << 20);
    EXPECT_EQ(o.passcode, "-1");  // never from this file

    Options d;  // the defaults stand without the file
    EXPECT_EQ(d.stations, 60);
    EXPECT_DOUBLE_EQ(d.filter_range_km, 100);
    EXPECT_EQ(d.log_rotate_bytes, 0u);
    EXPECT_EQ(d.feed, "");
}

TEST(StationConf, TheCommandLineWins) {
    Options o = parse({"--stations", "200", "--com1", "sim:tnc", "--log-rotate", "off"});
    apply_station_conf(o, "stations = 9000\ncom1 = net:127.0.0.1\ncom2 = sim:aux\nlog_rotate = 1G\n", "KOVA.CONF");
    EXPECT_EQ(o.stations, 200);
    EXPECT_EQ(o.ports["COM1:"], "sim:tnc");
    EXPECT_EQ(o.ports["COM2:"], "sim:aux");  // not named on the command line
    // Off is stored as 0, which is also the default, so holding out against the file's 1G depends
    // on knowing that the option was given, not on its value.
    EXPECT_EQ(o.log_rotate_bytes, 0u);
}

TEST(StationConf, BadLinesNameTheLineAndWhy) {
    // Each row gives a part of the message that must appear. The values 9 and 20001 lie just
    // outside the range, 1e3 is refused although 1000 would fit, and 1e309 is too large for a
    // double, as 99999999999G is for 64 bits of bytes.
    struct Case { const char* text; const char* says; } cases[] = {
        {"stations = 5000\nstation = 10\n", "KOVA.CONF line 2: no setting \"station\""},
        {"stations 5000\n", "KOVA.CONF line 1: is not \"key = value\""},
        {"# ok\nstations = 9\n", "KOVA.CONF line 2: stations takes a number of stations from 10 to 20000"},
        {"stations = 20001\n", "line 1: stations takes"},
        {"stations = 1e3\n", "line 1: stations takes"},
        {"stations =\n", "line 1: stations takes"},
        {"filter_range = 0\n", "line 1: filter_range takes kilometres"},
        {"filter_range = 1e309\n", "line 1: filter_range takes kilometres"},
        {"filter_range = abc\n", "line 1: filter_range takes kilometres"},
        {"log_rotate = 10X\n", "line 1: log_rotate takes off or a size"},
        {"log_rotate = 100\n", "line 1: log_rotate takes off or a size of at least 1K"},
        {"log_rotate = 99999999999G\n", "line 1: log_rotate takes"},
        {"feed = tcp:127.0.0.1:14580\n", "line 1: feed takes an internet server"},
        {"feed = net:\n", "line 1: feed an internet server is written net:HOST"},
        {"feed = net:host:99999\n", "line 1: feed the server's port"},
        {"com1 = ttyUSB0\n", "line 1: com1 \"ttyUSB0\" is not a device"},
        {"passcode = 12345\n", "line 1: a passcode is kept out of this file"},
        {"passcode_file =\n", "line 1: passcode_file needs a file"},
        {"stations = 100\x1b[2J\n", "line 1: holds a control character"},
    };
    for (const auto& c : cases) {
        std::string why = conf_refusal(c.text);
        EXPECT_NE(why.find(c.says), std::string::npos) << c.text << " -> " << why;
        // What the user typed as the passcode never shows in a message.
        EXPECT_EQ(why.find("12345"), std::string::npos) << why;
    }
    // This line has no equals sign either, so the length is judged before the form.
    EXPECT_NE(conf_refusal(std::string(2000, 'x')).find("line 1: longer than 1024 characters"), std::string::npos);
}

TEST(StationConf, ServerPlacesThatDoNotGoTogether) {
    Options o = parse({"--com1", "kiss:tcp:127.0.0.1:8001", "--feed", "net:127.0.0.1"});
    EXPECT_EQ(o.feed, "net:127.0.0.1");
    EXPECT_EQ(options_problem(o), "");
    // Changed after parsing: options_problem looks at the values as they stand, so it can be asked
    // again after each change.
    o.ports["COM1:"] = "net:127.0.0.1";
    EXPECT_NE(options_problem(o).find("--feed goes beside a TNC"), std::string::npos);
    o.feed.clear();
    EXPECT_EQ(options_problem(o), "");
    o.ports["COM2:"] = "net:127.0.0.1";
    EXPECT_NE(options_problem(o).find("goes on COM1"), std::string::npos);
    try {
        // The parser makes the same check itself and throws, so a clash on the command line does
        // not get as far as an Options.
        parse({"--com1", "net:127.0.0.1", "--feed", "net:127.0.0.2"});
        ADD_FAILURE() << "a feed beside a server was taken";
    } catch (const UsageError& e) {
        EXPECT_NE(std::string(e.what()).find("--feed goes beside a TNC"), std::string::npos);
    }
    for (const char* bad : {"--feed=tcp:1.2.3.4:5", "--stations=abc", "--filter-range=-5", "--log-rotate=big"}) {
        try {
            parse({bad});
            ADD_FAILURE() << bad << " was taken";
        } catch (const UsageError& e) {
            // Keeps what stands before the equals sign: "--stations=abc" gives "--stations", and
            // the message must begin with "--stations: ".
            std::string name(bad, std::string_view(bad).find('='));
            EXPECT_EQ(std::string(e.what()).rfind(name + ": ", 0), 0u) << e.what();
        }
    }
}

TEST(StationConf, NetAddresses) {
    // Without a port 14580 is filled in, and the prefix may be in capitals. Brackets keep the
    // colons of an IPv6 address apart from the one before the port and are not part of the host.
    struct Case { const char* device; const char* host; const char* port; } ok[] = {
        {"net:rotate.example.net", "rotate.example.net", "14580"},
        {"NET:127.0.0.1:14581", "127.0.0.1", "14581"},
        {"net:[::1]:2000", "::1", "2000"},
        {"net:[::1]", "::1", "14580"},
    };
    for (const auto& c : ok) {
        std::string host, port;
        EXPECT_TRUE(split_net(c.device, host, port)) << c.device;
        EXPECT_EQ(host, c.host);
        EXPECT_EQ(port, c.port);
        EXPECT_EQ(device_problem(c.device), "") << c.device;
    }
    for (const char* bad : {"net:", "net::14580", "net:host:", "net:host:0", "net:host:http", "kiss:net:host"})
        EXPECT_NE(device_problem(bad), "") << bad;
}

class StationConfFiles : public ::testing::Test {
protected:
    // Each test has a directory named after it, emptied first in case an earlier run left files
    // there. A KOVA_PASSCODE inherited from the shell would win over the files, so it is cleared
    // too.
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("kova-conf-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
        unsetenv("KOVA_PASSCODE");
    }
    // The environment belongs to the whole process, so a passcode set by one test would reach the
    // next.
    void TearDown() override {
        unsetenv("KOVA_PASSCODE");
        fs::remove_all(dir_);
    }
    std::string file(const std::string& name, const std::string& text, mode_t mode = 0600) {
        fs::path p = dir_ / name;
        // The temporary stream closes at the end of this statement, so the text is written out
        // before the mode changes. The chmod sets the exact mode, whatever the umask took away at
        // creation.
        std::ofstream(p, std::ios::binary) << text;
        ::chmod(p.c_str(), mode);
        return p.string();
    }
    Options load() {
        Options o;
        o.dir = dir_.string();
        load_station_conf(o);
        return o;
    }
    std::string load_refusal() {
        try {
            load();
        } catch (const StationConfError& e) {
            return e.what();
        }
        return "";
    }
    fs::path dir_;
};

TEST_F(StationConfFiles, NoFileLeavesTheDefaults) {
    Options o = load();
    EXPECT_EQ(o.stations, 60);
    EXPECT_EQ(o.passcode, "-1");
}

TEST_F(StationConfFiles, PasscodeFromAFileBesideTheConf) {
    file("KOVA.CONF", "stations = 100\npasscode_file = pass\n");
    file("pass", "12345\n");
    Options o = load();
    EXPECT_EQ(o.stations, 100);
    EXPECT_EQ(o.passcode, "12345");
    // A relative path is taken from the directory of KOVA.CONF, not from where the program was
    // started.
    EXPECT_EQ(o.passcode_file, (dir_ / "pass").string());
}

TEST_F(StationConfFiles, TheEnvironmentWinsOverTheFile) {
    file("KOVA.CONF", "passcode_file = pass\n");
    file("pass", "12345\n");
    setenv("KOVA_PASSCODE", "2222", 1);
    EXPECT_EQ(load().passcode, "2222");
    // A malformed variable is refused; the good passcode in the file does not step in for it.
    setenv("KOVA_PASSCODE", "22x", 1);
    EXPECT_NE(load_refusal().find("KOVA_PASSCODE: a passcode is -1 or a number"), std::string::npos);
}

TEST_F(StationConfFiles, APasscodeFileOthersCanReadIsRefused) {
    file("KOVA.CONF", "passcode_file = pass\n");
    // The 0400 row has to stay last: file() opens the same path for writing each time, which that
    // mode denies to an ordinary user.
    struct Case { const char* text; mode_t mode; const char* says; } cases[] = {
        {"12345\n", 0644, "others may read or change it: chmod 600"},
        {"12345\n", 0660, "others may read or change it"},
        {"12a45\n", 0600, "a passcode is -1 or a number"},
        {"\n", 0600, "a passcode is -1 or a number"},
        {"-1\n", 0400, ""},
    };
    for (const auto& c : cases) {
        file("pass", c.text, c.mode);
        std::string why = load_refusal();
        // An empty text is found in every string, so the accepted row needs an exact comparison.
        if (*c.says == 0) EXPECT_EQ(why, "");
        else EXPECT_NE(why.find(c.says), std::string::npos) << why;
        EXPECT_EQ(why.find("12345"), std::string::npos) << why;
    }
    // A passcode file that was named must exist, while a missing KOVA.CONF just leaves the
    // defaults.
    fs::remove(dir_ / "pass");
    EXPECT_NE(load_refusal().find("No such file"), std::string::npos);
}

TEST_F(StationConfFiles, AConfThatCannotBeReadOrNeverEnds) {
    fs::create_directories(dir_ / "KOVA.CONF");  // read fails: a directory
    EXPECT_NE(load_refusal().find("cannot be read"), std::string::npos);
    // The directory has to go before a plain file can take its name.
    fs::remove(dir_ / "KOVA.CONF");
    file("KOVA.CONF", std::string(200000, '#'));
    EXPECT_NE(load_refusal(), "");
    // Each line is valid alone; the clash shows only when both are held together, and here it
    // arrives as a StationConfError, the one type load_refusal catches.
    file("KOVA.CONF", "feed = net:127.0.0.1\ncom1 = net:127.0.0.2\n");
    EXPECT_NE(load_refusal().find("--feed goes beside a TNC"), std::string::npos);
}

}  // namespace
}  // namespace kova
