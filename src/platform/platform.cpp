// The services common to both platforms: files in the station directory,
// line input, random numbers and key names.
#include "platform/platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "platform/desktop.h"
#include "platform/text.h"

namespace fs = std::filesystem;

namespace kova {

namespace {

bool iequal(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (std::toupper((unsigned char)a[i]) != std::toupper((unsigned char)b[i])) return false;
    return true;
}

// DOS wildcard match, ignoring case: * any run, ? any one character.
bool wild_match(std::string_view pat, std::string_view name) {
    size_t p = 0, n = 0, star = std::string_view::npos, mark = 0;
    while (n < name.size()) {
        if (p < pat.size() && (pat[p] == '?' ||
                               std::toupper((unsigned char)pat[p]) == std::toupper((unsigned char)name[n]))) {
            ++p; ++n;
        } else if (p < pat.size() && pat[p] == '*') {
            star = p++;
            mark = n;
        } else if (star != std::string_view::npos) {
            p = star + 1;
            n = ++mark;
        } else {
            return false;
        }
    }
    while (p < pat.size() && pat[p] == '*') ++p;
    return p == pat.size();
}

// The DOS name without the root backslash; names that reach outside the
// station directory are refused.
std::string plain_name(std::string_view name) {
    std::string n = trim(name);
    while (!n.empty() && (n.front() == '\\' || n.front() == '/')) n.erase(n.begin());
    if (size_t bad = n.find_first_of("\\/:"); bad != std::string::npos)
        throw PlatformError(kErrBadFileName, std::string(name),
                            std::string("a file name may not hold \"") + n[bad] + "\"");
    if (n.empty() || n == "." || n == ".." || n.find('\0') != std::string::npos)
        throw PlatformError(kErrBadFileName, std::string(name), "not a usable file name");
    return n;
}

class StreamIn : public InFile {
public:
    StreamIn(const std::string& path, std::string shown) : in_(path, std::ios::binary), shown_(std::move(shown)) {}
    bool ok() const { return bool(in_); }

    std::string read_line() override {
        if (eof() || too_long_) throw PlatformError(kErrInputPastEnd, "read past end");
        ++line_no_;
        std::string line;
        int c;
        while ((c = in_.get()) != EOF) {
            if (c == '\r') {
                if (in_.peek() == '\n') in_.get();
                break;
            }
            if (c == '\n') break;
            // Mended: a file of one huge line was read whole, and one that
            // never ends (/dev/zero) for ever. Past the cap the file ends.
            if (line.size() >= kMaxFileLine) {
                too_long_ = true;
                std::string cause = "line " + std::to_string(line_no_) + " of " + shown_ + " is longer than " +
                                    std::to_string(kMaxFileLine) + " characters";
                throw PlatformError(kErrInputPastEnd, cause, cause);
            }
            line += char(c);
        }
        return line;
    }

    double read_number() override {
        int c;
        // Separators before the number: blanks, commas and line ends.
        while ((c = in_.peek()) != EOF && (c == ' ' || c == '\r' || c == '\n' || c == '\t')) in_.get();
        if (c == EOF) throw PlatformError(kErrInputPastEnd, "read past end");
        std::string field;
        size_t taken = 0;
        while ((c = in_.peek()) != EOF && c != ' ' && c != ',' && c != '\r' && c != '\n' && c != '\t') {
            in_.get();
            if (field.size() < kMaxNumberField) field += char(c);
            if (++taken > kMaxFileLine) {
                too_long_ = true;
                throw PlatformError(kErrInputPastEnd, shown_ + ": a number field without end",
                                    shown_ + " holds a number field longer than " + std::to_string(kMaxFileLine) +
                                        " characters");
            }
        }
        if (c == ',') in_.get();
        return text_to_number(field);
    }

    bool eof() override { return too_long_ || in_.peek() == EOF; }

private:
    std::ifstream in_;
    std::string shown_;
    int line_no_ = 0;
    bool too_long_ = false;
};

class StreamOut : public OutFile {
public:
    StreamOut(const std::string& path, bool append)
        : out_(path, std::ios::binary | (append ? std::ios::app : std::ios::trunc)) {}
    bool ok() const { return bool(out_); }
    // Each line goes to the file at once: nothing is lost when the program dies.
    void write_line(std::string_view text) override {
        out_ << text << "\r\n";
        out_.flush();
        check();
    }
    void write(std::string_view text) override {
        out_ << text;
        out_.flush();
        check();
    }
    void close() override { out_.close(); }

private:
    void check() {
        if (!out_) throw PlatformError(kErrDeviceIO, "write failed");
    }
    std::ofstream out_;
};

}  // namespace

std::string Platform::resolve(std::string_view name, bool must_exist) {
    std::string n = plain_name(name);
    std::string key = n;
    for (char& c : key) c = char(std::toupper((unsigned char)c));
    std::error_code ec;
    if (auto hit = resolved_.find(key); hit != resolved_.end()) {
        if (fs::exists(fs::symlink_status(hit->second, ec))) return hit->second;
        resolved_.erase(hit);
    }
    for (const auto& e : fs::directory_iterator(station_dir_, ec)) {
        if (iequal(e.path().filename().string(), n)) return resolved_[key] = e.path().string();
    }
    // Mended: an unreadable directory was taken for one without the file.
    if (ec && must_exist)
        throw PlatformError(kErrFileNotFound, std::string(name),
                            "the station directory " + station_dir_ + " cannot be read (" +
                                file_error_cause(ec.value()) + ")");
    if (must_exist) throw PlatformError(kErrFileNotFound, std::string(name), file_error_cause(ENOENT));
    return (fs::path(station_dir_) / n).string();
}

std::unique_ptr<InFile> Platform::open_read(std::string_view name) {
    std::string path = resolve(name, true);
    if (fs::is_directory(path)) throw PlatformError(kErrBadFileName, std::string(name), "is a directory");
    // The open's own error says why ("permission denied" is not "missing").
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) throw PlatformError(kErrFileNotFound, std::string(name), file_error_cause(errno));
    ::close(fd);
    auto f = std::make_unique<StreamIn>(path, plain_name(name));
    if (!f->ok()) throw PlatformError(kErrFileNotFound, std::string(name), file_error_cause(errno));
    return f;
}

std::unique_ptr<OutFile> Platform::create(std::string_view name) {
    auto f = std::make_unique<StreamOut>(resolve(name), false);
    if (!f->ok()) throw PlatformError(kErrBadFileName, std::string(name));
    return f;
}

std::unique_ptr<OutFile> Platform::append(std::string_view name) {
    auto f = std::make_unique<StreamOut>(resolve(name), true);
    if (!f->ok()) throw PlatformError(kErrBadFileName, std::string(name));
    return f;
}

void Platform::remove_file(std::string_view name) {
    std::string path = resolve(name, true);
    std::error_code ec;
    bool removed = fs::remove(path, ec) && !ec;
    std::erase_if(resolved_, [&](const auto& e) { return e.second == path; });
    if (!removed) throw PlatformError(kErrFileNotFound, std::string(name));
}

bool Platform::file_exists(std::string_view name) {
    try {
        return fs::is_regular_file(resolve(name, true));
    } catch (const PlatformError&) {
        return false;
    }
}

std::vector<std::string> Platform::list_files(std::string_view wildcard) {
    std::string pat(wildcard);
    while (!pat.empty() && (pat.front() == '\\' || pat.front() == '/')) pat.erase(pat.begin());
    std::vector<std::string> out;
    std::error_code ec;
    for (const auto& e : fs::directory_iterator(station_dir_, ec)) {
        if (!e.is_regular_file(ec)) continue;
        std::string fn = e.path().filename().string();
        // The safe writer's temporary files are not the station's.
        if (fn.size() > 9 && fn.front() == '.' && fn.ends_with(".kova-new")) continue;
        if (wild_match(pat, fn)) out.push_back(fn);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::optional<std::string> Platform::file_date(std::string_view name) {
    std::error_code ec;
    std::string path;
    try {
        path = resolve(name, true);
    } catch (const PlatformError&) {
        return std::nullopt;
    }
    auto ft = fs::last_write_time(path, ec);
    if (ec) return std::nullopt;
    std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::file_clock::to_sys(ft));
    std::tm tm{};
    if (!localtime_r(&t, &tm)) return std::nullopt;
    char b[48];
    std::snprintf(b, sizeof b, "%02d-%02d-%04d", tm.tm_mon + 1, tm.tm_mday, tm.tm_year + 1900);
    return std::string(b);
}

namespace {

// Line input at the text cursor; with escape_cancels, Esc gives nullopt,
// else it clears what was typed.
std::optional<std::string> read_line(Platform& p, Framebuffer& s, int max_len, bool escape_cancels,
                                     bool runs_on = false) {
    std::string text;
    const int first_row = s.cursor_row();
    // One character back, across the start of a row the answer ran on to.
    auto back_one = [&] {
        int row = s.cursor_row(), col = s.cursor_col() - 1;
        if (col < 1 && runs_on && row > first_row) row -= 1, col = Framebuffer::kCols;
        if (col < 1) return false;
        s.put_char(row, col, ' ');
        s.locate(row, col);
        return true;
    };
    for (;;) {
        std::string k = p.read_key();
        if (k.empty()) {
            p.present();
            p.wait_event(1.0);
            continue;
        }
        unsigned char c = static_cast<unsigned char>(k[0]);
        if (c == 0) continue;  // extended keys do not edit a line
        if (c == '\r') break;
        if (c == 8) {
            if (!text.empty()) {
                text.pop_back();
                back_one();
            }
            continue;
        }
        if (c == 27 && escape_cancels) {
            p.present();
            return std::nullopt;
        }
        if (c == 27) {  // Esc clears what was typed
            while (!text.empty()) {
                text.pop_back();
                if (!back_one()) break;
            }
            continue;
        }
        if (c < 32) continue;
        if (int(text.size()) >= max_len) continue;
        if (s.cursor_col() > Framebuffer::kCols) {
            // Never past the last row: the screen would scroll.
            if (!runs_on || s.cursor_row() >= Framebuffer::kRows) continue;
            s.locate(s.cursor_row() + 1, 1);
        }
        text += char(c);
        s.print(std::string(1, char(c)));
    }
    p.present();
    return text;
}

}  // namespace

std::string Platform::input_line(int max_len) { return *read_line(*this, screen_, max_len, false); }

std::optional<std::string> Platform::input_line_or_escape(int max_len) {
    return read_line(*this, screen_, max_len, true);
}

std::string Platform::input_long_line(int max_len) { return *read_line(*this, screen_, max_len, false, true); }

std::optional<uint64_t> Platform::available_memory() {
    std::ifstream in("/proc/meminfo");
    std::string name;
    uint64_t kb = 0;
    std::string unit;
    while (in >> name >> kb) {
        std::getline(in, unit);
        if (name == "MemAvailable:") return kb * 1024;
    }
    return std::nullopt;
}

void Platform::tell_terminal(std::string_view text) {
    // Texts from files and the air may hold control bytes (escape
    // sequences): the terminal gets them as \xNN.
    std::string shown;
    for (unsigned char c : text) {
        if (is_control_char(char(c))) {
            char b[8];
            std::snprintf(b, sizeof b, "\\x%02X", c);
            shown += b;
        } else {
            shown += char(c);
        }
    }
    std::fprintf(stderr, "kova: %s\n", shown.c_str());
    std::fflush(stderr);
}

int Platform::run_tool(const std::vector<std::string>& argv, const std::function<void(std::string_view)>& line) {
    return kova::run_tool(argv, line, [this] { present(); });
}

std::string Platform::map_generator() const {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) {
        fs::path dir = exe.parent_path();
        if (fs::exists(dir / "kova-mapgen", ec)) return (dir / "kova-mapgen").string();
        // A build folder inside the source tree (build/kova): tools/mapgen.
        fs::path tool = dir.parent_path() / "tools" / "mapgen";
        if (fs::exists(tool, ec) && fs::exists(dir / "CMakeCache.txt", ec)) return tool.lexically_normal().string();
    }
    return "kova-mapgen";
}

double Platform::random() {
    // xorshift64*: small, seedable, good enough for back-off jitter.
    rng_ ^= rng_ >> 12;
    rng_ ^= rng_ << 25;
    rng_ ^= rng_ >> 27;
    uint64_t r = rng_ * 0x2545F4914F6CDD1Dull;
    return double(r >> 11) * (1.0 / 9007199254740992.0);
}

// ------------------------------------------------------------------ keys

namespace key {

char letter_of_alt_scan(unsigned char s) {
    for (int i = 0; i < 26; ++i)
        if (kAltScan[i] == s) return char('A' + i);
    return 0;
}

std::string from_name(std::string_view name) {
    if (name.size() == 1) return std::string(name);
    struct Named { const char* name; std::string code; };
    static const Named named[] = {
        {"Enter", "\r"}, {"Esc", "\x1b"}, {"Backspace", "\x08"}, {"Tab", "\t"}, {"Space", " "},
        {"Up", extended(kUp)}, {"Down", extended(kDown)}, {"Left", extended(kLeft)},
        {"Right", extended(kRight)}, {"PgUp", extended(kPgUp)}, {"PgDn", extended(kPgDn)},
        {"Ctrl-PgUp", extended(kCtrlPgUp)}, {"Ctrl-PgDn", extended(kCtrlPgDn)},
        {"Home", extended(kHome)}, {"End", extended(kEnd)}, {"Ins", extended(kIns)},
        {"Del", extended(kDel)},
    };
    for (const auto& n : named)
        if (iequal(name, n.name)) return n.code;
    auto number_after = [&](std::string_view prefix) -> int {
        if (name.size() <= prefix.size() || !iequal(name.substr(0, prefix.size()), prefix)) return 0;
        std::string_view rest = name.substr(prefix.size());
        if (rest.size() > 2) return 0;  // F1 to F10; longer digits would overflow
        int v = 0;
        for (char c : rest) {
            if (c < '0' || c > '9') return 0;
            v = v * 10 + (c - '0');
        }
        return v;
    };
    if (int f = number_after("Shift-F"); f >= 1 && f <= 10) return extended(uint8_t(kShiftF1 + f - 1));
    if (int f = number_after("F"); f >= 1 && f <= 10) return extended(uint8_t(kF1 + f - 1));
    if (name.size() == 5 && iequal(name.substr(0, 4), "Alt-")) {
        unsigned char s = alt_scan(name[4]);
        if (s) return extended(s);
    }
    if (name.size() == 6 && iequal(name.substr(0, 5), "Ctrl-")) {
        char l = char(std::toupper((unsigned char)name[5]));
        if (l >= 'A' && l <= 'Z') return std::string(1, char(l - 'A' + 1));
    }
    return "";
}

}  // namespace key
}  // namespace kova
