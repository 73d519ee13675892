#pragma once
// Scenario scripts: the keys, traffic, checks and output of a headless run
// (kova --headless --script FILE). The language is described for its users
// in docs/SCRIPTS.md; keep that file true when a statement changes.
#include <deque>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kova::script {

enum class Op {
    Clock, Args, Com1, Com2, Mode,                       // set-up
    Wait, Key, Type, Line, Tnc, Aux, TncEcho, TncTraffic, TncAcks, Click, Wheel, // events and device control
    Expect, ExpectNot, ExpectRecord, ExpectCount, ExpectSent, ExpectNotSent, ExpectFile,
    ExpectFileLine, ExpectExit, Within, ExpectSentCount, ExpectSentBetween, ExpectPixel, // checks
    ExpectNotPixel,
    Dump, Png, Sent, SentTimed, Wav, Quit,                // output
};

struct Step {
    Op op = Op::Quit;
    int line = 0;             // line number in the script
    std::string source;       // the line as written
    std::string text;         // TEXT, NAME, LIST, FILE or DEVICE
    std::vector<std::string> keys;   // key codes of key, type and line
    MouseEvent mouse;                // click and wheel
    std::vector<std::string> words;  // args
    int row = 0, col = 0;     // expect; Y and X of expect-pixel
    int width = 1, height = 1;  // expect-pixel
    int number = 0;           // INDEX, N
    double seconds = 0;       // wait; expect-sent-between T1; tnc-acks DELAY (-1: off)
    double seconds2 = 0;      // expect-sent-between T2
    bool on = false;          // tnc-echo
    std::vector<Step> inner;  // within: the one check it retries
};

struct Script {
    std::string file;
    std::vector<Step> steps;
    // Set-up.
    std::optional<std::string> date, time;
    std::optional<double> zone;  // the machine's time zone, hours ahead of UTC
    std::optional<std::vector<std::string>> args;
    std::optional<std::string> com1, com2;
    std::optional<int> refuse_modes;
};

struct ScriptError : std::runtime_error {
    int line;
    ScriptError(const std::string& file, int l, const std::string& what)
        : std::runtime_error(file + ":" + std::to_string(l) + ": " + what), line(l) {}
};

Script parse_script(std::string_view text, const std::string& file_name);
// Throws ScriptError (line 0) when the file cannot be read.
Script load_script(const std::string& path);

// The quoting of TEXT: surrounding double quotes removed, else trailing
// blanks dropped.
std::string unquote(std::string_view s);
// The escapes of aux: \r \n \\ \xNN. Throws std::invalid_argument.
std::string unescape(std::string_view s);
// Control characters as ^X, so that lines can be shown and matched.
std::string caret(std::string_view s);

// What the runner needs of the platform it drives.
class ScriptHost {
public:
    virtual ~ScriptHost() = default;
    virtual double now() = 0;                       // monotonic seconds
    virtual void push_key(const std::string& code) = 0;
    virtual void push_mouse(const MouseEvent& m) {
        (void)m;
        throw std::runtime_error("this platform has no mouse");
    }
    virtual bool key_pending() = 0;                 // a key or mouse event handed over, not taken yet
    // The devices; these throw std::exception with a message when there is
    // no such device.
    virtual void tnc_output(const std::string& bytes) = 0;
    virtual void aux_output(const std::string& bytes) = 0;
    virtual void set_tnc_echo(bool on) = 0;
    virtual void add_tnc_traffic(const std::string& file) = 0;
    virtual std::vector<std::string> sent_lines() = 0;
    // The same lines with the seconds since the start at which each was
    // written; a host that keeps no times gives 0.
    struct TimedLine {
        double at = 0;
        std::string text;
    };
    virtual std::vector<TimedLine> sent_timed() {
        std::vector<TimedLine> out;
        for (auto& l : sent_lines()) out.push_back({0, l});
        return out;
    }
    // The simulated station call answers messages (delay < 0: stops).
    virtual void set_tnc_acks(const std::string& call, double delay, int drop) {
        (void)call, (void)delay, (void)drop;
        throw std::runtime_error("this platform has no simulated stations that answer");
    }
    // Colour number of a pixel; -1 outside the screen.
    virtual int pixel(int x, int y) {
        (void)x, (void)y;
        return -1;
    }
    // The screen.
    virtual std::string screen_row(int row) = 0;    // 80 characters
    virtual std::string screen_dump() = 0;          // 25 rows joined by '\n'
    virtual Platform::Probe* probe() = 0;
    // Files of the station directory.
    virtual bool file_exists(const std::string& name) = 0;
    virtual std::optional<std::vector<std::string>> file_lines(const std::string& name) = 0;
    virtual std::string output_path(const std::string& name) = 0;
    virtual void write_png(const std::string& path) = 0;
    virtual void write_wav(const std::string& path) = 0;
};

class ScriptRunner {
public:
    static constexpr double kKeyTimeout = 600;

    explicit ScriptRunner(Script script);

    struct Result {
        enum Kind { Act, Idle, End } kind = Idle;
        double until = 0;  // Idle: nothing for the script to do before this time
        int code = 0;      // End: 0 all held, 1 failed
    };
    // Called each time the program waits.
    Result step(ScriptHost& host);
    // The program ended by itself with program_code: makes the checks that
    // still can be made. Returns the exit code.
    int finish_after_exit(ScriptHost& host, int program_code);
    // A failure the platform saw, not tied to a line.
    void fail(const std::string& message);

    bool ended() const { return ended_; }
    int code() const { return code_; }
    const std::string& message() const { return message_; }
    const Script& script() const { return script_; }

private:
    Result end(int code);
    Result fail_at(const Step& s, const std::string& why);
    // Checks and output; returns the reason of a failure, "" when it held.
    std::string check(const Step& s, ScriptHost& host, bool program_ended);
    void write_text(const std::string& path, const std::string& text);

    Script script_;
    size_t pos_ = 0;
    std::deque<std::string> keys_;   // rest of a type or line
    size_t key_step_ = 0;            // index of the line whose key is out
    bool key_out_ = false;
    double key_since_ = 0;
    std::optional<double> wait_until_;
    std::optional<double> within_until_;  // deadline of the within line at pos_
    bool ended_ = false;
    int code_ = 0;
    std::string message_;
};

}  // namespace kova::script
