#pragma once
// Command-line options of the program and how ports map to devices.
#include <cstdint>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

struct Options {
    bool headless = false;
    std::string dir = ".";          // station directory
    std::string script;             // scenario script (headless)
    bool realtime = false;          // headless on the wall clock, with real devices
    // Port name ("COM1:") to device: a path such as /dev/ttyUSB0, tcp:HOST:PORT
    // (or HOST:PORT), kiss: before either (a KISS TNC there), sim:tnc[:TRAFFICFILE],
    // sim:tnc:demo[@LAT,LON], sim:aux, or none.
    std::map<std::string, std::string> ports{{"COM1:", "/dev/ttyS0"}, {"COM2:", "/dev/ttyS1"}};
    int refuse_modes = 0;           // 1 refuses 640x350, 2 refuses both 16-colour modes
    unsigned long long seed = 0;    // 0: seeded from the clock
    std::string font_dir;           // console fonts; default /usr/share/consolefonts
    bool accelerated = false;       // the window on SDL's default (GPU) renderer, not the software one
    double present_spacing = 1.0 / 60;  // seconds at least between two presents of the window
    std::vector<std::string> program_args;  // what the logic sees, such as /WX
    bool help = false;
    bool version = false;
    bool keys = false;              // print the key list and stop
    bool original_map = false;      // moved stations and labels drawn as the original did
    // Own position, objects and messages in today's standard forms, to the
    // destination APZKOV (the receiving side reads both forms anyway).
    bool standard_reports = false;
    // Export of track history files instead of a run: "gpx" or "kml", the
    // files named (none: every .HST of the station directory), the month
    // of their records ("YYYY-MM", default each file's date) and the UTC
    // offset of their local times.
    std::string export_format;
    std::vector<std::string> export_files;
    std::string export_month;
    double export_utc_offset = 0;
    // Every line heard from and sent to the TNC, timed, in the traffic-file
    // form that sim:tnc:FILE plays back.
    std::string record;

    // The settings KOVA.CONF may hold as well (platform/station_conf.h).
    std::string feed;               // net:HOST[:PORT] beside the TNC, receive-only; "" none
    double filter_range_km = 100;   // the server's filter range around the own position
    int stations = 60;              // POSITS entries; LATEST has 20 more
    std::string passcode_file;      // where the server passcode is kept
    uint64_t log_rotate_bytes = 0;  // 0: logs are never rotated by size
    std::string program_version;    // in a server's login
    // The server passcode, from KOVA_PASSCODE or the passcode file: a
    // secret, never shown, logged or saved. "-1" receives only.
    std::string passcode = "-1";
    // The settings the command line named ("com1", "stations", ...): the
    // station directory's KOVA.CONF and a script's port lines leave them.
    std::set<std::string, std::less<>> given;
};

// The settings of the table above by their KOVA.CONF names, each also an
// option (--filter-range for filter_range): com1, com2, feed, filter_range,
// stations, passcode_file, log_rotate. Sets the one named; throws
// std::invalid_argument saying what the value should be, and
// std::out_of_range for a name that is none of them.
// Settings that do not go together ("" when they do): an internet server
// on COM2, or a feed beside an internet server.
std::string options_problem(const Options& o);
void set_setting(Options& o, std::string_view key, std::string_view value);
inline constexpr int kMinStations = 10, kMaxStations = 20000;
inline constexpr int kDefaultNetPort = 14580;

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

// gpsd's address in "gpsd", "gpsd:HOST", "gpsd:HOST:PORT" or
// "gpsd:[V6ADDR]:PORT"; localhost and 2947 where not given. False when
// the device is not written so.
bool split_gpsd(std::string_view device, std::string& host, std::string& port);
// What the program asks gpsd for at every connection: its sentences as
// the receiver sends them.
// An internet server's address in "net:HOST", "net:HOST:PORT" or
// "net:[V6ADDR]:PORT"; 14580 where not given. False when not written so.
bool split_net(std::string_view device, std::string& host, std::string& port);
bool is_net_device(std::string_view device);
inline constexpr std::string_view kGpsdWatch = "?WATCH={\"enable\":true,\"nmea\":true}\n";

}  // namespace kova
