/*
 * Stands in for the machine so that tests can script its input and examine its output. A test
 * queues keys with due times and sets the failure counters; the program then reads keys, opens
 * channels and draws, and its waits move the clock to the next key or to the end of the wait. What
 * the program did is left in public lists for the test to check.
 */
#pragma once
// A platform for the core's unit tests: a virtual clock that jumps in
// wait_event, scripted keys, recorded tones and serial channels in memory,
// files in a fresh temporary station directory.
#include <cmath>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <unistd.h>

#include "core/app.h"

namespace kova::test {

class FakeClock : public Clock {
public:
    double now = 10 * 3600;  // seconds since midnight
    int day = 1;             // of December 2026
    double mono = 0;
    // Cut to hundredths. The small addition offsets binary rounding: 0.29 * 100 comes out just
    // under 29 and would otherwise be cut to 0.28.
    double seconds() override { return std::floor(now * 100 + 1e-6) / 100; }
    std::string date_text() override {
        char b[16];
        std::snprintf(b, sizeof b, "12-%02d-2026", day);
        return b;
    }
    std::string time_text() override {
        // Fractions are dropped, so 36061.9 shows as 10:01:01.
        int s = int(now);
        char b[16];
        std::snprintf(b, sizeof b, "%02d:%02d:%02d", s / 3600, s / 60 % 60, s % 60);
        return b;
    }
    double monotonic() override { return mono; }
    // Moves both clocks by the same amount. Time of day wraps at 86400 and raises the day, while
    // mono runs on, which lets tests measure intervals across midnight.
    void advance(double s) {
        now += s;
        mono += s;
        while (now >= 86400) {
            now -= 86400;
            ++day;
        }
    }
    // Leaves mono and the day alone, so key times and stop_at, which count in mono, keep their
    // meaning.
    void set(int h, int m, double s) { now = h * 3600 + m * 60 + s; }
};

class FakeSerial : public SerialChannel {
public:
    std::string input;              // waiting characters
    std::vector<std::string> sent;  // each write, "\r" added for cr
    int overflow_once = 0;          // throws 69 on this many calls to waiting()
    int device_error = 0;           // throws 57 on this many calls to waiting()
    bool closed = false;
    // The failures come before the count and leave the input untouched, so a repeated call finds
    // the same characters. If both counters are set, the overflows come first.
    int waiting() override {
        if (overflow_once > 0) {
            --overflow_once;
            throw PlatformError(kErrCommBufferOverflow, "overflow");
        }
        if (device_error > 0) {
            --device_error;
            throw PlatformError(kErrDeviceIO, "device");
        }
        return int(input.size());
    }
    // Asking for more than is waiting returns what there is.
    std::string take(int n) override {
        std::string t = input.substr(0, size_t(n));
        input.erase(0, size_t(n));
        return t;
    }
    void write(std::string_view text, bool cr) override { sent.push_back(std::string(text) + (cr ? "\r" : "")); }
    void close() override { closed = true; }
};

// Behaves as an open file with nothing left in it: eof() is true and both reads throw.
class FakeInFile : public InFile {
public:
    std::string read_line() override { throw PlatformError(kErrInputPastEnd, "end"); }
    double read_number() override { throw PlatformError(kErrInputPastEnd, "end"); }
    bool eof() override { return true; }
};

class FakePlatform : public Platform {
public:
    FakeClock clk;
    // Must be queued in order of time, since just the front key is looked at; a later key in front
    // would hold back the ones behind it.
    std::deque<std::pair<double, std::string>> keys;  // (monotonic time, key)
    int refuse_modes = 0;   // 1: no 640x350; 2: no 16-colour mode; 3: none
    std::vector<Tone> tones;
    int beeps = 0;
    long waits = 0;
    std::vector<std::string> devices;       // device strings opened
    // Pointers stay usable only as long as the program keeps the channel.
    std::vector<FakeSerial*> channels;      // owned by the program
    std::map<std::string, bool> refuse_device;
    Probe* probe = nullptr;
    // A negative value means no such limit.
    double stop_at = -1;  // monotonic time at which a wait ends the run

    FakePlatform() {
        // The process id separates test programs running side by side, and the counter separates
        // platforms within one program.
        dir_ = std::filesystem::temp_directory_path() /
               ("kova-test-" + std::to_string(::getpid()) + "-" + std::to_string(counter()++));
        std::filesystem::create_directories(dir_);
        set_station_dir(dir_.string());
    }
    ~FakePlatform() override {
        std::error_code ec;
        // The error_code form is used because a destructor must not throw; a failed removal is
        // ignored.
        std::filesystem::remove_all(dir_, ec);
    }

    // A refused mode leaves the screen as it was. With refuse_modes at 2, both 16-colour modes
    // fail and 640x200x2 is accepted.
    void set_screen_mode(ScreenMode mode) override {
        if ((mode == ScreenMode::Ega640x350 && refuse_modes >= 1) ||
            (mode == ScreenMode::Cga640x200x16 && refuse_modes >= 2) ||
            (mode == ScreenMode::Cga640x200x2 && refuse_modes >= 3))
            throw PlatformError(kErrIllegalFunctionCall, "mode refused");
        screen_.set_mode(mode, Font{});
    }
    std::string read_key() override {
        // The tolerance covers a clock that was moved exactly to the key's time but landed a
        // rounding error short. An empty string means no key is due.
        if (keys.empty() || keys.front().first > clk.mono + 1e-9) return "";
        std::string k = keys.front().second;
        keys.pop_front();
        return k;
    }
    Clock& clock() override { return clk; }
    // Jumps to the next key if it falls within the wait: with a key due in 3 seconds, a wait of 15
    // advances 3. A key already due makes the wait take no time.
    void wait_event(double max_seconds) override {
        // Ends a program that would go on waiting forever, with a code of its own to tell it from
        // a normal stop.
        if (++waits > 10'000'000) throw ProgramExit{99};
        if (stop_at >= 0 && clk.mono >= stop_at) throw ProgramExit{0};
        if (max_seconds < 0) max_seconds = 0;
        if (!keys.empty() && keys.front().first > clk.mono)
            max_seconds = std::min(max_seconds, keys.front().first - clk.mono);
        else if (!keys.empty())
            max_seconds = 0;
        clk.advance(max_seconds);
    }
    void tone(double f, double t) override { tones.push_back({f, t}); }
    void beep() override { ++beeps; }
    std::unique_ptr<SerialChannel> open_serial(std::string_view dev, int) override {
        // Noted before the refusal check, so the list also shows attempts that failed.
        devices.emplace_back(dev);
        // A device not in the map gets a false entry here and is therefore accepted.
        if (refuse_device[std::string(dev)]) throw PlatformError(kErrBadFileNumber, "bad device");
        auto ch = std::make_unique<FakeSerial>();
        channels.push_back(ch.get());
        return ch;
    }
    void attach_probe(Probe* p) override { probe = p; }

    // Keys now, one after another.
    void press(const std::string& k) { keys.emplace_back(clk.mono, k); }
    // All the keys fall due at the same moment and are read in the order queued, with Enter last.
    void type_line(const std::string& text) {
        for (char c : text) press(std::string(1, c));
        press("\r");
    }
    void press_at(double after, const std::string& k) { keys.emplace_back(clk.mono + after, k); }

    std::string row(int r) { return screen_.row_text(r); }
    // Rows and columns count from 1, as on the screen, hence the c - 1.
    std::string at(int r, int c, size_t len) { return screen_.row_text(r).substr(size_t(c - 1), len); }
    std::filesystem::path file(const std::string& name) const { return dir_ / name; }

private:
    static int& counter() {
        static int n = 0;
        return n;
    }
    std::filesystem::path dir_;
};

}  // namespace kova::test
