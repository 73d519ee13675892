#pragma once
// The platform of tests and scripted runs: no window, no sound card, no
// serial hardware. The framebuffer is the screen, a virtual clock the time,
// the scenario script the keyboard, and simulated devices the serial ports.
// Time moves only in wait_event, so a run is the same every time and an
// hour of operation takes a moment. With options.realtime the clock is the
// wall clock instead, real devices wake the waits, and scripts drive real
// peers (a pty, TCP, gpsd, a KISS TNC).
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/kept_tail.h"
#include "platform/options.h"
#include "platform/serial_posix.h"
#include "platform/platform.h"
#include "platform/headless/script.h"
#include "platform/sim_ports.h"
#include "platform/headless/virtual_clock.h"
#include "platform/wall_clock.h"
#include "platform/headless/wav_writer.h"

namespace kova {

class HeadlessPlatform : public Platform {
public:
    // Reads options.script (when given): its set-up lines choose the clock,
    // the ports and the program's arguments. A script that does not parse
    // ends the run at the program's first screen-mode choice or wait, with
    // exit code 2.
    // sim opens the "sim:" ports (app/sim_ports.h); without it they are refused.
    explicit HeadlessPlatform(const Options& options, std::unique_ptr<SimPorts> sim = nullptr);
    ~HeadlessPlatform() override;

    void set_screen_mode(ScreenMode mode) override;
    std::string read_key() override;
    std::optional<MouseEvent> read_mouse() override;
    Clock& clock() override { return *clk_; }
    // Runs the script, then jumps the clock to the first of: now + max_seconds,
    // the next output of an open simulated device, the script's next time.
    // Throws ProgramExit when the script is done.
    void wait_event(double max_seconds) override;
    void tone(double frequency, double ticks) override;
    void beep() override;
    // A fixed figure (the 640 KB of the machine the program was made for),
    // so that a scenario's screens are the same on every run, as its clock is.
    std::optional<uint64_t> available_memory() override { return 655360; }
    std::unique_ptr<SerialChannel> open_serial(std::string_view device_string, int buffer_size) override;
    std::unique_ptr<SerialChannel> add_feed(std::unique_ptr<SerialChannel> tnc) override;
    void attach_probe(Probe* p) override { probe_ = p; }

    // After the program returned (or ProgramExit was caught): the process
    // exit code, 0 when every expectation held, 1 when one failed, 2 for a
    // script error. Failures go to stderr with a dump of the screen.
    int finish(int program_exit_code);

    // The program's command line: the script's args line, else the options'.
    const std::vector<std::string>& program_args() const { return program_args_; }
    const std::string& script_error() const { return script_error_; }
    const Options& options() const { return options_; }
    VirtualClock& virtual_clock() { return clock_; }
    bool realtime() const { return options_.realtime; }

    // Keys typed outside a script (tests).
    void push_key(const std::string& code) { keys_.push_back(Input{code, std::nullopt}); }
    void push_mouse(const MouseEvent& m) { keys_.push_back(Input{{}, m}); }
    // The tones as played: each starts when the one before it ended.
    // The last kKeptRecord of them.
    std::vector<TimedTone> tones() const { return tones_.copy(); }
    void save_wav(const std::string& path) const;
    // Every line written to a simulated TNC since the start.
    std::vector<std::string> tnc_transcript() const;

    static constexpr int kSampleRate = 22050;

private:
    class Host;

    void pump_lines();
    InputNotify real_device_notify();

    struct Waker;  // real devices' input notices, for real-time waits

    Options options_;
    VirtualClock clock_;
    WallClock wall_;
    Clock* clk_ = &clock_;
    std::shared_ptr<Waker> waker_;
    std::unique_ptr<script::ScriptRunner> runner_;
    std::unique_ptr<Host> host_;
    std::string script_error_;
    std::vector<std::string> program_args_;

    // Keys and mouse events in the order they came.
    struct Input {
        std::string key;
        std::optional<MouseEvent> mouse;
    };
    std::deque<Input> keys_;
    KeptTail<TimedTone> tones_;
    double speaker_free_ = 0;  // when the queued tones have played
    std::map<int, Font> fonts_;
    Probe* probe_ = nullptr;

    std::unique_ptr<SimPorts> sim_;                          // the simulated devices, or null
    long spins_ = 0;                                         // waits in a row that moved nothing
};

}  // namespace kova
