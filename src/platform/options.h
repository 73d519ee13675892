#pragma once
// Command-line options of the program and how ports map to devices.
#include <map>
#include <string>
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
    std::vector<std::string> program_args;  // what the logic sees, such as /WX
    bool help = false;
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
};

// Parses argv; throws std::invalid_argument with a message on a bad option.
Options parse_options(int argc, char** argv);
std::string usage_text();

}  // namespace kova
