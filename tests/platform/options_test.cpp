// The command line: good and bad values of every option, and what the
// program refuses before it starts.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>
#include <vector>

#include "platform/options.h"

namespace kova {
namespace {

// Each test hands over a command line the way main would get it and checks either the fields of
// the Options that come back or the text of the UsageError thrown. The parse helper puts the
// program name in front, so the lists in the tests hold the arguments alone, and refusal wraps
// parse to turn a thrown error into its message. The device tests also call device_problem and
// split_gpsd directly, without the option parser, and the help text is checked through usage_text.
// No state is shared between tests.
Options parse(std::initializer_list<const char*> args) {
    std::vector<char*> argv{const_cast<char*>("kova")};
    for (const char* a : args) argv.push_back(const_cast<char*>(a));
    // The vector ends with the last argument, with no null pointer after it as main's argv has, so
    // the count is what bounds the parser.
    return parse_options(int(argv.size()), argv.data());
}

// The message of the refusal, "" when the line was taken.
std::string refusal(std::initializer_list<const char*> args, bool* usage = nullptr) {
    try {
        parse(args);
    } catch (const UsageError& e) {
        // Written only on a refusal: an accepted line leaves the caller's flag as it was, which
        // BadValuesNameTheOption relies on.
        if (usage) *usage = e.show_usage;
        return e.what();
    }
    return "";
}

TEST(Options, GoodValues) {
    // Both ways of giving a value are mixed here, as the next argument and after "=".
    Options o = parse({"--dir", "/tmp", "--com1", "tcp:127.0.0.1:8001", "--com2=sim:aux", "--mode", "cga",
                       "--seed", "42", "--font-dir", "/usr/share/consolefonts", "/WX"});
    EXPECT_EQ(o.dir, "/tmp");
    // The map's keys are the port names with their colon, not the option names.
    EXPECT_EQ(o.ports["COM1:"], "tcp:127.0.0.1:8001");
    EXPECT_EQ(o.ports["COM2:"], "sim:aux");
    EXPECT_EQ(o.refuse_modes, 1);
    EXPECT_EQ(o.seed, 42u);
    // A leading slash alone does not make a program argument: /WX is passed on, while
    // BadValuesNameTheOption has /dev/ttyUSB0 refused.
    EXPECT_EQ(o.program_args, std::vector<std::string>{"/WX"});
    EXPECT_EQ(parse({"--mode", "mono"}).refuse_modes, 2);
    EXPECT_TRUE(parse({"--headless", "--script", "x.kova"}).headless);
    EXPECT_TRUE(parse({"--version"}).version);
    EXPECT_TRUE(parse({"--keys"}).keys);
    EXPECT_TRUE(parse({"-h"}).help);
    // --help wins over what else is wrong on the line.
    EXPECT_TRUE(parse({"--headless", "--help"}).help);
}

TEST(Options, DeviceForms) {
    for (const char* ok : {"/dev/ttyUSB0", "./pty-a", "tcp:192.168.1.20:4001", "localhost:8001", "[::1]:8001",
                           "none", "NONE", "sim:tnc", "sim:aux", "sim:tnc:demo", "sim:tnc:demo@47.6,-122.3",
                           "sim:tnc:traffic.txt", "tcp:host:telnet", "kiss:/dev/ttyUSB0", "kiss:tcp:127.0.0.1:8001",
                           "kiss:sim:kiss"})
        EXPECT_EQ(device_problem(ok), "") << ok;
    // Here says is a fragment that may stand anywhere in the message, so the wording around it is
    // free to change.
    struct Case { const char* device; const char* says; } bad[] = {
        {"", "empty"},
        {"ttyUSB0", "is not a device"},
        {"tcp:127.0.0.1:99999", "not within 1 to 65535"},
        {"tcp:127.0.0.1:0", "not within 1 to 65535"},
        {"tcp::8001", "no host"},
        {"tcp:host:", "no port"},
        {"sim:gpx", "no simulated device"},
        {"sim:tnc:", "traffic file"},
        {"sim:tnc:demo@abc", "written sim:tnc:demo@LAT,LON"},
        {"sim:tnc:demo@95,0", "latitude within 80"},
        {"kiss:", "needs a device path"},
        {"kiss:sim:tnc", "kiss: takes a device path"},
        {"sim:kiss", "kiss:sim:kiss"},
        {"kiss:tcp:host:0", "not within 1 to 65535"},
    };
    for (const auto& c : bad) {
        std::string why = device_problem(c.device);
        EXPECT_NE(why.find(c.says), std::string::npos) << c.device << ": " << why;
        // The option is named in the refusal.
        std::string msg = refusal({"--com1", c.device});
        // rfind with position 0 can match only at the start, so this is a "starts with" check.
        EXPECT_EQ(msg.rfind("--com1: ", 0), 0u) << msg;
    }
}

TEST(Options, BadValuesNameTheOption) {
    struct Case {
        // Each braced list's array lives as long as the table, because the member is initialised
        // directly from the braces. Copying a list somewhere that outlives the table would leave
        // it pointing at a dead array.
        std::initializer_list<const char*> args;
        const char* starts;
        bool usage;
    } cases[] = {
        {{"--seed", "abc"}, "--seed takes a whole number above 0, not \"abc\"", false},
        {{"--seed", "0"}, "--seed takes", false},
        {{"--seed", "-3"}, "--seed takes", false},
        {{"--seed", "99999999999999999999999"}, "--seed takes", false},
        {{"--mode", "vga"}, "--mode takes ega, cga or mono, not \"vga\"", false},
        {{"--dir"}, "--dir needs a directory", false},
        {{"--dir", "/no/such/dir/here"}, "--dir /no/such/dir/here: no such directory", false},
        {{"--com2"}, "--com2 needs a device", false},
        {{"--headless"}, "--headless runs a scenario script", false},
        {{"--script", "x.kova"}, "--script FILE runs only with --headless", false},
        {{"--keys=yes"}, "--keys takes no value", false},
        {{"--colour"}, "unknown option --colour", true},
        {{"-x"}, "unknown option -x", true},
        {{"foo"}, "unexpected argument \"foo\"", true},
        {{"/dev/ttyUSB0"}, "unexpected argument \"/dev/ttyUSB0\" (a device goes after --com1", true},
    };
    for (const auto& c : cases) {
        // Preset to the opposite of what is expected, so a line that is wrongly accepted fails
        // this check too. For --colour the flag starts false and only the refusal can make it
        // true.
        bool usage = !c.usage;
        std::string msg = refusal(c.args, &usage);
        EXPECT_EQ(msg.rfind(c.starts, 0), 0u) << msg;
        EXPECT_EQ(usage, c.usage) << msg;
    }
}

TEST(Options, StandardReportsIsASwitchOffByDefault) {
    EXPECT_FALSE(parse({}).standard_reports);
    Options o = parse({"--standard-reports", "/WX"});
    EXPECT_TRUE(o.standard_reports);
    // The switch takes no value: the argument after it still reaches the program.
    EXPECT_EQ(o.program_args, std::vector<std::string>{"/WX"});
    EXPECT_NE(usage_text().find("--standard-reports"), std::string::npos);
}

TEST(Options, ExportAndRecordValues) {
    // The "-5" begins with a dash and must still be read as the value of --utc-offset, not as an
    // option.
    Options o = parse({"--export-gpx", "TK231200.HST", "--month", "2026-12", "--utc-offset", "-5"});
    EXPECT_EQ(o.export_format, "gpx");
    EXPECT_EQ(o.export_files, std::vector<std::string>{"TK231200.HST"});
    EXPECT_EQ(o.export_month, "2026-12");
    EXPECT_EQ(o.export_utc_offset, -5);
    // An export without files is accepted, and the list simply stays empty.
    EXPECT_TRUE(parse({"--export-kml"}).export_files.empty());
    EXPECT_EQ(parse({"--record", "heard.txt"}).record, "heard.txt");
    EXPECT_TRUE(parse({"--headless", "--realtime", "--script", "x.kova"}).realtime);
    EXPECT_EQ(refusal({"--export-gpx", "--export-kml"}).rfind("--export-gpx and --export-kml cannot be mixed", 0), 0u);
    EXPECT_EQ(refusal({"--month", "2026-13"}).rfind("--month takes YYYY-MM", 0), 0u);
    EXPECT_EQ(refusal({"--utc-offset", "x"}).rfind("--utc-offset takes hours", 0), 0u);
    EXPECT_EQ(refusal({"--export-gpx", "--headless"}).rfind("--export-gpx and --export-kml write", 0), 0u);
}

TEST(Options, GpsdAndSimulatedGpsForms) {
    struct Case { const char* device; const char* host; const char* port; } ok[] = {
        {"gpsd", "localhost", "2947"},
        {"GPSD", "localhost", "2947"},
        {"gpsd:127.0.0.1", "127.0.0.1", "2947"},
        {"gpsd:127.0.0.1:29470", "127.0.0.1", "29470"},
        {"gpsd:gps.local:2947", "gps.local", "2947"},
        {"gpsd:[::1]:2948", "::1", "2948"},
        {"gpsd:[::1]", "::1", "2947"},
        {"gpsd:fe80::1", "fe80::1", "2947"},
    };
    // Port 2947 is filled in when none is given, and brackets are taken off the host:
    // "gpsd:[::1]:2948" gives "::1" and "2948". Without brackets, "fe80::1" is all host, since its
    // last colon cannot be told from a port's.
    for (const auto& c : ok) {
        std::string host, port;
        EXPECT_TRUE(split_gpsd(c.device, host, port)) << c.device;
        EXPECT_EQ(host, c.host) << c.device;
        EXPECT_EQ(port, c.port) << c.device;
        EXPECT_EQ(device_problem(c.device), "") << c.device;
    }
    // Plain "gpsd" means localhost, but once a colon follows, a host must be there.
    for (const char* bad : {"gpsd:", "gpsd::2947", "gpsd:host:", "gpsd:[::1", "gpsd:[]:1", "gpsd:[::1]2947"})
        EXPECT_NE(device_problem(bad), "") << bad;
    EXPECT_NE(device_problem("gpsd:host:99999").find("not within 1 to 65535"), std::string::npos);
    // A service name is refused as a gpsd port, although DeviceForms accepts "tcp:host:telnet".
    EXPECT_NE(device_problem("gpsd:host:http").find("not within 1 to 65535"), std::string::npos);
    for (const char* good : {"sim:gps", "SIM:GPS", "sim:gps@47.6,-122.3"}) EXPECT_EQ(device_problem(good), "") << good;
    for (const char* bad : {"sim:gps@", "sim:gps@47.6", "sim:gps@95,0", "sim:gps@a,b", "sim:gpsx"})
        EXPECT_NE(device_problem(bad), "") << bad;
    std::string u = usage_text();
    for (const char* form : {"sim:gps[@LAT,LON]", "gpsd[:HOST[:PORT]]"}) EXPECT_NE(u.find(form), std::string::npos) << form;
}

TEST(Options, UsageListsEveryDeviceForm) {
    std::string u = usage_text();
    // The blank ending "sim:tnc " and "sim:tnc:demo " matters: without it the longer forms, such
    // as "sim:tnc:FILE", would satisfy the search.
    for (const char* form : {"/dev/tty", "tcp:HOST:PORT", "HOST:PORT", "sim:tnc ", "sim:tnc:FILE", "sim:tnc:demo ",
                             "sim:tnc:demo@LAT,LON", "sim:aux", "none", "kiss:", "--keys", "--version", "dialout",
                             "net:HOST[:PORT]", "--feed", "--stations", "--filter-range", "--passcode-file",
                             "--log-rotate", "KOVA.CONF", "KOVA_PASSCODE"})
        EXPECT_NE(u.find(form), std::string::npos) << form;
}

TEST(Options, UsageEntriesKeepTwoBlanksBeforeTheirText) {
    // The manual page takes its device list from this text and splits each
    // entry there.
    std::string u = usage_text();
    size_t start = 0;
    int entries = 0;
    while (start < u.size()) {
        size_t end = u.find('\n', start);
        std::string line = u.substr(start, end - start);
        // A last line without a newline gives npos. substr has then taken the rest of the text,
        // and moving start to the size ends the loop.
        start = end == std::string::npos ? u.size() : end + 1;
        // An entry is indented by exactly two blanks; headings and deeper continuation lines are
        // skipped. The length test comes first so that line[2] exists.
        if (line.size() < 3 || line.compare(0, 2, "  ") != 0 || line[2] == ' ') continue;
        ++entries;
        // The search starts past the indent, which would otherwise match itself. In "  --keys
        // text" it finds the gap at 8.
        EXPECT_NE(line.find("  ", 2), std::string::npos) << line;
    }
    // Guards against a changed layout in which no line counts as an entry and the loop would pass
    // without checking anything.
    EXPECT_GT(entries, 30);
}

TEST(Options, RendererIsSoftwareUnlessAcceleratedIsAskedFor) {
    EXPECT_FALSE(parse({}).accelerated);
    EXPECT_FALSE(parse({"--renderer", "software"}).accelerated);
    EXPECT_TRUE(parse({"--renderer=accelerated"}).accelerated);
    EXPECT_NE(refusal({"--renderer", "opengl"}).find("software or accelerated"), std::string::npos);
    // A missing value is refused too, rather than falling back to the software default.
    EXPECT_NE(refusal({"--renderer"}), "");
    EXPECT_NE(usage_text().find("--renderer"), std::string::npos);
}

}  // namespace
}  // namespace kova
