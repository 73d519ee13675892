/*
 * Turns the command line into an Options value and checks the single settings and device names
 * that go into it. parse_options walks the arguments with an ArgReader and offers each to a row of
 * readers, where the first that knows the name takes it and any value that belongs to it. Settings
 * go through set_setting, which relies on device_problem for ports and servers. The "_problem"
 * functions return an empty string when all is well and otherwise the sentence to show, which
 * callers throw as an exception. Combinations are judged only after the last argument, because
 * options may come in any order.
 */
#include "platform/options.h"

#include "platform/errors.h"
#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <dirent.h>
#include <sys/stat.h>

namespace kova {

namespace {

// The result has the same length as the input, so an offset found in the lowered copy also fits
// the original text. The device functions depend on that: they match prefixes on the copy and cut
// the arguments from the original. The cast matters because tolower is undefined for a negative
// char.
std::string lower(std::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// A decimal number and nothing else.
bool whole_number(std::string_view s, double& out) {
    // Fractions, signs and exponents pass too: 47.6 and -122.3 are both accepted. The copy gives
    // strtod the terminating NUL that a string_view need not have.
    std::string t(s);
    // strtod skips leading blanks by itself, so " 5" has to be refused here.
    if (t.empty() || std::isspace(static_cast<unsigned char>(t[0]))) return false;
    char* end = nullptr;
    // strtod sets errno on a range error but does not clear it on success, so an older error would
    // otherwise refuse a good number.
    errno = 0;
    out = std::strtod(t.c_str(), &end);
    // The end test refuses trailing text such as "5km", errno refuses 1e400, and isfinite refuses
    // the words "inf" and "nan", which strtod reads as numbers. Callers must look at the result
    // before using out, which may have been written even on failure.
    return errno == 0 && end == t.c_str() + t.size() && std::isfinite(out);
}

std::string quoted(std::string_view s) { return "\"" + std::string(s) + "\""; }

// sim:tnc:demo, or demo@LAT,LON with the centre on the map of the world.
std::string demo_problem(std::string_view arg) {
    // The caller has already matched "demo" and made sure that either nothing or "@" follows. Four
    // characters therefore mean the plain form, and arg[4] exists below.
    if (arg.size() == 4) return "";
    size_t comma = arg.find(',');
    double lat = 0, lon = 0;
    if (arg[4] != '@' || comma == std::string_view::npos || !whole_number(arg.substr(5, comma - 5), lat) ||
        !whole_number(arg.substr(comma + 1), lon))
        return "the demo's centre is written sim:tnc:demo@LAT,LON (east positive), e.g. sim:tnc:demo@47.6,-122.3";
    // Both limits are inclusive: 80 and -180 pass, 80.1 does not.
    if (std::fabs(lat) > 80 || std::fabs(lon) > 180)
        return "the demo's centre needs a latitude within 80 and a longitude within 180 degrees";
    return "";
}

bool is_directory(const std::string& path) {
    struct stat st {};
    // stat follows symbolic links, so a link to a directory counts as one. Any failure of stat,
    // whether the path is absent or out of reach, gives false.
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

std::string usage_text() {
    // One string literal, with its defaults and limits typed in as text. A changed constant,
    // option or device form does not reach it by itself and has to be carried over by hand.
    return "usage: kova [options] [/EXT]\n"
           "  /EXT              use the configuration file CFIG308.EXT (default KOV), e.g. /WX\n"
           "  --dir DIR         station directory: configuration, maps, logs (default .)\n"
           "  --com1 DEVICE     what COM1: is (default /dev/ttyS0)\n"
           "  --com2 DEVICE     what COM2: is (default /dev/ttyS1)\n"
           "  --mode MODE       ega (default), cga (refuse 640x350), mono (refuse both 16-colour modes)\n"
           "  --font-dir DIR    console fonts (default /usr/share/consolefonts, package console-data)\n"
           "  --renderer KIND   software (default) or accelerated: how the window draws\n"
           "  --original-map    draw as the original did: moved stations leave their old symbols,\n"
           "                    labels may overlap\n"
           "  --standard-reports  send the own position, objects and messages in today's\n"
           "                    standard forms, to APZKOV (default: the KOVA forms)\n"
           "  --feed net:HOST[:PORT]  an internet server's packets beside the TNC, receive-only\n"
           "  --filter-range KM  the server's filter range around the own position (default 100)\n"
           "  --stations N      table size: N stations kept with positions (default 60)\n"
           "  --passcode-file FILE  the server passcode, in a file readable only by you\n"
           "                    (or KOVA_PASSCODE; without one nothing is sent to a server)\n"
           "  --log-rotate SIZE  a new beacon log or track history beyond SIZE bytes (e.g. 10M; off)\n"
           "  --record FILE     write every line heard from and sent to the TNC, timed, to FILE\n"
           "                    in the station directory (a traffic file sim:tnc:FILE plays back)\n"
           "  --export-gpx [FILE]  write the track history FILE (or every .HST file of the\n"
           "                    station directory) as GPX 1.1 to standard output, and end\n"
           "  --export-kml [FILE]  the same as KML\n"
           "  --month YYYY-MM   month of the exported records (default: each file's date)\n"
           "  --utc-offset H    hours the exported records' local time is ahead of UTC (0)\n"
           "  --headless        no window, virtual clock: runs the scenario script of --script\n"
           "  --script FILE     the scenario script to run headless (see docs/SCRIPTS.md)\n"
           "  --realtime        with --headless: the wall clock instead of the virtual one\n"
           "  --seed N          seed of the random numbers (a whole number above 0)\n"
           "  --keys            print the keys and what they do\n"
           "  --version         print the version\n"
           "  --help            this text\n"
           "DEVICE is one of:\n"
           "  /dev/ttyUSB0      a serial device (its user needs the dialout group)\n"
           "  tcp:HOST:PORT     a serial-to-TCP server, also written HOST:PORT\n"
           "  kiss:PATH, kiss:tcp:HOST:PORT  a KISS TNC or software modem there\n"
           "  kiss:sim:kiss     a simulated KISS TNC (for scenario scripts)\n"
           "  sim:tnc           a simulated TNC that hears nothing\n"
           "  sim:tnc:FILE      a simulated TNC hearing the timed lines of FILE (\"SECONDS LINE\")\n"
           "  sim:tnc:demo      a simulated TNC hearing a dozen made-up stations around 38.9 N, 77.0 W\n"
           "  sim:tnc:demo@LAT,LON  the same around LAT,LON (east positive), e.g. sim:tnc:demo@47.6,-122.3\n"
           "  sim:aux           a simulated instrument port fed by a scenario script\n"
           "  sim:wx            a simulated weather station (COM2 with a weather station configured)\n"
           "  sim:df[@BEARING]  a simulated Doppler DF unit hearing a transmitter at BEARING degrees\n"
           "                    (default 60; COM2 with a DF unit configured)\n"
           "  sim:gps[@LAT,LON]  a simulated GPS driving a loop around 38.9 N, 77.0 W (or LAT,LON)\n"
           "  net:HOST[:PORT]   an internet server of the network (default port 14580)\n"
           "  gpsd[:HOST[:PORT]]  the GPS that gpsd serves (default localhost:2947), as raw NMEA\n"
           "  none              nothing on that port\n"
           "The station directory's KOVA.CONF may hold com1, com2, feed, filter_range, stations,\n"
           "passcode_file and log_rotate as \"key = value\" lines; the options above win over it.\n"
           "Keys: kova --keys.  Quit: Q, then Q again.\n";
}

namespace {
// PREFIX + HOST[:PORT] or PREFIX + [V6ADDR][:PORT]; host and port keep
// what they were given where the text has none.
bool split_after_prefix(std::string_view device, std::string_view prefix, std::string& host, std::string& port) {
    // Only the device is lowered, so callers must pass the prefix in lower case. A device shorter
    // than the prefix simply compares unequal, since substr stops at the end.
    if (lower(device.substr(0, prefix.size())) != prefix) return false;
    std::string_view rest = device.substr(prefix.size());
    if (rest.empty()) return false;
    std::string_view h = rest, p;
    if (rest.front() == '[') {
        size_t close = rest.find(']');
        // The brackets need at least one character between them: in "[]" the closing one is at
        // index 1 and is refused.
        if (close == std::string_view::npos || close < 2) return false;
        h = rest.substr(1, close - 1);
        // With "[::1]:2947" the host becomes "::1" and after is ":2947", which gives port "2947".
        // Anything but a colon and at least one more character after the bracket is refused, as in
        // "[::1]x" or "[::1]:".
        std::string_view after = rest.substr(close + 1);
        if (!after.empty()) {
            if (after.front() != ':' || after.size() < 2) return false;
            p = after.substr(1);
        }
    } else if (size_t colon = rest.find(':'); colon != std::string_view::npos) {
        // More than one colon without brackets is an IPv6 address alone.
        if (rest.find(':', colon + 1) == std::string_view::npos) {
            h = rest.substr(0, colon);
            p = rest.substr(colon + 1);
            // A colon promises a port, so "host:" is an error and does not fall back to the
            // default.
            if (p.empty()) return false;
        }
    }
    if (h.empty()) return false;
    // The outputs are written only once the whole text has been accepted. An absent port leaves
    // the caller's value standing, which is how split_gpsd and split_net supply their defaults.
    host = std::string(h);
    if (!p.empty()) port = std::string(p);
    return true;
}

std::string port_number_problem(std::string_view what, const std::string& port) {
    // The length is tested before atol so that a long row of digits cannot overflow it. Names,
    // signs and more than five digits all become 0 and fail the range test below: "70000" is
    // refused by its value, "123456" by its length.
    long n = all_digits(port) && port.size() <= 5 ? std::atol(port.c_str()) : 0;
    if (n < 1 || n > 65535) return std::string(what) + "'s port " + quoted(port) + " is not within 1 to 65535";
    return "";
}
}  // namespace

// The defaults are stored first, so gpsd alone gives localhost and 2947, and gpsd:HOST replaces
// only the host. "gpsd:" with nothing after it is refused.
bool split_gpsd(std::string_view device, std::string& host, std::string& port) {
    host = "localhost";
    port = "2947";
    if (lower(device) == "gpsd") return true;
    return split_after_prefix(device, "gpsd:", host, port);
}

bool is_net_device(std::string_view device) { return lower(device.substr(0, 4)) == "net:"; }

// Here only the port has a default. On failure host keeps what the caller had in it, while port
// has already been overwritten.
bool split_net(std::string_view device, std::string& host, std::string& port) {
    port = std::to_string(kDefaultNetPort);
    return split_after_prefix(device, "net:", host, port);
}

namespace {

// sim:..., the simulated devices; low is the device in lower case.
std::string sim_device_problem(std::string_view device, const std::string& low) {
    // These names stand alone; the forms with an argument are matched by their prefix further
    // down.
    if (low == "sim:aux" || low == "sim:tnc" || low == "sim:wx" || low == "sim:df" || low == "sim:gps") return "";
    if (low.compare(0, 8, "sim:gps@") == 0) {
        std::string_view arg = device.substr(8);
        size_t comma = arg.find(',');
        double lat = 0, lon = 0;
        if (comma == std::string_view::npos || !whole_number(arg.substr(0, comma), lat) ||
            !whole_number(arg.substr(comma + 1), lon))
            return "the simulated GPS's centre is written sim:gps@LAT,LON (east positive), e.g. sim:gps@47.6,-122.3";
        if (std::fabs(lat) > 80 || std::fabs(lon) > 180)
            return "the simulated GPS's centre needs a latitude within 80 and a longitude within 180 degrees";
        return "";
    }
    if (low.compare(0, 7, "sim:df@") == 0) {
        std::string b(device.substr(7));
        char* end = nullptr;
        // strtod would skip a leading blank and turn an empty text into 0, so both are kept from
        // it. In those cases end stays null, which the next test takes as a failure.
        double v = b.empty() || b[0] == ' ' ? -1 : std::strtod(b.c_str(), &end);
        // The range is written as a negated "within" so that NaN, which fails every comparison, is
        // refused as well. 0 and 360 are both allowed.
        if (!end || *end != 0 || !(v >= 0 && v <= 360))
            return "the DF unit's bearing in " + quoted(device) + " is no number from 0 to 360 degrees";
        return "";
    }
    if (low == "sim:kiss") return "the simulated KISS TNC is reached through the KISS channel: kiss:sim:kiss";
    if (low.compare(0, 8, "sim:tnc:") == 0) {
        std::string_view arg = device.substr(8);
        if (arg.empty()) return "sim:tnc: needs a traffic file after the colon";
        // Only "demo" alone or followed by "@" means the made-up stations. A name such as demo.txt
        // or demolog stays a traffic file.
        if (lower(arg.substr(0, 4)) == "demo" && (arg.size() == 4 || arg[4] == '@')) return demo_problem(arg);
        return "";  // a traffic file, looked up when the port opens
    }
    return "no simulated device " + quoted(device) +
           " (sim:tnc, sim:tnc:FILE, sim:tnc:demo[@LAT,LON], sim:aux, sim:wx, sim:df[@BEARING], sim:gps[@LAT,LON])";
}

// kiss:PATH or kiss:tcp:HOST:PORT; rest is what follows "kiss:".
std::string kiss_device_problem(std::string_view rest) {
    if (rest.empty()) return "kiss: needs a device path or tcp:HOST:PORT after it";
    // This form has to be let through before the "sim:" refusal below; device_problem turns down a
    // bare sim:kiss and points here.
    if (lower(rest) == "sim:kiss") return "";
    if (lower(rest.substr(0, 4)) == "sim:" || lower(rest.substr(0, 5)) == "kiss:" || lower(rest) == "none" ||
        is_net_device(rest))
        return "kiss: takes a device path or tcp:HOST:PORT, not " + quoted(rest);
    // What remains is judged like a device given without "kiss:". Since a second "kiss:" was
    // refused above, the two functions call each other at most one level deep.
    return device_problem(rest);
}

// HOST:PORT or tcp:HOST:PORT, a serial-to-TCP server.
std::string tcp_device_problem(std::string_view device, const std::string& low) {
    std::string_view hp = device;
    if (low.compare(0, 4, "tcp:") == 0) hp.remove_prefix(4);
    // The last colon separates the port, so earlier colons stay in the host. "tcp:host:8001" loses
    // its prefix first and then splits into "host" and "8001".
    size_t colon = hp.rfind(':');
    if (colon == std::string_view::npos)
        return quoted(device) + " is not a device: write a path such as /dev/ttyUSB0, tcp:HOST:PORT, sim:tnc or none";
    std::string_view host = hp.substr(0, colon), port = hp.substr(colon + 1);
    if (host.empty()) return "no host before the port in " + quoted(device) + " (tcp:HOST:PORT)";
    if (port.empty()) return "no port after the host in " + quoted(device) + " (tcp:HOST:PORT)";
    // Only a port written in digits is checked for range; any other text passes here as it is.
    if (all_digits(port)) {
        long n = port.size() > 5 ? 0 : std::atol(std::string(port).c_str());
        if (n < 1 || n > 65535) return "TCP port " + std::string(port) + " is not within 1 to 65535";
    }
    return "";
}

}  // namespace

// The order of the tests matters. The named kinds come before the general HOST:PORT form, because
// "sim:tnc" or "gpsd:host" would otherwise be read as a host and its port. Paths are also taken
// out first, since a file name may contain colons. Nothing is opened or looked up: an empty result
// means that the text is well formed, not that the device exists.
std::string device_problem(std::string_view device) {
    if (device.empty()) return "an empty device; for no device write none";
    std::string low = lower(device);
    if (low == "none") return "";
    if (low.compare(0, 4, "sim:") == 0) return sim_device_problem(device, low);
    if (low.compare(0, 5, "kiss:") == 0) return kiss_device_problem(device.substr(5));
    if (low == "gpsd" || low.compare(0, 5, "gpsd:") == 0) {
        std::string host, port;
        if (!split_gpsd(device, host, port)) return "gpsd takes gpsd, gpsd:HOST or gpsd:HOST:PORT, not " + quoted(device);
        return port_number_problem("gpsd", port);
    }
    if (is_net_device(device)) {
        std::string host, port;
        if (!split_net(device, host, port))
            return "an internet server is written net:HOST or net:HOST:PORT, not " + quoted(device);
        return port_number_problem("the server", port);
    }
    if (device[0] == '/' || device[0] == '.') return "";  // a serial device path
    return tcp_device_problem(device, low);
}

namespace {

// Bytes with an optional K, M or G (powers of 1024); "off" is 0.
bool size_value(std::string_view v, uint64_t& out) {
    if (lower(v) == "off") {
        out = 0;
        return true;
    }
    // A suffix is taken off before the digits are read: "10M" becomes "10" times 1048576, which is
    // 10485760.
    uint64_t unit = 1;
    if (!v.empty()) {
        char u = char(std::toupper(static_cast<unsigned char>(v.back())));
        if (u == 'K') unit = 1ull << 10;
        else if (u == 'M') unit = 1ull << 20;
        else if (u == 'G') unit = 1ull << 30;
        if (unit != 1) v.remove_suffix(1);
    }
    // Nine digits at most keep the product within 64 bits: 999999999 times 2^30 is about 1.07e18,
    // well under the limit of about 1.8e19.
    if (!all_digits(v) || v.size() > 9) return false;
    out = std::stoull(std::string(v)) * unit;
    // A written 0 is refused, so a result of 0 comes only from "off".
    return out > 0;
}

}  // namespace

// Judges settings that are each valid alone but not together, so it belongs after all of them have
// been stored. A port without an entry counts as an empty device, which is no internet server and
// passes.
std::string options_problem(const Options& o) {
    auto com = [&](const char* port) {
        auto it = o.ports.find(port);
        return it == o.ports.end() ? std::string() : it->second;
    };
    if (is_net_device(com("COM2:"))) return "an internet server goes on COM1 (--com1) or beside the TNC (--feed)";
    if (!o.feed.empty() && is_net_device(com("COM1:")))
        return "--feed goes beside a TNC; COM1 is an internet server already (leave out one of them)";
    return "";
}

// Each value is checked before it is stored, so a refused one leaves the options as they were. The
// helper bad does not return: it throws invalid_argument with the reason, and the lines after a
// call to it run only for good values. A later call with the same key replaces the earlier value.
void set_setting(Options& o, std::string_view key, std::string_view value) {
    auto bad = [&](const std::string& what) { throw std::invalid_argument(what); };
    if (key == "com1" || key == "com2") {
        std::string why = device_problem(value);
        if (!why.empty()) bad(why);
        o.ports[key == "com1" ? "COM1:" : "COM2:"] = std::string(value);
    } else if (key == "feed") {
        // "none" empties the feed, so it can cancel one that was set before.
        if (lower(value) == "none") {
            o.feed.clear();
            return;
        }
        if (!is_net_device(value)) bad("takes an internet server, net:HOST or net:HOST:PORT, or none");
        std::string why = device_problem(value);
        if (!why.empty()) bad(why);
        o.feed = std::string(value);
    } else if (key == "filter_range") {
        double km = 0;
        // The negated form of the range test would refuse NaN too; both ends, 1 and 20000, are
        // allowed.
        if (!whole_number(value, km) || !(km >= 1 && km <= 20000))
            bad("takes kilometres from 1 to 20000, not " + quoted(value));
        o.filter_range_km = km;
    } else if (key == "stations") {
        // The limit of six digits keeps atol from overflowing. Longer numbers, signs and fractions
        // become 0 and are left to the range test.
        long n = all_digits(value) && value.size() <= 6 ? std::atol(std::string(value).c_str()) : 0;
        if (n < kMinStations || n > kMaxStations)
            bad("takes a number of stations from " + std::to_string(kMinStations) + " to " +
                std::to_string(kMaxStations) + ", not " + quoted(value));
        o.stations = int(n);
    } else if (key == "passcode_file") {
        if (value.empty()) bad("needs a file");
        // Only the name is kept; the file is not opened here, so a missing one is not noticed at
        // this point.
        o.passcode_file = std::string(value);
    } else if (key == "log_rotate") {
        uint64_t bytes = 0;
        // 0 is let through because it stands for "off". Otherwise 1023 is refused, while 1024 and
        // 1K are the smallest sizes taken.
        if (!size_value(value, bytes) || (bytes != 0 && bytes < 1024))
            bad("takes off or a size of at least 1K (K, M or G after the number), not " + quoted(value));
        o.log_rotate_bytes = bytes;
    } else {
        // A different exception type from that of a bad value, so callers can tell an unknown key
        // from a wrong setting.
        throw std::out_of_range(std::string(key));
    }
}

namespace {

// The command line one argument at a time; --option=value as well as
// --option value.
class ArgReader {
public:
    // Counting starts at argv[0], the program's name, and next() steps forward before it reads, so
    // the name is never offered as an argument. The views point into argv, which must outlive the
    // reader.
    ArgReader(int argc, char** argv) : argc_(argc), argv_(argv) {}

    bool next() {
        if (++i_ >= argc_) return false;
        arg = argv_[i_];
        name = arg;
        // Cleared for each argument, so that a value written after "=" cannot carry over to the
        // option that follows.
        inline_value = {};
        has_inline = false;
        if (arg.size() > 2 && arg.substr(0, 2) == "--") {
            // The first "=" divides, so a value may contain more of them: --dir=/a=b gives the
            // name --dir and the value /a=b.
            size_t eq = arg.find('=');
            if (eq != std::string_view::npos) {
                name = arg.substr(0, eq);
                inline_value = arg.substr(eq + 1);
                has_inline = true;
            }
        }
        return true;
    }
    // The option's value: after "=" or the next argument.
    std::string value(std::string_view what) {
        if (has_inline) return std::string(inline_value);
        if (i_ + 1 >= argc_) throw UsageError(std::string(name) + " needs " + std::string(what), false);
        // The next argument is taken whatever it looks like, which lets "--utc-offset -5" work.
        // Moving the index on keeps next() from offering the value again as an argument of its
        // own.
        return argv_[++i_];
    }
    // A value only where one is given: after "=", or a next argument that is no option.
    std::optional<std::string> optional_value() {
        if (has_inline) return std::string(inline_value);
        // Unlike value(), this leaves an argument that starts with "--" in place for the next
        // round, so "--export-gpx --month 2024-05" reads as two options.
        if (i_ + 1 < argc_ && std::string_view(argv_[i_ + 1]).substr(0, 2) != "--") return argv_[++i_];
        return std::nullopt;
    }
    // Called by switches, so that --headless=no is an error and does not quietly switch the option
    // on.
    void flag() const {
        if (has_inline) throw UsageError(std::string(name) + " takes no value", false);
    }

    std::string_view arg, name, inline_value;
    bool has_inline = false;

private:
    int argc_;
    char** argv_;
    int i_ = 0;
};

// The options that only switch something on.
bool read_switch(ArgReader& r, Options& o) {
    static const std::pair<std::string_view, bool Options::*> kSwitches[] = {
        {"--headless", &Options::headless},
        {"--realtime", &Options::realtime},
        {"--standard-reports", &Options::standard_reports},
        {"--original-map", &Options::original_map},
        {"--keys", &Options::keys},
        {"--version", &Options::version},
        {"--help", &Options::help},
        {"-h", &Options::help},
    };
    for (const auto& [name, field] : kSwitches) {
        if (r.name != name) continue;
        r.flag();
        o.*field = true;
        return true;
    }
    return false;
}

// The settings KOVA.CONF may hold too: one reading for both.
bool read_setting_option(ArgReader& r, Options& o) {
    static const std::pair<std::string_view, std::string_view> kSettings[] = {
        {"--com1", "a device (see --help)"}, {"--com2", "a device (see --help)"},
        {"--feed", "net:HOST[:PORT]"},       {"--filter-range", "kilometres"},
        {"--stations", "a number of stations"}, {"--passcode-file", "a file"},
        {"--log-rotate", "a size or off"},
    };
    // The second column is what value() names when the option has nothing after it.
    auto it = std::find_if(std::begin(kSettings), std::end(kSettings), [&](const auto& s) { return s.first == r.name; });
    if (it == std::end(kSettings)) return false;
    // The key comes from the option's name: --filter-range loses its dashes in front and becomes
    // filter_range. An entry added to the table therefore needs a key of that spelling in
    // set_setting; an unknown key's out_of_range is not caught below.
    std::string key(r.name.substr(2));
    std::replace(key.begin(), key.end(), '-', '_');
    std::string v = r.value(it->second);
    try {
        set_setting(o, key, v);
    } catch (const std::invalid_argument& e) {
        // The reason from set_setting does not say which option it concerns, so the name is put in
        // front.
        throw UsageError(std::string(r.name) + ": " + e.what(), false);
    }
    // Recorded only after the value was accepted. It marks the setting as coming from the command
    // line, which the usage text says wins over KOVA.CONF.
    o.given.insert(key);
    return true;
}

// How the window shows.
bool read_display_option(ArgReader& r, Options& o) {
    if (r.name == "--mode") {
        std::string m = r.value("ega, cga or mono");
        if (m == "ega") o.refuse_modes = 0;
        else if (m == "cga") o.refuse_modes = 1;
        else if (m == "mono") o.refuse_modes = 2;
        else throw UsageError("--mode takes ega, cga or mono, not " + quoted(m), false);
    } else if (r.name == "--font-dir") {
        o.font_dir = r.value("a directory");
        if (o.font_dir.empty()) throw UsageError("--font-dir needs a directory", false);
    } else if (r.name == "--renderer") {
        std::string v = r.value("software or accelerated");
        if (v == "software") o.accelerated = false;
        else if (v == "accelerated") o.accelerated = true;
        else throw UsageError("--renderer takes software or accelerated, not " + quoted(v), false);
    } else {
        return false;
    }
    return true;
}

// Where the run keeps its files, what it plays and records.
bool read_run_option(ArgReader& r, Options& o, bool& dir_given) {
    if (r.name == "--dir") {
        o.dir = r.value("a directory");
        // Remembered apart from the directory itself, because check_options tests only a directory
        // that was asked for, not the default.
        dir_given = true;
    } else if (r.name == "--script") {
        o.script = r.value("a scenario script");
        if (o.script.empty()) throw UsageError("--script needs a scenario script", false);
    } else if (r.name == "--seed") {
        std::string v = r.value("a whole number");
        // strtoull reports a number beyond 64 bits only through errno, which must be 0 beforehand.
        // The digits test comes first because strtoull also accepts a minus sign and wraps the
        // value around.
        errno = 0;
        char* end = nullptr;
        unsigned long long n = all_digits(v) ? std::strtoull(v.c_str(), &end, 10) : 0;
        if (!all_digits(v) || errno == ERANGE || n == 0)
            throw UsageError("--seed takes a whole number above 0, not " + quoted(v), false);
        o.seed = n;
    } else if (r.name == "--record") {
        o.record = r.value("a file");
        // Separators and colons are refused because the record is to be a plain file name in the
        // station directory.
        if (o.record.empty() || o.record.find_first_of("/\\:") != std::string::npos)
            throw UsageError("--record takes a file name in the station directory (--dir)", false);
    } else {
        return false;
    }
    return true;
}

bool read_export_option(ArgReader& r, Options& o) {
    if (r.name == "--export-gpx" || r.name == "--export-kml") {
        std::string f = r.name == "--export-gpx" ? "gpx" : "kml";
        // The same format may be repeated, and the files add up: "--export-gpx A --export-gpx B"
        // exports both. With no file named the list stays empty, which stands for all track files
        // of the directory.
        if (!o.export_format.empty() && o.export_format != f)
            throw UsageError("--export-gpx and --export-kml cannot be mixed", false);
        o.export_format = f;
        if (std::optional<std::string> file = r.optional_value()) o.export_files.push_back(*file);
    } else if (r.name == "--month") {
        std::string m = r.value("YYYY-MM");
        // The length is tested first, so the fixed positions after it exist. "2024-05" gives 5,
        // "2024-13" gives 13 and fails the range, and any other shape gives 0 and fails too.
        int month = m.size() == 7 && all_digits(m.substr(0, 4)) && m[4] == '-' && all_digits(m.substr(5))
                        ? std::atoi(m.c_str() + 5)
                        : 0;
        if (month < 1 || month > 12) throw UsageError("--month takes YYYY-MM, not " + quoted(m), false);
        o.export_month = m;
    } else if (r.name == "--utc-offset") {
        std::string v = r.value("hours");
        double h = 0;
        // Both ends are excluded: 13.75 passes, 14 does not.
        if (!whole_number(v, h) || !(h > -14 && h < 14))
            throw UsageError("--utc-offset takes hours between -14 and 14, not " + quoted(v), false);
        o.export_utc_offset = h;
    } else {
        return false;
    }
    return true;
}

// No option: a configuration choice /EXT, or a mistake worth a hint.
void read_bare_argument(std::string_view a, Options& o) {
    if (a.size() > 1 && a[0] == '-') throw UsageError("unknown option " + std::string(a), true);
    // One slash at the front and no other makes a configuration choice. "/WX" is kept with its
    // slash, while "/dev/ttyUSB0" has a second one and goes on to the hint about devices.
    if (a.size() > 1 && a[0] == '/' && a.find('/', 1) == std::string_view::npos) {
        o.program_args.emplace_back(a);
        return;
    }
    // A path here is most likely a device meant for --com1.
    std::string hint = a.find('/') != std::string_view::npos
                           ? " (a device goes after --com1 or --com2; a configuration choice is /EXT)"
                           : " (a configuration choice is written /EXT, e.g. /WX)";
    throw UsageError("unexpected argument " + quoted(a) + hint, true);
}

// The options that go together, and a station directory given that is one.
void check_options(const Options& o, bool dir_given) {
    // An export and a headless run exclude each other. Outside an export, --headless and --script
    // need one another, and the two tests that follow cover the two halves of that.
    if (!o.export_format.empty()) {
        if (!o.script.empty() || o.headless)
            throw UsageError("--export-gpx and --export-kml write the tracks and end: no --headless or --script", false);
    } else if (o.headless && o.script.empty())
        throw UsageError("--headless runs a scenario script: give it --script FILE", false);
    if (!o.headless && !o.script.empty())
        throw UsageError("--script FILE runs only with --headless", false);
    if (dir_given && !is_directory(o.dir)) {
        // Mended: whatever was wrong, mkdir was suggested, even for a file.
        struct stat st {};
        // A second stat tells a path that exists but is something else from one that cannot be
        // found, because creating the directory helps only in the latter case.
        if (::stat(o.dir.c_str(), &st) == 0)
            throw UsageError("--dir " + o.dir + ": not a directory (give the folder of the station's files)", false);
        throw UsageError("--dir " + o.dir + ": no such directory (make it first: mkdir -p " + o.dir + ")", false);
    }
    if (dir_given) {
        // stat needs no right to read the directory itself, so opening it is the test that its
        // files can be listed. The handle is closed at once.
        DIR* d = ::opendir(o.dir.c_str());
        if (!d) throw UsageError("--dir " + o.dir + ": cannot be read (" + file_error_cause(errno) + ")", false);
        ::closedir(d);
    }
    if (std::string why = options_problem(o); !why.empty()) throw UsageError(why, false);
}

}  // namespace

Options parse_options(int argc, char** argv) {
    Options o;
    bool dir_given = false;
    ArgReader r(argc, argv);
    while (r.next()) {
        // The chain stops at the first reader that returns true. A reader that does not know the
        // name returns false without consuming anything, which the ones after it depend on.
        if (read_switch(r, o) || read_setting_option(r, o) || read_display_option(r, o) ||
            read_run_option(r, o, dir_given) || read_export_option(r, o))
            continue;
        // The whole argument is passed, not the name cut at "=", so that the message shows what
        // was typed.
        read_bare_argument(r.arg, o);
    }
    // These requests need no valid combination or directory, so --help works beside a wrong --dir.
    // Mistakes in single options have already thrown by now, even with --help among them.
    if (o.help || o.version || o.keys) return o;
    check_options(o, dir_given);
    return o;
}

}  // namespace kova
