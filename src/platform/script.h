#pragma once
// Scenario scripts: the end-to-end tests of the program.
//
//   kova --headless --dir DIR --script FILE
//
// runs the program on the virtual clock and feeds it the script's events in
// order. The exit code is 0 when every expectation held, 1 when one failed
// (the message names FILE:LINE and the line, and the screen follows as
// text), 2 when the script itself is wrong.
//
// One statement a line; blank lines and lines starting with "#" are skipped.
// TEXT runs to the end of the line; put it in double quotes to keep leading
// or trailing blanks (the quotes are removed, nothing inside is escaped).
//
// Set-up, before the first event (the program starts at the first event):
//   clock MM-DD-YYYY HH:MM:SS [ZONE]  date and time at start (01-15-2026
//                              12:00:00), and the machine's time zone in
//                              hours ahead of UTC (default 0, e.g. -5)
//   args WORD...               the program's command line, such as /WX
//   com1 DEVICE, com2 DEVICE   what the ports are: sim:tnc, sim:tnc:FILE,
//                              sim:aux, none, ... (default: com1 sim:tnc,
//                              com2 none, whatever the command line said).
//                              A relative traffic FILE is looked up in the
//                              station directory.
//   mode ega|cga|mono          the screen modes the platform refuses, as --mode
// Events (the program runs between them):
//   wait SECONDS               let the program run that long (fractions allowed)
//   key NAME                   one key: a character, Enter, Esc, F1, Shift-F2,
//                              Alt-C, Ctrl-X, PgUp, Ctrl-PgDn, Home, Del, ...
//   type TEXT, line TEXT       its characters; line adds Enter. The keys are
//                              handed over one at a time: the next one when
//                              the program has taken the last and waits again.
//   click X Y [left|right]     a mouse click (left when not said) at pixel
//                              X, Y of the picture (0, 0 top left, 640 wide,
//                              350 or 200 high), handed over as a key is
//   wheel up|down X Y          a turn of the mouse wheel with the pointer there
//   tnc LINE                   the TNC says LINE and CR LF (a monitor line as
//                              heard, or anything else); fails when the
//                              program has no simulated TNC open. The
//                              simulated KISS TNC (com1 kiss:sim:kiss) sends
//                              a monitor line as the frame it stands for,
//                              anything else as a frame's bytes; its sent
//                              lines are the frames it got, as monitor lines
//   aux TEXT                   bytes arrive on the instrument port (an open
//                              sim:aux); escapes \r \n \\ \xNN
//   tnc-echo on|off            the TNC hears its own packets back through the
//                              first digipeater of the path
//   tnc-traffic FILE           the TNC also hears the timed lines of FILE
//                              ("SECONDS LINE", seconds from now)
//   tnc-acks CALL DELAY [DROP] the station CALL acknowledges each numbered
//                              message the program sends it, DELAY seconds
//                              after hearing it, ignoring the first DROP
//                              copies of each (heard as "CALL>KOVA:OWNCALL
//                              :ack1", the digit at report position 14, or
//                              in today's form for a message in it)
//   tnc-acks CALL off          it stops answering
// Checks, made when the program next waits:
//   expect ROW COL TEXT        the screen at ROW, COL begins with TEXT
//   expect-not ROW COL TEXT
//   expect-pixel X Y [W H] COLOUR  every pixel of the box from X, Y (pixels
//                              from 0, 0 at the top left; W by H, default 1
//                              by 1) has the colour (0 to 15)
//   expect-not-pixel X Y [W H] COLOUR  no pixel of the box has it
//   expect-record LIST INDEX TEXT  record INDEX of POSITS, LATEST, ALL,
//                              TRACK or WHEN equals TEXT, trailing blanks aside
//   expect-count LIST N        (what the program's probe shows of its tables;
//                              BROKEN counts the monitor lines turned away
//                              as broken: Long, No>:, Hdr?, Ctl?, Tmo?)
//   expect-sent TEXT           some line written to the TNC contains TEXT
//   expect-not-sent TEXT       (control characters in those lines read as
//                              ^C and the like)
//   expect-sent-count N TEXT   exactly N lines written to the TNC contain TEXT
//   expect-sent-between T1 T2 TEXT  some line containing TEXT was written at
//                              a virtual time T1 to T2 seconds (inclusive,
//                              fractions allowed) after the program started
//   expect-file NAME
//   expect-file-line NAME N TEXT  line N (from 1) of that file equals TEXT
//   expect-exit CODE           the program has ended by itself with CODE;
//                              without it, a program that ends with a code
//                              other than 0 fails the run
//   within SECONDS CHECK...    the check (any expect line above but
//                              expect-exit) is made each time the program
//                              waits until it holds; the run fails when
//                              SECONDS pass first. Real peers are never
//                              waited for with a fixed wait.
// Output (relative names are in the station directory):
//   dump FILE                  the 25 text rows
//   png FILE                   a screenshot
//   sent FILE                  every line written to the TNC so far, one a
//                              line (a CR ends one; Ctrl-C stands alone, ^C)
//   sent-timed FILE            the same, each line after the seconds since
//                              the start at which it was written ("  64.0 text")
//   wav FILE                   the speaker's tones so far, from the first;
//                              silences over 5 seconds are cut to 5
//   quit                       end the run here
//
// Real time (kova --headless --realtime --script FILE): the same language
// on the wall clock, with real devices behind the ports (com1 /dev/pts/3,
// com1 tcp:HOST:PORT, ...): wait is real time, the devices' input wakes the
// program, and the clock line is refused. Checks on real peers use within.
//
// The script runs only while the program waits: each time the program
// waits, the runner goes on through checks and output lines up to the next
// event and then lets the program run. A key the program has not taken yet
// holds the script (for at most 600 seconds). At the end of the script the
// run ends. When the program ends first, the remaining checks of the screen,
// the TNC and the files are still made; an event or a table check left over
// fails the run.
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
