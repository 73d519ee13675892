#include "platform/headless/headless_platform.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/headless/png_writer.h"
#include "platform/channels.h"

namespace kova {

namespace fs = std::filesystem;

namespace {

constexpr double kTicksPerSecond = 18.2;
// Waits in a row that neither move the clock nor the script: the program
// is polling with wait_event(0) and would never get anywhere.
constexpr long kMaxSpins = 1000000;

bool is_absolute(const std::string& p) { return !p.empty() && p[0] == '/'; }

}  // namespace

// The script's view of this platform.
class HeadlessPlatform::Host : public script::ScriptHost {
public:
    explicit Host(HeadlessPlatform& p) : p_(p) {}

    double now() override { return p_.clk_->monotonic(); }
    void push_key(const std::string& code) override { p_.push_key(code); }
    void push_mouse(const MouseEvent& m) override { p_.push_mouse(m); }
    bool key_pending() override { return !p_.keys_.empty(); }

    void tnc_output(const std::string& bytes) override { sim().tnc_output(bytes); }
    void aux_output(const std::string& bytes) override { sim().aux_output(bytes); }
    void set_tnc_echo(bool on) override { sim().set_tnc_echo(on); }
    void add_tnc_traffic(const std::string& file) override { sim().add_tnc_traffic(output_path(file), now()); }
    std::vector<std::string> sent_lines() override { return p_.tnc_transcript(); }
    std::vector<TimedLine> sent_timed() override {
        std::vector<TimedLine> out;
        if (p_.sim_)
            for (auto& l : p_.sim_->tnc_transcript_timed()) out.push_back({l.at, l.text});
        return out;
    }
    void set_tnc_acks(const std::string& call, double delay, int drop) override {
        sim().set_tnc_acks(call, delay, drop);
    }
    int pixel(int x, int y) override {
        const Framebuffer& s = p_.screen_;
        if (x < 0 || y < 0 || x >= s.width() || y >= s.height()) return -1;
        return s.pixel(x, y);
    }

    std::string screen_row(int row) override { return p_.screen_.row_text(row); }

    std::string screen_dump() override { return p_.screen_.dump(); }
    Platform::Probe* probe() override { return p_.probe_; }

    bool file_exists(const std::string& name) override { return p_.file_exists(name); }
    std::optional<std::vector<std::string>> file_lines(const std::string& name) override {
        std::string path;
        try {
            path = p_.resolve(name, true);
        } catch (const PlatformError&) {
            return std::nullopt;
        }
        std::ifstream f(path, std::ios::binary);
        if (!f) return std::nullopt;
        std::vector<std::string> lines;
        std::string l;
        while (std::getline(f, l)) {
            if (!l.empty() && l.back() == '\r') l.pop_back();
            lines.push_back(l);
        }
        return lines;
    }
    std::string output_path(const std::string& name) override {
        return is_absolute(name) ? name : (fs::path(p_.station_dir()) / name).string();
    }
    void write_png(const std::string& path) override { kova::write_png(path, p_.screen_); }
    void write_wav(const std::string& path) override { p_.save_wav(path); }

private:
    SimPorts& sim() {
        if (!p_.sim_) throw std::runtime_error("no simulated devices on this platform");
        return *p_.sim_;
    }
    HeadlessPlatform& p_;
};

struct HeadlessPlatform::Waker {
    std::mutex mu;
    std::condition_variable cv;
    uint64_t count = 0;
    uint64_t seen = 0;  // count when the last wait ended
    void notify() {
        std::lock_guard<std::mutex> lock(mu);
        ++count;
        cv.notify_all();
    }
};

HeadlessPlatform::HeadlessPlatform(const Options& options, std::unique_ptr<SimPorts> sim)
    : options_(options), sim_(std::move(sim)) {
    set_station_dir(options_.dir);
    waker_ = std::make_shared<Waker>();
    if (options_.realtime) clk_ = &wall_;
    host_ = std::make_unique<Host>(*this);
    script::Script sc;
    if (!options_.script.empty()) {
        try {
            sc = script::load_script(options_.script);
        } catch (const script::ScriptError& e) {
            script_error_ = e.what();
        }
        // With a script the ports are the script's: the TNC is simulated
        // and the instrument port empty unless it says otherwise. Mended: a
        // port named on the command line stays, so that one script can play
        // against a simulated and a real device.
        if (!options_.given.count("com1")) options_.ports["COM1:"] = sc.com1.value_or("sim:tnc");
        if (!options_.given.count("com2")) options_.ports["COM2:"] = sc.com2.value_or("none");
        if (sc.refuse_modes) options_.refuse_modes = *sc.refuse_modes;
        if (sc.date) {
            if (options_.realtime) script_error_ = options_.script + ": a real-time run has the wall clock; drop its clock line";
            else clock_.set(*sc.date, *sc.time);
        }
        if (sc.zone) {
            if (options_.realtime) script_error_ = options_.script + ": a real-time run has the machine's time zone";
            else clock_.set_zone(*sc.zone);
        }
    }
    // Traffic files of sim:tnc:FILE are looked for in the station directory.
    for (auto& [port, device] : options_.ports) {
        const std::string prefix = "sim:tnc:";
        if (device.rfind(prefix, 0) == 0) {
            std::string file = device.substr(prefix.size());
            if (file == "demo" || file.rfind("demo@", 0) == 0) continue;  // the demo's stations, no file
            if (!is_absolute(file)) device = prefix + (fs::path(station_dir()) / file).string();
        }
    }
    program_args_ = sc.args ? *sc.args : options_.program_args;
    // The same run every time: the seed comes from the virtual start.
    seed(options_.seed ? options_.seed
                       : std::hash<std::string>{}(clk_->date_text() + clk_->time_text()) | 1u);
    runner_ = std::make_unique<script::ScriptRunner>(std::move(sc));
}

HeadlessPlatform::~HeadlessPlatform() = default;

void HeadlessPlatform::set_screen_mode(ScreenMode mode) {
    if (!script_error_.empty()) throw ProgramExit{2};
    if ((options_.refuse_modes >= 1 && mode == ScreenMode::Ega640x350) ||
        (options_.refuse_modes >= 2 && mode == ScreenMode::Cga640x200x16))
        throw PlatformError(kErrIllegalFunctionCall, "screen mode refused");
    int height = mode == ScreenMode::Ega640x350 ? 14 : 8;
    auto it = fonts_.find(height);
    if (it == fonts_.end()) it = fonts_.emplace(height, load_cp437_font(height, options_.font_dir)).first;
    screen_.set_mode(mode, it->second);
}

std::string HeadlessPlatform::read_key() {
    while (!keys_.empty() && keys_.front().mouse) keys_.pop_front();
    if (keys_.empty()) return {};
    std::string k = std::move(keys_.front().key);
    keys_.pop_front();
    return k;
}

std::optional<MouseEvent> HeadlessPlatform::read_mouse() {
    if (keys_.empty() || !keys_.front().mouse) return std::nullopt;
    MouseEvent m = *keys_.front().mouse;
    keys_.pop_front();
    return m;
}

void HeadlessPlatform::tone(double frequency, double ticks) {
    if (!(ticks > 0) || !std::isfinite(ticks) || !std::isfinite(frequency)) return;
    double start = std::max(clk_->monotonic(), speaker_free_);
    double duration = ticks / kTicksPerSecond;
    tones_.push({start, frequency, duration});
    speaker_free_ = start + duration;
}

void HeadlessPlatform::beep() { tone(800, 0.25 * kTicksPerSecond); }

void HeadlessPlatform::save_wav(const std::string& path) const {
    write_wav(path, render_tones(tones_.copy(), kSampleRate), kSampleRate);
}

InputNotify HeadlessPlatform::real_device_notify() {
    // Real devices work too. On the virtual clock nothing wakes a wait for
    // them (their input is seen when the program next looks); in real time
    // their notices end the wait.
    InputNotify notify;
    if (options_.realtime) {
        std::weak_ptr<Waker> w = waker_;
        notify = [w] {
            if (auto k = w.lock()) k->notify();
        };
    }
    return notify;
}

std::unique_ptr<SerialChannel> HeadlessPlatform::open_serial(std::string_view device_string, int buffer_size) {
    return open_channel(options_, device_string, buffer_size, *clk_, real_device_notify(), sim_.get());
}

std::unique_ptr<SerialChannel> HeadlessPlatform::add_feed(std::unique_ptr<SerialChannel> tnc) {
    return add_feed_channel(options_, std::move(tnc), real_device_notify());
}

std::vector<std::string> HeadlessPlatform::tnc_transcript() const {
    return sim_ ? sim_->tnc_transcript() : std::vector<std::string>{};
}

void HeadlessPlatform::pump_lines() {
    if (sim_) sim_->pump();
}

void HeadlessPlatform::wait_event(double max_seconds) {
    if (!script_error_.empty()) throw ProgramExit{2};
    // The ports fill while the program is away, as a serial driver does.
    pump_lines();
    auto r = runner_->step(*host_);
    if (r.kind == script::ScriptRunner::Result::End) throw ProgramExit{r.code};
    if (r.kind == script::ScriptRunner::Result::Act) {
        spins_ = 0;
        return;
    }
    double now = clk_->monotonic();
    double target = now;
    if (max_seconds > 0) {
        // The program reads the clock in hundredths, and differences of
        // such readings fall a hair short of what it asked for. Waking
        // before the next hundredth would show it no change, and it would
        // ask again for almost nothing, for ever.
        double next_tick = (std::floor(now * 100 + 1e-6) + 1) / 100;
        target = std::max(now + max_seconds, next_tick);
    }
    target = std::min(target, r.until);
    if (sim_)
        if (auto t = sim_->next_output_time()) target = std::min(target, std::max(*t, now));
    if (target > now) {
        if (options_.realtime) {
            // Blocks until the time or a real device's notice. A notice that
            // came since the last wait ended (after the program last looked,
            // perhaps) ends this one at once: none is lost.
            std::unique_lock<std::mutex> lock(waker_->mu);
            waker_->cv.wait_for(lock, std::chrono::duration<double>(target - now),
                                [&] { return waker_->count != waker_->seen; });
            waker_->seen = waker_->count;
        } else {
            clock_.advance_to(target);
        }
        spins_ = 0;
    } else if (options_.realtime) {
        spins_ = 0;  // the wall clock moves by itself
    } else if (++spins_ > kMaxSpins) {
        runner_->fail("the program keeps waiting for no time at all; the clock cannot move");
        throw ProgramExit{1};
    }
    pump_lines();
}

int HeadlessPlatform::finish(int program_exit_code) {
    if (!script_error_.empty()) {
        std::fprintf(stderr, "%s\n", script_error_.c_str());
        return 2;
    }
    int code = runner_->ended() ? runner_->code() : runner_->finish_after_exit(*host_, program_exit_code);
    if (code != 0) std::fprintf(stderr, "%s\n", runner_->message().c_str());
    // A wrong line of the script (2) says nothing of the program's screen.
    if (code == 1)
        std::fprintf(stderr, "--- screen at %s %s ---\n%s\n", clk_->date_text().c_str(),
                     clk_->time_text().c_str(), screen_.dump().c_str());
    return code;
}

}  // namespace kova
