#pragma once
// Scenario scripts: the keys, traffic, checks and output of a headless run
// (kova --headless --script FILE). The language is described for its users
// in docs/SCRIPTS.md; keep that file true when a statement changes.
#include <deque>
#include <memory>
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

struct Script;

// The longest line of a script (a longer one, or a file without line ends
// such as /dev/zero, is an error naming the file and the line). No script
// comes near it: the longest statement is a tnc line of one packet.
constexpr size_t kMaxScriptLine = 65536;

struct ScriptError : std::runtime_error {
    int line;
    ScriptError(const std::string& file, int l, const std::string& what)
        : std::runtime_error(file + ":" + std::to_string(l) + ": " + what), line(l) {}
};

// A script's statements read one at a time, as the run reaches them: a
// script that never ends costs no more than its next line.
class StepReader {
public:
    struct Lines {
        virtual ~Lines() = default;
        virtual std::optional<std::string> next() = 0;  // nullopt at the end
        virtual bool too_long() const = 0;              // the end came with a line over the bound
    };
    static std::unique_ptr<StepReader> from_text(std::string text, const std::string& file);
    // Throws ScriptError (line 0) when the file cannot be read.
    static std::unique_ptr<StepReader> from_file(const std::string& path);
    ~StepReader();
    // The next statement (blank and comment lines skipped); nullopt at the
    // end. A set-up statement also sets its part of sc. Throws ScriptError
    // for a wrong line.
    std::optional<Step> next(Script& sc);

private:
    StepReader(std::unique_ptr<Lines> lines, std::string file);
    std::optional<Step> parse_line(std::string_view raw, Script& sc);

    std::unique_ptr<Lines> lines_;
    std::string file_;
    int number_ = 0;
    bool events_started_ = false;
};

struct Script {
    std::string file;
    // The statements read and not yet played; the rest, when the script is
    // read as it is played, come from rest.
    std::vector<Step> steps;
    std::unique_ptr<StepReader> rest;
    // Set-up.
    std::optional<std::string> date, time;
    std::optional<double> zone;  // the machine's time zone, hours ahead of UTC
    std::optional<std::vector<std::string>> args;
    std::optional<std::string> com1, com2;
    std::optional<int> refuse_modes;
};

// Every statement of a text, parsed at once.
Script parse_script(std::string_view text, const std::string& file_name);
// A script file: its set-up and first statement now, the rest as the run
// reaches them. A plain file is read through once first, so a wrong line
// in it is told before the run; a pipe's or a device's lines are checked
// as they are played. Throws ScriptError (line 0) when the file cannot be
// read.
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
    // A wrong line found as the run reached it: the run ends with 2.
    Result wrong_line(const ScriptError& e);
    // The statement to play, read when first asked for; nullptr at the end.
    const Step* current();
    // The next key of a key, type or line statement, or the wait for the
    // last one to be taken; nullopt when none is out.
    std::optional<Result> hand_over_keys(ScriptHost& host, double now);
    // One statement; nullopt when the next can follow at once.
    std::optional<Result> play(const Step& s, ScriptHost& host, double now);
    std::optional<Result> play_within(const Step& s, ScriptHost& host, double now);
    std::optional<Result> check_after_exit(const Step& s, ScriptHost& host, int program_code, bool& exit_checked);
    // Checks and output; returns the reason of a failure, "" when it held.
    std::string check(const Step& s, ScriptHost& host, bool program_ended);
    void write_output(const Step& s, ScriptHost& host);
    void write_text(const std::string& path, const std::string& text);

    Script script_;
    size_t pos_ = 0;                 // in script_.steps
    std::optional<Step> current_;
    bool retry_ = false;             // current_ is played again at the next wait (within)
    std::deque<std::string> keys_;   // rest of a type or line
    Step key_step_;                  // where the statement whose key is out stands
    bool key_out_ = false;
    double key_since_ = 0;
    std::optional<double> wait_until_;
    std::optional<double> within_until_;  // deadline of the within line at pos_
    bool ended_ = false;
    int code_ = 0;
    std::string message_;
};

}  // namespace kova::script
