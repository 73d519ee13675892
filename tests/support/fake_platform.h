#pragma once
// The platform of the unit tests: a clock that jumps ahead in wait_event,
// scripted keys with the times they are typed at, recorded tones, serial
// channels in memory and a fresh temporary station directory. Options make
// it stricter where a test wants that: a wait with no key queued can end
// the run, so that a routine that keeps asking cannot hang a test.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <unistd.h>

#include "app/app.h"

namespace kova::test {

// Time of day the test sets or moves; the date rolls over at midnight.
class FakeClock : public Clock {
public:
    double now = 10 * 3600;  // seconds since midnight
    int month = 12, day = 1, year = 2026;
    double mono = 0;
    double seconds() override { return std::floor(now * 100 + 1e-6) / 100; }
    std::string date_text() override {
        char b[16];
        std::snprintf(b, sizeof b, "%02d-%02d-%04d", month, day, year);
        return b;
    }
    std::string time_text() override {
        int s = int(now);
        char b[16];
        std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        return b;
    }
    double monotonic() override { return mono; }
    void advance(double s) {
        now += s;
        mono += s;
        while (now >= 86400) {
            now -= 86400;
            ++day;
        }
    }
    void set(int h, int m, double s) { now = h * 3600 + m * 60 + s; }
};

class FakeSerial : public SerialChannel {
public:
    std::string input;              // waiting characters
    std::vector<std::string> sent;  // each write, "\r" added for cr
    int overflow_once = 0;          // throws 69 on this many calls to waiting()
    int device_error = 0;           // throws 57 on this many calls to waiting()
    bool closed = false;
    PortStatus st;                  // what status() reports; a test pulls the cable here
    int waiting() override {
        if (overflow_once > 0) {
            --overflow_once;
            ++st.breaks;  // the gap is passed where the loss is reported
            ++st.lost;
            throw PlatformError(kErrCommBufferOverflow, "overflow");
        }
        if (device_error > 0) {
            --device_error;
            throw PlatformError(kErrDeviceIO, "device");
        }
        return int(input.size());
    }
    std::string take(int n) override {
        std::string t = input.substr(0, size_t(n));
        input.erase(0, size_t(n));
        return t;
    }
    void write(std::string_view text, bool cr) override { sent.push_back(std::string(text) + (cr ? "\r" : "")); }
    void close() override { closed = true; }
    PortStatus status() override { return st; }
    std::string start_call;  // the call the program gave when it opened the port
    bool start_as_tnc(std::string_view call) override {
        start_call = std::string(call);
        return false;
    }
};

// A file already read to its end.
class FakeInFile : public InFile {
public:
    std::string read_line() override { throw PlatformError(kErrInputPastEnd, "end"); }
    double read_number() override { throw PlatformError(kErrInputPastEnd, "end"); }
    bool eof() override { return true; }
};

// A directory of its own under the system's temporary one, gone with it.
class TempDir {
public:
    TempDir() {
        path_ = std::filesystem::temp_directory_path() /
                ("kova-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path path_;
};

// Everything but the clock's type; ScriptedPlatform<FakeClock> is the usual one.
template <class ClockT>
class ScriptedPlatform : public Platform {
public:
    ClockT clk;
    std::deque<std::pair<double, std::string>> keys;  // (monotonic time, key)
    std::vector<Tone> tones;
    int beeps = 0;
    long waits = 0;
    double waited = 0;  // seconds the clock moved in waits
    // Row 23 as it stood each time Enter was taken: the question answered.
    std::vector<std::string> answered_rows;
    std::vector<std::string> devices;   // device strings opened
    std::vector<FakeSerial*> channels;  // owned by the program
    std::map<std::string, bool> refuse_device;
    Probe* probe = nullptr;

    // Options.
    int refuse_modes = 0;             // 1: no 640x350; 2: no 16-colour mode; 3: none
    int mode_glitches = 0;            // device errors before a screen mode is set
    double stop_at = -1;              // monotonic time at which a wait ends the run
    std::optional<int> exit_when_idle;  // a wait with no key queued ends the run with this code
    bool keys_hold_clock = true;      // a key typed and not read ends a wait at once
    long max_waits = 10'000'000;      // past this a run that never ends is ended (99)

    // With own_dir the station directory is a fresh temporary one.
    explicit ScriptedPlatform(bool own_dir = true) {
        if (own_dir) {
            dir_.emplace();
            set_station_dir(dir_->path().string());
        }
    }

    void set_screen_mode(ScreenMode mode) override {
        if (mode_glitches > 0) {
            --mode_glitches;
            throw PlatformError(kErrDeviceIO, "device glitch");
        }
        if ((mode == ScreenMode::Ega640x350 && refuse_modes >= 1) ||
            (mode == ScreenMode::Cga640x200x16 && refuse_modes >= 2) ||
            (mode == ScreenMode::Cga640x200x2 && refuse_modes >= 3))
            throw PlatformError(kErrIllegalFunctionCall, "mode refused");
        screen_.set_mode(mode, Font{});
    }
    std::string read_key() override {
        if (keys.empty() || keys.front().first > clk.monotonic() + 1e-9) return "";
        std::string k = keys.front().second;
        keys.pop_front();
        if (k == "\r") answered_rows.push_back(screen_.row_text(23));
        return k;
    }
    // Mouse events, taken before the keys.
    std::deque<MouseEvent> mouse;
    std::optional<MouseEvent> read_mouse() override {
        if (mouse.empty()) return std::nullopt;
        MouseEvent m = mouse.front();
        mouse.pop_front();
        return m;
    }
    Clock& clock() override { return clk; }
    // Plays the window's turn for the main loop's other work: asked and
    // answered through turn_after (the steps before a turn; -1: never).
    int turn_after = -1;
    int turn_asked = 0;
    bool turn_due(double) override { return turn_after >= 0 && ++turn_asked > turn_after; }
    void wait_event(double max_seconds) override {
        if (++waits > max_waits) throw ProgramExit{99};
        if (stop_at >= 0 && clk.monotonic() >= stop_at) throw ProgramExit{0};
        if (exit_when_idle && keys.empty()) throw ProgramExit{*exit_when_idle};
        if (max_seconds < 0) max_seconds = 0;
        if (!keys.empty() && keys.front().first > clk.monotonic())
            max_seconds = std::min(max_seconds, keys.front().first - clk.monotonic());
        else if (!keys.empty() && keys_hold_clock)
            max_seconds = 0;
        waited += max_seconds;
        clk.advance(max_seconds);
    }
    void tone(double f, double t) override { tones.push_back({f, t}); }
    void beep() override { ++beeps; }
    std::unique_ptr<SerialChannel> open_serial(std::string_view dev, int) override {
        devices.emplace_back(dev);
        if (refuse_device[std::string(dev)]) throw PlatformError(kErrBadFileNumber, "bad device");
        auto ch = std::make_unique<FakeSerial>();
        channels.push_back(ch.get());
        return ch;
    }
    void attach_probe(Probe* p) override { probe = p; }
    std::vector<std::string> told;  // what the program said on the terminal
    void tell_terminal(std::string_view text) override { told.emplace_back(text); }

    // Faults of the safe file writer: the steps it has made, and from which
    // step on (counted from 1) how many fail with fault_errno.
    long file_steps = 0;
    long fail_step_from = 0;   // 0: none fails
    long fail_step_count = 1;  // how many in a row; -1 every one after
    int fault_errno = 28;      // ENOSPC
    std::vector<FileStep> steps_seen;
    std::optional<FileStep> fault_only;  // only steps of this kind are counted and fail
    int file_fault(FileStep step) override {
        if (fault_only && step != *fault_only) return 0;
        ++file_steps;
        steps_seen.push_back(step);
        if (fail_step_from <= 0 || file_steps < fail_step_from) return 0;
        if (fail_step_count >= 0 && file_steps >= fail_step_from + fail_step_count) return 0;
        return fault_errno;
    }

    // A key typed now, or some seconds from now.
    void press(const std::string& k, double after = 0) { keys.emplace_back(clk.monotonic() + after, k); }
    void press_keys(std::initializer_list<std::string> ks) {
        for (const auto& k : ks) press(k);
    }
    // A line and its Enter.
    void type_line(const std::string& text, double after = 0) {
        for (char c : text) press(std::string(1, c), after);
        press("\r", after);
    }

    std::string row(int r) { return screen_.row_text(r); }
    std::string at(int r, int c, size_t len) { return screen_.row_text(r).substr(size_t(c - 1), len); }
    std::filesystem::path dir() const { return dir_ ? dir_->path() : std::filesystem::path(station_dir_); }
    std::filesystem::path file(const std::string& name) const { return dir() / name; }

private:
    std::optional<TempDir> dir_;
};

using FakePlatform = ScriptedPlatform<FakeClock>;

// The clock standing at 01-15-2026 12:00:00, and a wait with no key queued
// ending the run (9): for routines that must never wait.
struct StillPlatform : FakePlatform {
    StillPlatform() {
        clk.month = 1;
        clk.day = 15;
        clk.set(12, 0, 0);
        exit_when_idle = 9;
    }
};

}  // namespace kova::test
