#include "platform/options.h"

#include <stdexcept>
#include <string_view>

namespace kova {

std::string usage_text() {
    return "usage: kova [options] [/EXT]\n"
           "  /EXT              use the configuration file CFIG308.EXT (default KOV)\n"
           "  --dir DIR         station directory: configuration, maps, logs (default .)\n"
           "  --com1 DEVICE     what COM1: is (default /dev/ttyS0)\n"
           "  --com2 DEVICE     what COM2: is (default /dev/ttyS1)\n"
           "                    DEVICE: a serial device path, tcp:HOST:PORT (or HOST:PORT),\n"
           "                    kiss:PATH or kiss:tcp:HOST:PORT (a KISS TNC or software modem),\n"
           "                    sim:tnc[:TRAFFICFILE], sim:tnc:demo[@LAT,LON], sim:aux, none\n"
           "  --mode MODE       ega (default), cga (refuse 640x350), mono (refuse both 16-colour modes)\n"
           "  --font-dir DIR    console fonts (default /usr/share/consolefonts)\n"
           "  --seed N          seed of the random numbers\n"
           "  --headless        no window, virtual clock (with --script)\n"
           "  --script FILE     scenario script to run headless\n"
           "  --realtime        with --headless: the wall clock instead of the virtual one\n"
           "  --standard-reports  send the own position, objects and messages in today's\n"
           "                    standard forms, to APZKOV (default: the KOVA forms)\n"
           "  --record FILE     write every line heard from and sent to the TNC, timed, to FILE\n"
           "                    (a traffic file that sim:tnc:FILE plays back)\n"
           "  --export-gpx [FILE]  write the track history FILE (or every .HST file of the\n"
           "                    station directory) as GPX 1.1 to standard output, and end\n"
           "  --export-kml [FILE]  the same as KML\n"
           "  --month YYYY-MM   month of the exported records (default: each file's date)\n"
           "  --utc-offset H    hours the exported records' local time is ahead of UTC (0)\n"
           "  --help            this text\n";
}

Options parse_options(int argc, char** argv) {
    Options o;
    auto value = [&](int& i, std::string_view opt) -> std::string {
        if (i + 1 >= argc) throw std::invalid_argument("option " + std::string(opt) + " needs a value");
        return argv[++i];
    };
    for (int i = 1; i < argc; ++i) {
        std::string_view a = argv[i];
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--dir") {
            o.dir = value(i, a);
        } else if (a == "--realtime") {
            o.realtime = true;
        } else if (a == "--script") {
            o.script = value(i, a);
        } else if (a == "--com1") {
            o.ports["COM1:"] = value(i, a);
        } else if (a == "--com2") {
            o.ports["COM2:"] = value(i, a);
        } else if (a == "--mode") {
            std::string m = value(i, a);
            if (m == "ega") o.refuse_modes = 0;
            else if (m == "cga") o.refuse_modes = 1;
            else if (m == "mono") o.refuse_modes = 2;
            else throw std::invalid_argument("--mode takes ega, cga or mono");
        } else if (a == "--font-dir") {
            o.font_dir = value(i, a);
        } else if (a == "--seed") {
            o.seed = std::stoull(value(i, a));
        } else if (a == "--standard-reports") {
            o.standard_reports = true;
        } else if (a == "--export-gpx" || a == "--export-kml") {
            std::string f = a == "--export-gpx" ? "gpx" : "kml";
            if (!o.export_format.empty() && o.export_format != f)
                throw std::invalid_argument("--export-gpx and --export-kml cannot be mixed");
            o.export_format = f;
            if (i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--") o.export_files.emplace_back(argv[++i]);
        } else if (a == "--month") {
            o.export_month = value(i, a);
            const std::string& m = o.export_month;
            if (m.size() != 7 || m[4] != '-' || m.find_first_not_of("0123456789-") != std::string::npos ||
                std::stoi(m.substr(5)) < 1 || std::stoi(m.substr(5)) > 12)
                throw std::invalid_argument("--month takes YYYY-MM");
        } else if (a == "--utc-offset") {
            std::string v = value(i, a);
            size_t used = 0;
            try {
                o.export_utc_offset = std::stod(v, &used);
            } catch (const std::exception&) {
                used = 0;
            }
            if (used != v.size() || !(o.export_utc_offset > -14 && o.export_utc_offset < 14))
                throw std::invalid_argument("--utc-offset takes hours between -14 and 14");
        } else if (a == "--record") {
            o.record = value(i, a);
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a.size() > 2 && a.substr(0, 2) == "--") {
            throw std::invalid_argument("unknown option " + std::string(a));
        } else {
            o.program_args.emplace_back(a);
        }
    }
    return o;
}

}  // namespace kova
