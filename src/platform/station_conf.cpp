/*
 * Fills Options from the station's settings file and then settles the server passcode.
 * load_station_conf reads the file whole up to a size limit and passes the text to
 * apply_station_conf, which takes it line by line and leaves alone what the command line gave. The
 * combined options are checked next, and the passcode comes last, because the file it is read from
 * may be named by a setting just applied. Problems found here are thrown as StationConfError, with
 * the line's number or 0 when no single line is to blame.
 */
#include "platform/station_conf.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/text.h"

namespace kova {

namespace {

// Longer lines are no settings: a file without line ends stops here.
constexpr size_t kMaxConfLine = 1024;
constexpr size_t kMaxConfBytes = 64 * 1024;
constexpr size_t kMaxPasscodeBytes = 64;

// Shown to the user when a key is unknown. It is plain text, so a setting added to set_setting has
// to be added here by hand.
const char* const kKeys = "com1, com2, feed, filter_range, stations, passcode_file, log_rotate";

// Reads at most limit bytes of the file; nullopt and errno when it cannot
// be opened or read. too_long is set when there is more.
std::optional<std::string> read_bounded(const std::string& path, size_t limit, bool& too_long, struct stat* st) {
    too_long = false;
    // O_NONBLOCK keeps the open from hanging on a FIFO that has no writer, and O_NOCTTY keeps a
    // terminal device from becoming the controlling one.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return std::nullopt;
    if (st && ::fstat(fd, st) != 0) {
        // close may change errno, and the callers build their message from it after a nullopt.
        int e = errno;
        ::close(fd);
        errno = e;
        return std::nullopt;
    }
    std::string out;
    char buf[4096];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int e = errno;
            ::close(fd);
            errno = e;
            return std::nullopt;
        }
        if (n == 0) break;
        out.append(buf, size_t(n));
        // Tested after the append, so a file of exactly limit bytes passes and memory use stays
        // within limit plus one buffer.
        if (out.size() > limit) {
            out.resize(limit);
            too_long = true;
            break;
        }
    }
    ::close(fd);
    return out;
}

std::string join_dir(const std::string& dir, std::string_view name) {
    // An absolute name or an empty dir leaves the name as it is; "/st" and "KOVA.CONF" give
    // "/st/KOVA.CONF".
    if (name.empty() || name[0] == '/' || dir.empty()) return std::string(name);
    return dir + (dir.back() == '/' ? "" : "/") + std::string(name);
}

}  // namespace

std::string passcode_problem(std::string_view p) {
    if (p == "-1") return "";
    if (p.empty() || p.size() > 5) return "a passcode is -1 or a number of up to 5 digits";
    for (char c : p)
        if (c < '0' || c > '9') return "a passcode is -1 or a number of up to 5 digits";
    return "";
}

// Works on options in place: when a line throws, the settings of the lines before it have already
// been made.
void apply_station_conf(Options& options, std::string_view text, const std::string& file_name) {
    int n = 0;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view raw = text.substr(at, end - at);
        at = end + 1;
        // Blank lines and comments count too, so the number matches what an editor shows.
        ++n;
        auto fail = [&](const std::string& why) {
            throw StationConfError(file_name + " line " + std::to_string(n) + ": " + why, n);
        };
        // Must come before the control character test, which would otherwise refuse every line of
        // a file with CR LF line ends.
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        if (raw.size() > kMaxConfLine) fail("longer than " + std::to_string(kMaxConfLine) + " characters");
        for (char c : raw)
            if ((unsigned char)c < ' ' && c != '\t') fail("holds a control character");
        std::string line = trim(raw);
        if (line.empty() || line[0] == '#') continue;
        // The first "=" divides the line, so a value may hold further ones.
        size_t eq = line.find('=');
        if (eq == std::string::npos) fail("is not \"key = value\"");
        std::string key = trim(line.substr(0, eq));
        std::string value = trim(line.substr(eq + 1));
        // Never in the clear in a file that is shown and copied around.
        if (key == "passcode")
            fail("a passcode is kept out of this file: put it in a file readable only by you and name it "
                 "with passcode_file, or set KOVA_PASSCODE");
        // Skipped before the value is looked at, so a bad value here goes unreported when the
        // command line overrides it.
        if (options.given.count(key)) continue;  // the command line said
        // A file named here is found beside this one.
        if (key == "passcode_file" && !value.empty() && value[0] != '/') {
            // With file_name "/st/KOVA.CONF" the value "pass" becomes "/st/pass"; without a slash
            // in file_name it stays relative to the working directory.
            size_t slash = file_name.rfind('/');
            if (slash != std::string::npos) value = file_name.substr(0, slash + 1) + value;
        }
        try {
            set_setting(options, key, value);
        } catch (const std::invalid_argument& e) {
            fail(key + " " + e.what());
        } catch (const std::out_of_range&) {
            fail("no setting \"" + key + "\" (the settings are " + kKeys + ")");
        }
    }
}

std::string read_passcode_file(const std::string& path) {
    auto fail = [&](const std::string& why) { throw StationConfError("passcode file " + path + ": " + why, 0); };
    bool too_long = false;
    struct stat st {};
    // The status comes from the same descriptor as the text, so the checks below hold for the very
    // file that was read, even if the path is replaced meanwhile.
    auto text = read_bounded(path, kMaxPasscodeBytes, too_long, &st);
    if (!text) fail(std::strerror(errno));
    if (!S_ISREG(st.st_mode)) fail("not a plain file");
    if (st.st_uid != ::geteuid()) fail("not your own file");
    // Any permission bit for group or others is refused: 0600 and 0400 pass, 0640 does not.
    if (st.st_mode & (S_IRWXG | S_IRWXO)) fail("others may read or change it: chmod 600 " + path);
    if (too_long) fail("too long for a passcode");
    std::string p = trim(text->substr(0, text->find_first_of("\r\n")));
    if (std::string why = passcode_problem(p); !why.empty()) fail(why);
    return p;
}

void load_station_conf(Options& options) {
    std::string path = join_dir(options.dir, kStationConfName);
    bool too_long = false;
    auto text = read_bounded(path, kMaxConfBytes, too_long, nullptr);
    if (!text) {
        if (errno != ENOENT)
            throw StationConfError(path + ": cannot be read (" + std::strerror(errno) + ")", 0);
    } else {
        if (too_long) throw StationConfError(path + ": longer than a settings file can be", 0);
        apply_station_conf(options, *text, path);
    }
    // Runs without a settings file too, since options then still holds what the command line set.
    if (std::string why = options_problem(options); !why.empty()) throw StationConfError(why, 0);
    // An empty variable counts as unset. When it has a value, the passcode file is not opened at
    // all.
    if (const char* env = std::getenv("KOVA_PASSCODE"); env && *env) {
        std::string p = trim(env);
        if (std::string why = passcode_problem(p); !why.empty()) throw StationConfError("KOVA_PASSCODE: " + why, 0);
        options.passcode = p;
    } else if (!options.passcode_file.empty()) {
        options.passcode = read_passcode_file(options.passcode_file);
    }
}

}  // namespace kova
