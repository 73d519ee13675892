#pragma once
// Command-line options of the program and how ports map to devices.
#include <map>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

struct Options {
    bool headless = false;
    std::string dir = ".";          // station directory
    std::string script;             // scenario script (headless)
    // Port name ("COM1:") to device: a path such as /dev/ttyUSB0, tcp:HOST:PORT
    // (or HOST:PORT), sim:tnc[:TRAFFICFILE], sim:tnc:demo[@LAT,LON], sim:aux, or none.
    std::map<std::string, std::string> ports{{"COM1:", "/dev/ttyS0"}, {"COM2:", "/dev/ttyS1"}};
    int refuse_modes = 0;           // 1 refuses 640x350, 2 refuses both 16-colour modes
    unsigned long long seed = 0;    // 0: seeded from the clock
    std::string font_dir;           // console fonts; default /usr/share/consolefonts
    std::vector<std::string> program_args;  // what the logic sees, such as /WX
    bool help = false;
    bool version = false;
    bool keys = false;              // print the key list and stop
    bool original_map = false;      // moved stations and labels drawn as the original did
};

// A command line the program cannot run with. show_usage: the whole usage
// text helps (an unknown word); otherwise a pointer to --help does.
struct UsageError : std::invalid_argument {
    bool show_usage;
    UsageError(const std::string& what, bool usage) : std::invalid_argument(what), show_usage(usage) {}
};

// Parses argv; throws UsageError naming the option and what it takes.
Options parse_options(int argc, char** argv);
std::string usage_text();

// What is wrong with a device given to --com1 or --com2, "" when its form
// is one the program opens. Whether the device is there is found out when
// the port is opened.
std::string device_problem(std::string_view device);

}  // namespace kova
