/*
 * Parses scenario scripts and plays them against a program through a ScriptHost. StepReader takes
 * one line at a time, finds its word in kKeywords and lets that row's parser fill a Step, while
 * set-up values go into the Script. ScriptRunner::step then plays steps whenever the program
 * waits, and answers Act (let the program run), Idle (nothing until a given time) or End. Its
 * state between calls is the current step, the keys still to hand over and the deadlines of wait
 * and within. Once the program has returned, finish_after_exit judges the lines that are left.
 * Exit codes are 0 for a script that held, 1 for a failed one and 2 for a wrong line.
 */
#include "platform/headless/script.h"

#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/headless/virtual_clock.h"
#include "platform/host_file.h"

namespace kova::script {

namespace {

bool blank(char c) { return c == ' ' || c == '\t'; }

std::string_view skip_blanks(std::string_view s) {
    size_t i = 0;
    while (i < s.size() && blank(s[i])) ++i;
    return s.substr(i);
}

// Splits off the first word; the rest starts after one run of blanks.
std::string_view next_word(std::string_view& s) {
    s = skip_blanks(s);
    size_t i = 0;
    while (i < s.size() && !blank(s[i])) ++i;
    std::string_view w = s.substr(0, i);
    s = skip_blanks(s.substr(i));
    return w;
}

// An empty word marks the end, since next_word returns one only when nothing but blanks is left.
std::vector<std::string> split_words(std::string_view s) {
    std::vector<std::string> out;
    for (std::string_view w = next_word(s); !w.empty(); w = next_word(s)) out.emplace_back(w);
    return out;
}

// The number must fill the whole word: "12a" stops at the a and is refused, and so are a leading
// plus sign and a value too large for int. After a refusal out may still have changed, so callers
// must not use it.
bool to_int(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// The first character must be a digit or a dot, which keeps signs, blanks, "inf" and "nan" away
// from stod. The used count then refuses leftovers: "5s" uses 1 of 2 characters. A result is
// therefore finite and not negative.
bool to_seconds(std::string_view s, double& out) {
    std::string t(s);
    if (t.empty() || !(std::isdigit((unsigned char)t[0]) || t[0] == '.')) return false;
    size_t used = 0;
    try {
        out = std::stod(t, &used);
    } catch (const std::exception&) {
        return false;
    }
    return used == t.size() && std::isfinite(out);
}

// These may stand only before the first other statement, and load_script reads on while it meets
// them.
bool is_setup(Op op) {
    return op == Op::Clock || op == Op::Args || op == Op::Com1 || op == Op::Com2 || op == Op::Mode;
}
// Statements that need a running program. Once it has ended, reaching one of them is a failure,
// see check_after_exit.
bool is_event(Op op) {
    return op == Op::Wait || op == Op::Key || op == Op::Type || op == Op::Line || op == Op::Tnc ||
           op == Op::Click || op == Op::Wheel ||
           op == Op::Aux;
}

// Stream formatting drops trailing zeros, so a message says 2 or 0.5 where std::to_string would
// say 2.000000.
std::string number_display_text(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

bool valid_list(const std::string& l) {
    return l == "POSITS" || l == "LATEST" || l == "ALL" || l == "TRACK" || l == "WHEN";
}
// BROKEN can be counted but has no records to read, so expect-record tests with valid_list
// instead.
bool valid_count(const std::string& l) { return valid_list(l) || l == "BROKEN"; }

}  // namespace

// Quotes protect blanks at the end: "AB " in quotes keeps its last blank, while the same text
// without quotes loses it. A lone quote character is shorter than a pair and stays as text.
std::string unquote(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return std::string(s.substr(1, s.size() - 2));
    size_t n = s.size();
    while (n > 0 && blank(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

// Throws std::invalid_argument on a wrong escape; the parser that calls it turns this into a
// ScriptError naming the line.
std::string unescape(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] != '\\') {
            out += s[i];
            continue;
        }
        if (i + 1 >= s.size()) throw std::invalid_argument("a lone \\ at the end");
        char e = s[++i];
        if (e == 'r') out += '\r';
        else if (e == 'n') out += '\n';
        else if (e == '\\') out += '\\';
        else if (e == 'x') {
            auto hex = [](char c) -> int {
                if (c >= '0' && c <= '9') return c - '0';
                c = char(std::tolower((unsigned char)c));
                return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
            };
            // The length is tested before each digit is read, so a \x cut short at the end of the
            // text counts as a wrong digit and not as a read past the end.
            int h = i + 1 < s.size() ? hex(s[i + 1]) : -1;
            int l = i + 2 < s.size() ? hex(s[i + 2]) : -1;
            if (h < 0 || l < 0) throw std::invalid_argument("\\x needs two hex digits");
            // For \x1B the digits are 1 and 11, so 1 * 16 + 11 = 27.
            out += char(h * 16 + l);
            i += 2;
        } else {
            throw std::invalid_argument(std::string("unknown escape \\") + e);
        }
    }
    return out;
}

// Makes control characters visible, so that a script can name them in its checks: byte 3 becomes
// ^C (3 + 64 = 67, the letter C). Bytes from 128 up pass unchanged.
std::string caret(std::string_view s) {
    std::string out;
    for (char ch : s) {
        // Where char is signed, bytes from 128 up are negative and would fall under the test for
        // control characters without this cast.
        unsigned char c = (unsigned char)ch;
        if (c < 32) {
            out += '^';
            out += char(c + 64);
        } else if (c == 127) {
            out += "^?";
        } else {
            out += ch;
        }
    }
    return out;
}

namespace {

// One statement line being parsed: its place, its word and what follows.
struct Line {
    // This refers to the reader's file name, and raw and rest are views of the line being parsed,
    // so a Line must not outlive the parse_line call that made it.
    const std::string& file;
    int number;
    std::string_view raw;   // the line as written
    std::string word;       // the statement's word
    std::string_view rest;  // after the word and its blanks
    std::string textarg;    // rest as TEXT: quotes removed, else trailing blanks

    // The message ends with the line as written, so the reader of it need not open the script.
    ScriptError error(const std::string& why) const {
        return ScriptError(file, number, why + ": " + std::string(raw));
    }
    void need_text(const char* what) const {
        if (textarg.empty()) throw error("'" + word + "' needs " + what);
    }
    void need_nothing() const {
        if (!skip_blanks(rest).empty()) throw error("'" + word + "' takes nothing after it");
    }
};

void parse_clock(const Line& l, Script& sc) {
    auto w = split_words(l.rest);
    if (w.size() != 2 && w.size() != 3) throw l.error("clock needs MM-DD-YYYY HH:MM:SS [ZONE]");
    if (w.size() == 3) {
        double z = 0;
        // to_seconds refuses a sign, so the minus is cut off and put back afterwards: "-5" is read
        // as 5 and stored as -5. Exactly 14 is already refused.
        bool west = w[2].front() == '-';
        if (!to_seconds(west ? w[2].substr(1) : w[2], z) || z >= 14)
            throw l.error("clock: ZONE is hours ahead of UTC, within 14 (e.g. -5)");
        sc.zone = west ? -z : z;
    }
    try {
        // A throw-away clock tries the date and time, so the rules for them live in VirtualClock
        // alone. The texts are stored only after it has accepted them.
        VirtualClock probe;
        probe.set(w[0], w[1]);
    } catch (const std::invalid_argument& e) {
        throw l.error(std::string("clock: ") + e.what());
    }
    sc.date = w[0];
    sc.time = w[1];
}

// Set-up: what the run starts with, kept in the script.
void parse_setup(const Line& l, Step& s, Script& sc) {
    // The values go into sc, where the platform reads them before the run. The step is kept in the
    // list as well, but playing it does nothing: check() has no case for it and returns an empty
    // reason.
    switch (s.op) {
    case Op::Clock:
        parse_clock(l, sc);
        break;
    case Op::Args:
        s.words = split_words(l.rest);
        sc.args = s.words;
        break;
    case Op::Com1:
    case Op::Com2: {
        auto w = split_words(l.rest);
        if (w.size() != 1) throw l.error("'" + l.word + "' needs one DEVICE");
        (s.op == Op::Com1 ? sc.com1 : sc.com2) = w[0];
        s.text = w[0];
        break;
    }
    default: {  // mode
        std::string m = rtrim(std::string(skip_blanks(l.rest)));
        // The numbers are levels of refusal that the platform compares with: from 1 on it refuses
        // Ega640x350, and from 2 on Cga640x200x16 too.
        if (m == "ega") sc.refuse_modes = 0;
        else if (m == "cga") sc.refuse_modes = 1;
        else if (m == "mono") sc.refuse_modes = 2;
        else throw l.error("mode takes ega, cga or mono");
    }
    }
}

void parse_mouse(const Line& l, Step& s) {
    auto w = split_words(l.rest);
    std::string usage = s.op == Op::Click ? "click takes X Y [left|right]" : "wheel takes up|down X Y";
    // Index of the X word: 0 for click, 1 for wheel, whose first word is the direction.
    size_t at = 0;
    if (s.op == Op::Wheel) {
        if (w.empty() || (w[0] != "up" && w[0] != "down")) throw l.error(usage);
        s.mouse.kind = w[0] == "up" ? MouseEvent::Kind::WheelUp : MouseEvent::Kind::WheelDown;
        at = 1;
    }
    // The word count is tested first, as the later conditions index w. The limits are those of a
    // 640 by 350 screen, whatever mode the program has chosen.
    if (w.size() < at + 2 || !to_int(w[at], s.mouse.x) || !to_int(w[at + 1], s.mouse.y) || s.mouse.x < 0 ||
        s.mouse.y < 0 || s.mouse.x > 639 || s.mouse.y > 349)
        throw l.error(usage + " (X 0 to 639, Y 0 to 349)");
    if (s.op == Op::Click) {
        if (w.size() > 3 || (w.size() == 3 && w[2] != "left" && w[2] != "right")) throw l.error(usage);
        s.mouse.kind = w.size() == 3 && w[2] == "right" ? MouseEvent::Kind::Right : MouseEvent::Kind::Left;
    } else if (w.size() != 3) {
        throw l.error(usage);
    }
}

// What the operator does: time, keys and the mouse.
void parse_input(const Line& l, Step& s, Script&) {
    switch (s.op) {
    case Op::Wait: {
        std::string w = rtrim(std::string(skip_blanks(l.rest)));
        if (!to_seconds(w, s.seconds) || s.seconds < 0) throw l.error("wait needs a number of seconds");
        break;
    }
    case Op::Key:
        l.need_text("a key name");
        // The name is looked up while parsing, so an unknown one is reported as a wrong line and
        // not as a failure of the program.
        s.keys.push_back(key::from_name(l.textarg));
        if (s.keys.back().empty()) throw l.error("unknown key name '" + l.textarg + "'");
        s.text = l.textarg;
        break;
    case Op::Click:
    case Op::Wheel:
        parse_mouse(l, s);
        break;
    default:  // type, line
        // line may come without text and then presses just Enter; type with nothing to type is
        // refused.
        if (s.op == Op::Type) l.need_text("text to type");
        // Each character becomes a key of its own, because the runner hands keys over one at a
        // time. "line AB" gives three keys: A, B and Enter.
        for (char c : l.textarg) s.keys.emplace_back(1, c);
        if (s.op == Op::Line) s.keys.push_back(key::from_name("Enter"));
        s.text = l.textarg;
    }
}

// What the simulated devices say and do.
void parse_device(const Line& l, Step& s, Script&) {
    switch (s.op) {
    case Op::Tnc:
        // An empty text is allowed: play() adds the line end, so a bare tnc sends an empty line.
        s.text = l.textarg;
        break;
    case Op::Aux:
        l.need_text("text");
        try {
            // Nothing is added to this text when it is played, so a line end has to be written as
            // an escape, \r\n for instance.
            s.text = unescape(l.textarg);
        } catch (const std::invalid_argument& e) {
            throw l.error(std::string("aux: ") + e.what());
        }
        break;
    case Op::TncEcho: {
        std::string v = upper(l.textarg);
        if (v != "ON" && v != "OFF") throw l.error("tnc-echo takes on or off");
        s.on = v == "ON";
        break;
    }
    case Op::TncAcks: {
        auto w = split_words(l.rest);
        if (w.size() < 2 || w.size() > 3) throw l.error("tnc-acks needs CALL DELAY [DROP] or CALL off");
        s.text = upper(w[0]);
        if (upper(w[1]) == "OFF") {
            if (w.size() != 2) throw l.error("tnc-acks CALL off takes nothing more");
            // The mark for off. It cannot be mistaken for a delay, since to_seconds yields no
            // negative number.
            s.seconds = -1;
        } else if (!to_seconds(w[1], s.seconds)) {
            throw l.error("tnc-acks needs the delay in seconds");
        }
        // Only the form with a delay gets here with three words; the off form has refused a third
        // one above.
        if (w.size() == 3 && (!to_int(w[2], s.number) || s.number < 0))
            throw l.error("tnc-acks DROP must be a number from 0");
        break;
    }
    default:  // tnc-traffic
        l.need_text("a file name");
        s.text = l.textarg;
    }
}

// The short form is X Y COLOUR, the long one X Y W H COLOUR: "10 20 4 2 15" means column 10, row
// 20, 4 wide, 2 high, colour 15. Without W and H the size the Step was made with stands.
void parse_pixel(const Line& l, Step& s) {
    auto w = split_words(l.rest);
    std::vector<int> n(w.size());
    for (size_t i = 0; i < w.size(); ++i)
        if (!to_int(w[i], n[i]) || n[i] < 0) throw l.error("'" + l.word + "' takes X Y [W H] COLOUR, numbers from 0");
    // This must come before n is indexed: with no words at all n is empty, and the loop above has
    // found nothing to complain of.
    if (w.size() != 3 && w.size() != 5) throw l.error("'" + l.word + "' takes X Y [W H] COLOUR");
    s.col = n[0];
    s.row = n[1];
    if (w.size() == 5) {
        s.width = n[2];
        s.height = n[3];
    }
    // The colour is the last number in both forms.
    s.number = n.back();
    if (s.number > 15) throw l.error("COLOUR must be 0 to 15");
    if (s.width < 1 || s.height < 1) throw l.error("W and H must be at least 1");
}

// Checks of the screen and of the program's tables.
void parse_screen_check(const Line& l, Step& s, Script&) {
    // A copy that next_word shortens word by word. What remains is the text, with its inner blanks
    // untouched, which splitting into words would lose.
    std::string_view r = l.rest;
    switch (s.op) {
    case Op::Expect:
    case Op::ExpectNot: {
        if (!to_int(next_word(r), s.row) || s.row < 1 || s.row > 25) throw l.error("ROW must be 1 to 25");
        if (!to_int(next_word(r), s.col) || s.col < 1 || s.col > 80) throw l.error("COL must be 1 to 80");
        s.text = unquote(r);
        // An empty text would match at any place, so the check would say nothing.
        if (s.text.empty()) throw l.error("'" + l.word + "' needs the text to look for");
        break;
    }
    case Op::ExpectPixel:
    case Op::ExpectNotPixel:
        parse_pixel(l, s);
        break;
    case Op::ExpectRecord:
        s.words = {upper(next_word(r))};
        if (!valid_list(s.words[0])) throw l.error("LIST must be POSITS, LATEST, ALL, TRACK or WHEN");
        if (!to_int(next_word(r), s.number) || s.number < 0) throw l.error("INDEX must be a number from 0");
        // An empty text is accepted here: it expects a record that is blank.
        s.text = unquote(r);
        break;
    default: {  // expect-count
        auto w = split_words(r);
        if (w.size() != 2) throw l.error("expect-count needs LIST N");
        s.words = {upper(w[0])};
        if (!valid_count(s.words[0])) throw l.error("LIST must be POSITS, LATEST, ALL, TRACK, WHEN or BROKEN");
        if (!to_int(w[1], s.number) || s.number < 0) throw l.error("N must be a number from 0");
    }
    }
}

// Checks of what was written to the TNC.
void parse_sent_check(const Line& l, Step& s, Script&) {
    std::string_view r = l.rest;
    switch (s.op) {
    case Op::ExpectSentCount:
        if (!to_int(next_word(r), s.number) || s.number < 0) throw l.error("expect-sent-count needs N TEXT");
        s.text = unquote(r);
        if (s.text.empty()) throw l.error("expect-sent-count needs the text to look for");
        break;
    case Op::ExpectSentBetween:
        // The || operators run from left to right, so the first next_word takes T1 and the second
        // T2. T1 equal to T2 is allowed.
        if (!to_seconds(next_word(r), s.seconds) || !to_seconds(next_word(r), s.seconds2) ||
            s.seconds2 < s.seconds)
            throw l.error("expect-sent-between needs T1 T2 TEXT, T1 not after T2");
        s.text = unquote(r);
        if (s.text.empty()) throw l.error("expect-sent-between needs the text to look for");
        break;
    default:  // expect-sent, expect-not-sent
        l.need_text("the text to look for");
        s.text = l.textarg;
    }
}

// Checks of files and of the end, and the output statements.
void parse_file_or_end(const Line& l, Step& s, Script&) {
    switch (s.op) {
    case Op::ExpectFileLine: {
        std::string_view r = l.rest;
        s.words = {std::string(next_word(r))};
        if (s.words[0].empty()) throw l.error("expect-file-line needs NAME N TEXT");
        if (!to_int(next_word(r), s.number) || s.number < 1) throw l.error("N must be a line number from 1");
        // The text may be empty, which expects an empty line in the file.
        s.text = unquote(r);
        break;
    }
    case Op::ExpectExit: {
        auto w = split_words(l.rest);
        if (w.size() != 1 || !to_int(w[0], s.number)) throw l.error("expect-exit needs the exit code");
        break;
    }
    case Op::Quit:
        l.need_nothing();
        break;
    default:  // expect-file, dump, png, sent, sent-timed, wav
        l.need_text("a file name");
        s.text = l.textarg;
    }
}

// The checks that within may repeat: their answer can change as the program runs, and asking again
// has no effect on anything. expect-exit is left out because check() refuses it while the program
// runs, and within itself is left out, so it cannot be nested.
bool retried_check(Op op) {
    static constexpr Op kChecks[] = {Op::Expect, Op::ExpectNot, Op::ExpectRecord, Op::ExpectCount,
                                     Op::ExpectSent, Op::ExpectNotSent, Op::ExpectFile,
                                     Op::ExpectFileLine, Op::ExpectSentCount,
                                     Op::ExpectSentBetween, Op::ExpectPixel, Op::ExpectNotPixel};
    return std::find(std::begin(kChecks), std::end(kChecks), op) != std::end(kChecks);
}

// within SECONDS CHECK: the check is a statement of its own after the seconds.
void parse_within(const Line& l, Step& s, Script&) {
    std::string_view r = l.rest;
    std::string w(next_word(r));
    if (!to_seconds(w, s.seconds) || s.seconds <= 0) throw l.error("within needs a number of seconds");
    // The inner check is parsed into a Script of its own, so a set-up word after within cannot
    // change the real one before it is refused below.
    Script one;
    try {
        one = parse_script(r, l.file);
    } catch (const ScriptError& e) {
        throw l.error(std::string("within: ") + e.what());
    }
    // There is no step at all when nothing, or just a # remark, follows the seconds.
    if (one.steps.size() != 1 || !retried_check(one.steps[0].op))
        throw l.error("within takes one expect line after its seconds");
    one.steps[0].line = l.number;
    one.steps[0].source = s.source;
    s.inner = std::move(one.steps);
}

using Parser = void (*)(const Line&, Step&, Script&);
// A row must pair its op with a parser that knows it. Most parsers treat an op they don't name in
// their default branch, so a wrong pairing would be parsed as some other statement without a
// complaint.
struct Keyword {
    const char* name;
    Op op;
    Parser parse;
};
const Keyword kKeywords[] = {
    {"clock", Op::Clock, parse_setup}, {"args", Op::Args, parse_setup}, {"com1", Op::Com1, parse_setup},
    {"com2", Op::Com2, parse_setup}, {"mode", Op::Mode, parse_setup},
    {"wait", Op::Wait, parse_input}, {"key", Op::Key, parse_input}, {"type", Op::Type, parse_input},
    {"line", Op::Line, parse_input}, {"click", Op::Click, parse_input}, {"wheel", Op::Wheel, parse_input},
    {"tnc", Op::Tnc, parse_device}, {"aux", Op::Aux, parse_device}, {"tnc-echo", Op::TncEcho, parse_device},
    {"tnc-traffic", Op::TncTraffic, parse_device}, {"tnc-acks", Op::TncAcks, parse_device},
    {"expect", Op::Expect, parse_screen_check}, {"expect-not", Op::ExpectNot, parse_screen_check},
    {"expect-pixel", Op::ExpectPixel, parse_screen_check},
    {"expect-not-pixel", Op::ExpectNotPixel, parse_screen_check},
    {"expect-record", Op::ExpectRecord, parse_screen_check}, {"expect-count", Op::ExpectCount, parse_screen_check},
    {"expect-sent", Op::ExpectSent, parse_sent_check}, {"expect-not-sent", Op::ExpectNotSent, parse_sent_check},
    {"expect-sent-count", Op::ExpectSentCount, parse_sent_check},
    {"expect-sent-between", Op::ExpectSentBetween, parse_sent_check},
    {"expect-file", Op::ExpectFile, parse_file_or_end}, {"expect-file-line", Op::ExpectFileLine, parse_file_or_end},
    {"expect-exit", Op::ExpectExit, parse_file_or_end}, {"within", Op::Within, parse_within},
    {"dump", Op::Dump, parse_file_or_end}, {"png", Op::Png, parse_file_or_end}, {"sent", Op::Sent, parse_file_or_end},
    {"sent-timed", Op::SentTimed, parse_file_or_end}, {"wav", Op::Wav, parse_file_or_end},
    {"quit", Op::Quit, parse_file_or_end},
};

// The lines of a script: from a text, or from a file as they are needed.
class TextLines : public StepReader::Lines {
public:
    explicit TextLines(std::string text) : text_(std::move(text)) {}
    std::optional<std::string> next() override {
        // After a final newline at_ equals the size, so "a\n" is one line and not two.
        if (at_ >= text_.size()) return std::nullopt;
        size_t nl = text_.find('\n', at_);
        size_t end = nl == std::string::npos ? text_.size() : nl;
        // One character more than allowed is enough for StepReader::next to see that the line is
        // too long, however long it really is.
        std::string line = text_.substr(at_, std::min(end - at_, kMaxScriptLine + 1));
        at_ = end + 1;
        return line;
    }
    // An overlong line still comes out of next() here, cut to one character too many, and is
    // caught by its size.
    bool too_long() const override { return false; }

private:
    std::string text_;
    size_t at_ = 0;
};

// The same limit for a file read as it is played. HostLines can also stop at an overlong line, and
// too_long() tells that from the end of the file.
class FileLines : public StepReader::Lines {
public:
    explicit FileLines(const std::string& path) : lines_(path, kMaxScriptLine + 1) {}
    bool ok() const { return lines_.ok(); }
    std::optional<std::string> next() override { return lines_.next(); }
    bool too_long() const override { return lines_.too_long(); }

private:
    HostLines lines_;
};

}  // namespace

StepReader::StepReader(std::unique_ptr<Lines> lines, std::string file)
    : lines_(std::move(lines)), file_(std::move(file)) {}

StepReader::~StepReader() = default;

std::unique_ptr<StepReader> StepReader::from_text(std::string text, const std::string& file) {
    return std::unique_ptr<StepReader>(new StepReader(std::make_unique<TextLines>(std::move(text)), file));
}

std::unique_ptr<StepReader> StepReader::from_file(const std::string& path) {
    // A directory opens, and reads as an empty script that holds.
    std::error_code ec;
    // With ec a failed query gives false and does not throw, and the attempt to open the file then
    // reports the trouble.
    if (std::filesystem::is_directory(path, ec)) throw ScriptError(path, 0, "a directory, not a script");
    auto lines = std::make_unique<FileLines>(path);
    if (!lines->ok()) throw ScriptError(path, 0, "cannot read the script");
    return std::unique_ptr<StepReader>(new StepReader(std::move(lines), path));
}

// Returns the next statement, passing over blank lines and remarks, or nothing at the end. Set-up
// lines also write into sc. Throws ScriptError for a wrong or overlong line.
std::optional<Step> StepReader::next(Script& sc) {
    for (;;) {
        std::optional<std::string> raw_line = lines_->next();
        // Counted before any test and for skipped lines too, so the number in an error is the
        // line's place in the file.
        ++number_;
        if (!raw_line) {
            // No line can mean the end or an overlong line; the second leaves the loop for the
            // throw below.
            if (!lines_->too_long()) return std::nullopt;
            break;
        }
        if (raw_line->size() > kMaxScriptLine) break;
        if (std::optional<Step> s = parse_line(*raw_line, sc)) return s;
    }
    throw ScriptError(file_, number_, "the line is longer than " + std::to_string(kMaxScriptLine) + " characters");
}

std::optional<Step> StepReader::parse_line(std::string_view raw, Script& sc) {
    // Lets scripts with CR LF line ends work; the CR would otherwise become part of the last word.
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    std::string_view body = skip_blanks(raw);
    if (body.empty() || body.front() == '#') return std::nullopt;

    Line l{file_, number_, raw, {}, body, {}};
    l.word = std::string(next_word(l.rest));
    const Keyword* kw = nullptr;
    for (const Keyword& k : kKeywords)
        if (l.word == k.name) kw = &k;
    // The match is exact, so "Wait" with a capital is unknown.
    if (!kw) throw l.error("unknown statement '" + l.word + "'");
    l.textarg = unquote(l.rest);

    Step s;
    s.op = kw->op;
    s.line = number_;
    s.source = rtrim(raw);
    // The platform takes clock, ports and arguments from the Script before the program runs, so a
    // later change would come too late. Any statement that is not set-up closes this phase, a dump
    // or an expect too.
    if (is_setup(s.op) && events_started_) throw l.error("'" + l.word + "' must come before the first event");
    if (!is_setup(s.op)) events_started_ = true;
    kw->parse(l, s, sc);
    return s;
}

// Reads the whole text at once and leaves sc.rest empty, so a wrong line anywhere throws before a
// step is played.
Script parse_script(std::string_view text, const std::string& file) {
    Script sc;
    sc.file = file;
    auto reader = StepReader::from_text(std::string(text), file);
    while (std::optional<Step> s = reader->next(sc)) sc.steps.push_back(std::move(*s));
    return sc;
}

Script load_script(const std::string& path) {
    // Mended: the whole file was read before the run, so /dev/zero or a
    // pipe that never ends grew or hung. Now a line at a time as played.
    // A plain file is read through once first, keeping nothing, so that a
    // wrong line is told before anything runs. A pipe or a device cannot be
    // read twice (and may never end): its lines are checked as they are played.
    std::error_code ec;
    if (std::filesystem::is_regular_file(path, ec)) {
        // Set-up lines write into the Script they are given, so the check pass gets one that is
        // thrown away.
        Script scratch;
        auto check = StepReader::from_file(path);
        while (check->next(scratch)) {
        }
    }
    Script sc;
    sc.file = path;
    auto reader = StepReader::from_file(path);
    // The set-up and the first statement after it; the rest when the run
    // reaches it.
    while (std::optional<Step> s = reader->next(sc)) {
        bool setup = is_setup(s->op);
        sc.steps.push_back(std::move(*s));
        if (!setup) break;
    }
    // The reader keeps its place, its line number and the fact that set-up is over, so a set-up
    // word further down is still refused.
    sc.rest = std::move(reader);
    return sc;
}

// ---------------------------------------------------------------- runner

ScriptRunner::ScriptRunner(Script script) : script_(std::move(script)) {}

// Settles the run: from now on step() answers End with this code, and finish_after_exit returns
// it.
ScriptRunner::Result ScriptRunner::end(int code) {
    ended_ = true;
    code_ = code;
    return {Result::End, 0, code};
}

// For a check or statement that did not hold. The message names file and line, repeats the
// statement and puts the reason on a line below.
ScriptRunner::Result ScriptRunner::fail_at(const Step& s, const std::string& why) {
    message_ = script_.file + ":" + std::to_string(s.line) + ": " + s.source + "\n  " + why;
    return end(1);
}

void ScriptRunner::fail(const std::string& message) {
    // The first verdict stands; a later complaint must not replace its message or code.
    if (ended_) return;
    message_ = script_.file + ": " + message;
    end(1);
}

// Returns the same step until current_ is reset, which lets within come back to it. Steps are
// moved out of the list first, then read from the open script one by one. That reading can throw
// ScriptError, which step() and finish_after_exit turn into code 2.
const Step* ScriptRunner::current() {
    if (!current_) {
        if (pos_ < script_.steps.size()) current_ = std::move(script_.steps[pos_++]);
        else if (script_.rest) current_ = script_.rest->next(script_);
    }
    return current_ ? &*current_ : nullptr;
}

void ScriptRunner::write_text(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + path);
    f << text;
    if (!f) throw std::runtime_error("cannot write " + path);
}

namespace {

std::string quoted(const std::string& t) { return "\"" + t + "\""; }

std::string check_screen(const Step& s, ScriptHost& h) {
    std::string here = h.screen_row(s.row);
    // Columns count from 1, so column 5 starts at offset 4. A row that ends before the column
    // leaves an empty string, where substr could throw.
    here = here.size() >= size_t(s.col) ? here.substr(size_t(s.col - 1)) : std::string();
    bool found = here.compare(0, s.text.size(), s.text) == 0;
    // The message quotes the rest of the row from that column, without the blanks at its end.
    if (s.op == Op::Expect && !found)
        return "the screen shows " + quoted(rtrim(here.substr(0, std::max(s.text.size(), rtrim(here).size())))) +
               " at row " + std::to_string(s.row) + ", column " + std::to_string(s.col);
    if (s.op == Op::ExpectNot && found) return "the screen shows it";
    return {};
}

// Goes through the rectangle row by row and reports the first pixel that is wrong.
std::string check_pixels(const Step& s, ScriptHost& h) {
    for (int y = s.row; y < s.row + s.height; ++y)
        for (int x = s.col; x < s.col + s.width; ++x) {
            int c = h.pixel(x, y);
            std::string at = "pixel " + std::to_string(x) + ", " + std::to_string(y);
            // The host answers -1 outside the screen. That must fail both forms: expect-not-pixel
            // would otherwise hold, as -1 differs from each colour.
            if (c < 0) return at + " is off the screen";
            bool same = c == s.number;
            if (s.op == Op::ExpectPixel && !same) return at + " has colour " + std::to_string(c);
            if (s.op == Op::ExpectNotPixel && same) return at + " has that colour";
        }
    return {};
}

std::string check_table(const Step& s, ScriptHost& h, bool program_ended) {
    // Tested before the probe is touched, since the tables behind it belong to the program that
    // has returned.
    if (program_ended) return "the program has ended; its tables can no longer be read";
    Platform::Probe* p = h.probe();
    if (!p) return "no probe attached: the program does not show its tables to scripts";
    const std::string& list = s.words[0];
    if (s.op == Op::ExpectCount) {
        int n = p->count(list);
        return n == s.number ? std::string() : list + " holds " + std::to_string(n);
    }
    auto rec = p->record(list, s.number);
    if (!rec) return list + " has no record " + std::to_string(s.number);
    // Blanks at the end are ignored on both sides, so a script need not pad its text to a field's
    // width.
    if (rtrim(*rec) != rtrim(s.text)) return "the record is " + quoted(rtrim(*rec));
    return {};
}

std::string check_sent(const Step& s, ScriptHost& h) {
    auto lines = h.sent_lines();
    if (s.op == Op::ExpectSentCount) {
        // Counts lines and not occurrences: a line that holds the text twice adds 1.
        int n = 0;
        for (const auto& l : lines)
            if (caret(l).find(s.text) != std::string::npos) ++n;
        return n == s.number ? std::string() : std::to_string(n) + " lines written to the TNC contain it";
    }
    for (const auto& l : lines) {
        // One matching line settles both forms: expect-sent holds, and expect-not-sent fails with
        // that line quoted.
        if (caret(l).find(s.text) != std::string::npos)
            return s.op == Op::ExpectSent ? std::string() : "it was sent: " + quoted(caret(l));
    }
    if (s.op == Op::ExpectNotSent) return {};
    std::string why = "not in any of the " + std::to_string(lines.size()) + " lines written to the TNC";
    // At most the last five lines are shown: of 8 lines those at index 3 to 7.
    size_t from = lines.size() > 5 ? lines.size() - 5 : 0;
    if (from < lines.size()) why += "; the last:";
    for (size_t i = from; i < lines.size(); ++i) why += "\n    " + quoted(caret(lines[i]));
    return why;
}

// One matching line within the two times is enough. The times of matching lines outside them are
// gathered for the message.
std::string check_sent_between(const Step& s, ScriptHost& h) {
    std::string seen;
    for (const auto& l : h.sent_timed()) {
        if (caret(l.text).find(s.text) == std::string::npos) continue;
        // The margin of a millionth of a second keeps rounding in the clock's sums from pushing a
        // line over the edge.
        if (l.at >= s.seconds - 1e-6 && l.at <= s.seconds2 + 1e-6) return {};
        char b[32];
        std::snprintf(b, sizeof b, "%s%.2f", seen.empty() ? "" : ", ", l.at);
        seen += b;
    }
    return seen.empty() ? "no line written to the TNC contains it" : "it was written at " + seen + " seconds";
}

std::string check_file(const Step& s, ScriptHost& h) {
    if (s.op == Op::ExpectFile) return h.file_exists(s.text) ? std::string() : "no such file in the station directory";
    auto lines = h.file_lines(s.words[0]);
    if (!lines) return "no such file in the station directory";
    // Parsing made sure that the number is at least 1, so after this test the index below is in
    // range.
    if (size_t(s.number) > lines->size()) return "the file has only " + std::to_string(lines->size()) + " lines";
    const std::string& l = (*lines)[size_t(s.number - 1)];
    // An exact comparison: unlike with records, blanks at the end of the file's line count.
    if (l != s.text) return "line " + std::to_string(s.number) + " is " + quoted(l);
    return {};
}

// The lines written to the TNC as the sent and sent-timed files hold them.
std::string sent_text(ScriptHost& h, bool timed) {
    std::string all;
    if (!timed) {
        for (const auto& l : h.sent_lines()) all += caret(l) + "\n";
        return all;
    }
    for (const auto& l : h.sent_timed()) {
        char b[32];
        // Seconds with one decimal, right-aligned in six places: 12.34 gives two blanks, 12.3 and
        // the separating blank.
        std::snprintf(b, sizeof b, "%6.1f ", l.at);
        all += b + caret(l.text) + "\n";
    }
    return all;
}

}  // namespace

void ScriptRunner::write_output(const Step& s, ScriptHost& h) {
    // A relative name lands in the station directory, an absolute one is used as it is. A failed
    // write throws, and the callers of check() in step() and check_after_exit make it a failure of
    // the line.
    std::string path = h.output_path(s.text);
    switch (s.op) {
    case Op::Dump:
        write_text(path, h.screen_dump() + "\n");
        break;
    case Op::Sent:
    case Op::SentTimed:
        write_text(path, sent_text(h, s.op == Op::SentTimed));
        break;
    case Op::Png:
        h.write_png(path);
        break;
    default:  // wav
        h.write_wav(path);
    }
}

// Carries out a statement that takes no time. An empty string means that it held or was done,
// anything else is the reason for the failure.
std::string ScriptRunner::check(const Step& s, ScriptHost& h, bool program_ended) {
    switch (s.op) {
    case Op::Expect:
    case Op::ExpectNot:
        return check_screen(s, h);
    case Op::ExpectPixel:
    case Op::ExpectNotPixel:
        return check_pixels(s, h);
    case Op::ExpectRecord:
    case Op::ExpectCount:
        return check_table(s, h, program_ended);
    case Op::ExpectSent:
    case Op::ExpectNotSent:
    case Op::ExpectSentCount:
        return check_sent(s, h);
    case Op::ExpectSentBetween:
        return check_sent_between(s, h);
    case Op::ExpectFile:
    case Op::ExpectFileLine:
        return check_file(s, h);
    case Op::Dump:
    case Op::Png:
    case Op::Sent:
    case Op::SentTimed:
    case Op::Wav:
        write_output(s, h);
        return {};
    case Op::ExpectExit:
        // While the program runs this fails; after its end check_after_exit handles expect-exit
        // itself and does not come here.
        return "the program is still running";
    // The simulated devices change only while the program runs.
    case Op::TncAcks:
        if (!program_ended) h.set_tnc_acks(s.text, s.seconds, s.number);
        return {};
    case Op::TncEcho:
        if (!program_ended) h.set_tnc_echo(s.on);
        return {};
    case Op::TncTraffic:
        if (!program_ended) h.add_tnc_traffic(s.text);
        return {};
    default:
        return {};
    }
}

// Gives the program one key at a time and waits until it has taken it. No value means that nothing
// is outstanding and the script may go on. A key still pending after kKeyTimeout seconds fails the
// line that typed it.
std::optional<ScriptRunner::Result> ScriptRunner::hand_over_keys(ScriptHost& h, double now) {
    if (key_out_) {
        if (h.key_pending()) {
            if (now >= key_since_ + kKeyTimeout)
                return fail_at(key_step_, "the program did not take the key within " +
                                              std::to_string(int(kKeyTimeout)) + " seconds");
            // Idle up to the deadline: the clock may move, and the program gets further chances to
            // read the key.
            return Result{Result::Idle, key_since_ + kKeyTimeout, 0};
        }
        key_out_ = false;
    }
    if (keys_.empty()) return std::nullopt;
    h.push_key(keys_.front());
    keys_.pop_front();
    key_out_ = true;
    key_since_ = now;
    // Act returns to the program without moving the clock, so it can read the key at the moment it
    // was pressed.
    return Result{Result::Act, 0, 0};
}

// No value means that the statement is finished and the next one may follow at the same instant; a
// Result goes back to the platform and lets the program run.
std::optional<ScriptRunner::Result> ScriptRunner::play(const Step& s, ScriptHost& h, double now) {
    switch (s.op) {
    case Op::Key:
    case Op::Type:
    case Op::Line:
    case Op::Click:
    case Op::Wheel:
        // The current step is dropped as soon as play() returns, but a key that is not taken fails
        // later, so its line and text are kept here.
        key_step_.line = s.line;
        key_step_.source = s.source;
        if (s.op == Op::Click || s.op == Op::Wheel) {
            h.push_mouse(s.mouse);
            // A mouse event is followed like a key: the next step() waits until the program has
            // taken it.
            key_out_ = true;
            key_since_ = now;
            return Result{Result::Act, 0, 0};
        }
        // Nothing is overwritten: step() gets this far only after hand_over_keys found the queue
        // empty.
        keys_.assign(s.keys.begin(), s.keys.end());
        return hand_over_keys(h, now);
    case Op::Wait:
        // A wait of 0 lets the program run once and leaves the clock alone.
        if (s.seconds <= 0) return Result{Result::Act, 0, 0};
        wait_until_ = now + s.seconds;
        return Result{Result::Idle, *wait_until_, 0};
    case Op::Tnc:
        h.tnc_output(s.text + "\r\n");
        return Result{Result::Act, 0, 0};
    case Op::Aux:
        h.aux_output(s.text);
        return Result{Result::Act, 0, 0};
    case Op::Quit:
        return end(0);
    case Op::Within:
        return play_within(s, h, now);
    default:
        if (std::string why = check(s, h, false); !why.empty()) return fail_at(s, why);
        return std::nullopt;
    }
}

std::optional<ScriptRunner::Result> ScriptRunner::play_within(const Step& s, ScriptHost& h, double now) {
    // The check comes before the deadline, so a condition that becomes true exactly at the last
    // moment still holds.
    std::string why = check(s.inner[0], h, false);
    if (why.empty()) {
        within_until_.reset();
        return std::nullopt;
    }
    // Set at the first failure and kept over the retries. With 5 seconds and a first try at 100 it
    // stays 105, however often the program wakes in between.
    if (!within_until_) within_until_ = now + s.seconds;
    if (now + 1e-9 >= *within_until_) {
        within_until_.reset();
        return fail_at(s, why + " (still after " + number_display_text(s.seconds) + " seconds)");
    }
    // Tells step() to keep this step as the current one.
    retry_ = true;  // again at the next wait
    return Result{Result::Idle, *within_until_, 0};
}

ScriptRunner::Result ScriptRunner::step(ScriptHost& h) {
    if (ended_) return {Result::End, 0, code_};
    double now = h.now();
    // Keys come before anything else: a following wait or check must see a program that has taken
    // them.
    if (auto r = hand_over_keys(h, now)) return *r;
    if (wait_until_) {
        // The program can wake early, for a device's output or its own shorter wait; the script
        // then idles on to the same target time.
        if (now + 1e-9 < *wait_until_) return {Result::Idle, *wait_until_, 0};
        wait_until_.reset();
    }
    try {
        // Plays on at one instant until a statement gives a Result, so several checks in a row see
        // the same screen.
        while (const Step* s = current()) {
            std::optional<Result> r;
            try {
                r = play(*s, h, now);
            } catch (const std::exception& e) {
                // A statement that threw, an output file that cannot be written for example, is a
                // failure of that line with code 1. The outer catch is for current(), where the
                // script itself is wrong, with code 2.
                r = fail_at(*s, e.what());
            }
            // Only now may the step go: s points into current_, and both play() and the catch
            // above used it.
            if (retry_) retry_ = false;
            else current_.reset();
            if (r) return *r;
        }
    } catch (const ScriptError& e) {
        return wrong_line(e);
    }
    // Running out of lines ends the run as quit does.
    return end(0);
}

ScriptRunner::Result ScriptRunner::wrong_line(const ScriptError& e) {
    message_ = e.what();
    return end(2);
}

// Judges what is left of the script after the program returned with program_code. Lines after a
// quit are not looked at.
int ScriptRunner::finish_after_exit(ScriptHost& h, int program_code) {
    if (ended_) return code_;
    // A key handed over but never taken, or keys of a line still to type.
    if ((key_out_ && h.key_pending()) || !keys_.empty())
        return fail_at(key_step_, "the program ended before it took all the keys").code;
    bool exit_checked = false;
    try {
        // Ending during a wait is fine: the wait has begun.
        for (const Step* s = current(); s && s->op != Op::Quit; current_.reset(), s = current()) {
            if (std::optional<Result> r = check_after_exit(*s, h, program_code, exit_checked)) return r->code;
        }
    } catch (const ScriptError& e) {
        return wrong_line(e).code;
    }
    // An exit code other than 0 is a failure unless an expect-exit line was reached, which has
    // then judged it already.
    if (!exit_checked && program_code != 0) {
        fail("the program ended with code " + std::to_string(program_code));
        return code_;
    }
    return end(0).code;
}

// Like play() for a program that is gone: no value means go on, a Result is a failure. Checks
// still work on the last screen, the files and the lines sent, and output files are still written.
std::optional<ScriptRunner::Result> ScriptRunner::check_after_exit(const Step& s, ScriptHost& h, int program_code,
                                                                   bool& exit_checked) {
    if (is_event(s.op)) return fail_at(s, "the program ended before this line");
    if (s.op == Op::Within) {
        // Nothing changes any more: the check holds now or never.
        std::string why = check(s.inner[0], h, true);
        if (!why.empty()) return fail_at(s, why + " (the program has ended)");
        return std::nullopt;
    }
    if (s.op == Op::ExpectExit) {
        // Set before the comparison: the line has dealt with the code, so the closing test must
        // not complain of it again.
        exit_checked = true;
        if (program_code != s.number) return fail_at(s, "the program ended with code " + std::to_string(program_code));
        return std::nullopt;
    }
    try {
        if (std::string why = check(s, h, true); !why.empty()) return fail_at(s, why);
    } catch (const std::exception& e) {
        return fail_at(s, e.what());
    }
    return std::nullopt;
}

}  // namespace kova::script
