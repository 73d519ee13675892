#include "platform/headless/script.h"

#include "platform/text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>

#include "platform/headless/virtual_clock.h"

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

std::vector<std::string> split_words(std::string_view s) {
    std::vector<std::string> out;
    for (std::string_view w = next_word(s); !w.empty(); w = next_word(s)) out.emplace_back(w);
    return out;
}

bool to_int(std::string_view s, int& out) {
    if (s.empty()) return false;
    auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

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

struct Keyword {
    const char* name;
    Op op;
};
const Keyword kKeywords[] = {
    {"clock", Op::Clock}, {"args", Op::Args}, {"com1", Op::Com1}, {"com2", Op::Com2},
    {"mode", Op::Mode}, {"wait", Op::Wait}, {"key", Op::Key}, {"type", Op::Type},
    {"click", Op::Click}, {"wheel", Op::Wheel},
    {"line", Op::Line}, {"tnc", Op::Tnc}, {"aux", Op::Aux}, {"tnc-echo", Op::TncEcho},
    {"tnc-traffic", Op::TncTraffic}, {"expect", Op::Expect}, {"expect-not", Op::ExpectNot},
    {"expect-record", Op::ExpectRecord}, {"expect-count", Op::ExpectCount},
    {"expect-sent", Op::ExpectSent}, {"expect-not-sent", Op::ExpectNotSent},
    {"expect-file", Op::ExpectFile}, {"expect-file-line", Op::ExpectFileLine},
    {"expect-exit", Op::ExpectExit}, {"within", Op::Within},
    {"tnc-acks", Op::TncAcks}, {"expect-sent-count", Op::ExpectSentCount},
    {"expect-sent-between", Op::ExpectSentBetween}, {"expect-pixel", Op::ExpectPixel},
    {"expect-not-pixel", Op::ExpectNotPixel}, {"sent-timed", Op::SentTimed},
    {"dump", Op::Dump}, {"png", Op::Png}, {"sent", Op::Sent}, {"wav", Op::Wav},
    {"quit", Op::Quit},
};

bool is_setup(Op op) {
    return op == Op::Clock || op == Op::Args || op == Op::Com1 || op == Op::Com2 || op == Op::Mode;
}
bool is_event(Op op) {
    return op == Op::Wait || op == Op::Key || op == Op::Type || op == Op::Line || op == Op::Tnc ||
           op == Op::Click || op == Op::Wheel ||
           op == Op::Aux;
}

std::string number_display_text(double v) {
    std::ostringstream o;
    o << v;
    return o.str();
}

bool valid_list(const std::string& l) {
    return l == "POSITS" || l == "LATEST" || l == "ALL" || l == "TRACK" || l == "WHEN";
}
bool valid_count(const std::string& l) { return valid_list(l) || l == "BROKEN"; }

}  // namespace

std::string unquote(std::string_view s) {
    if (s.size() >= 2 && s.front() == '"' && s.back() == '"') return std::string(s.substr(1, s.size() - 2));
    size_t n = s.size();
    while (n > 0 && blank(s[n - 1])) --n;
    return std::string(s.substr(0, n));
}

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
            int h = i + 1 < s.size() ? hex(s[i + 1]) : -1;
            int l = i + 2 < s.size() ? hex(s[i + 2]) : -1;
            if (h < 0 || l < 0) throw std::invalid_argument("\\x needs two hex digits");
            out += char(h * 16 + l);
            i += 2;
        } else {
            throw std::invalid_argument(std::string("unknown escape \\") + e);
        }
    }
    return out;
}

std::string caret(std::string_view s) {
    std::string out;
    for (char ch : s) {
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

Script parse_script(std::string_view text, const std::string& file) {
    Script sc;
    sc.file = file;
    bool events_started = false;
    int number = 0;
    while (!text.empty()) {
        size_t nl = text.find('\n');
        std::string_view raw = text.substr(0, nl);
        text = nl == std::string_view::npos ? std::string_view{} : text.substr(nl + 1);
        ++number;
        if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
        std::string_view body = skip_blanks(raw);
        if (body.empty() || body.front() == '#') continue;

        auto error = [&](const std::string& why) { return ScriptError(file, number, why + ": " + std::string(raw)); };
        std::string_view rest = body;
        std::string word(next_word(rest));
        const Keyword* kw = nullptr;
        for (const Keyword& k : kKeywords)
            if (word == k.name) kw = &k;
        if (!kw) throw error("unknown statement '" + word + "'");

        Step s;
        s.op = kw->op;
        s.line = number;
        s.source = std::string(rtrim(std::string(raw)));
        std::string textarg = unquote(rest);

        if (is_setup(s.op) && events_started)
            throw error("'" + word + "' must come before the first event");
        if (!is_setup(s.op)) events_started = true;

        auto need_text = [&](const char* what) {
            if (textarg.empty()) throw error(std::string("'") + word + "' needs " + what);
        };
        auto need_nothing = [&]() {
            if (!skip_blanks(rest).empty()) throw error("'" + word + "' takes nothing after it");
        };

        switch (s.op) {
        case Op::Clock: {
            auto w = split_words(rest);
            if (w.size() != 2 && w.size() != 3) throw error("clock needs MM-DD-YYYY HH:MM:SS [ZONE]");
            if (w.size() == 3) {
                double z = 0;
                if (!to_seconds(w[2].front() == '-' ? w[2].substr(1) : w[2], z) || z >= 14)
                    throw error("clock: ZONE is hours ahead of UTC, within 14 (e.g. -5)");
                sc.zone = w[2].front() == '-' ? -z : z;
            }
            try {
                VirtualClock probe;
                probe.set(w[0], w[1]);
            } catch (const std::invalid_argument& e) {
                throw error(std::string("clock: ") + e.what());
            }
            sc.date = w[0];
            sc.time = w[1];
            break;
        }
        case Op::Args:
            s.words = split_words(rest);
            sc.args = s.words;
            break;
        case Op::Com1:
        case Op::Com2: {
            auto w = split_words(rest);
            if (w.size() != 1) throw error("'" + word + "' needs one DEVICE");
            (s.op == Op::Com1 ? sc.com1 : sc.com2) = w[0];
            s.text = w[0];
            break;
        }
        case Op::Mode: {
            std::string m = std::string(skip_blanks(rest));
            m = rtrim(m);
            if (m == "ega") sc.refuse_modes = 0;
            else if (m == "cga") sc.refuse_modes = 1;
            else if (m == "mono") sc.refuse_modes = 2;
            else throw error("mode takes ega, cga or mono");
            break;
        }
        case Op::Wait: {
            std::string w = rtrim(std::string(skip_blanks(rest)));
            if (!to_seconds(w, s.seconds) || s.seconds < 0) throw error("wait needs a number of seconds");
            break;
        }
        case Op::Key: {
            need_text("a key name");
            std::string code = key::from_name(textarg);
            if (code.empty()) throw error("unknown key name '" + textarg + "'");
            s.keys.push_back(code);
            s.text = textarg;
            break;
        }
        case Op::Click:
        case Op::Wheel: {
            auto w = split_words(rest);
            std::string usage = s.op == Op::Click ? "click takes X Y [left|right]" : "wheel takes up|down X Y";
            size_t at = 0;
            if (s.op == Op::Wheel) {
                if (w.empty() || (w[0] != "up" && w[0] != "down")) throw error(usage);
                s.mouse.kind = w[0] == "up" ? MouseEvent::Kind::WheelUp : MouseEvent::Kind::WheelDown;
                at = 1;
            }
            if (w.size() < at + 2 || !to_int(w[at], s.mouse.x) || !to_int(w[at + 1], s.mouse.y) || s.mouse.x < 0 ||
                s.mouse.y < 0 || s.mouse.x > 639 || s.mouse.y > 349)
                throw error(usage + " (X 0 to 639, Y 0 to 349)");
            if (s.op == Op::Click) {
                if (w.size() > 3 || (w.size() == 3 && w[2] != "left" && w[2] != "right")) throw error(usage);
                s.mouse.kind = w.size() == 3 && w[2] == "right" ? MouseEvent::Kind::Right : MouseEvent::Kind::Left;
            } else if (w.size() != 3) {
                throw error(usage);
            }
            break;
        }
        case Op::Type:
            need_text("text to type");
            [[fallthrough]];
        case Op::Line:
            for (char c : textarg) s.keys.emplace_back(1, c);
            if (s.op == Op::Line) s.keys.push_back(key::from_name("Enter"));
            s.text = textarg;
            break;
        case Op::Tnc:
            s.text = textarg;
            break;
        case Op::Aux:
            need_text("text");
            try {
                s.text = unescape(textarg);
            } catch (const std::invalid_argument& e) {
                throw error(std::string("aux: ") + e.what());
            }
            break;
        case Op::TncEcho: {
            std::string v = upper(textarg);
            if (v != "ON" && v != "OFF") throw error("tnc-echo takes on or off");
            s.on = v == "ON";
            break;
        }
        case Op::TncTraffic:
        case Op::Dump:
        case Op::Png:
        case Op::Sent:
        case Op::Wav:
        case Op::ExpectFile:
            need_text("a file name");
            s.text = textarg;
            break;
        case Op::Expect:
        case Op::ExpectNot: {
            std::string_view r = rest;
            std::string_view row = next_word(r), col = next_word(r);
            if (!to_int(row, s.row) || s.row < 1 || s.row > 25) throw error("ROW must be 1 to 25");
            if (!to_int(col, s.col) || s.col < 1 || s.col > 80) throw error("COL must be 1 to 80");
            s.text = unquote(r);
            if (s.text.empty()) throw error("'" + word + "' needs the text to look for");
            break;
        }
        case Op::ExpectPixel:
        case Op::ExpectNotPixel: {
            auto w = split_words(rest);
            std::vector<int> n(w.size());
            for (size_t i = 0; i < w.size(); ++i)
                if (!to_int(w[i], n[i]) || n[i] < 0) throw error("'" + word + "' takes X Y [W H] COLOUR, numbers from 0");
            if (w.size() != 3 && w.size() != 5) throw error("'" + word + "' takes X Y [W H] COLOUR");
            s.col = n[0];
            s.row = n[1];
            if (w.size() == 5) {
                s.width = n[2];
                s.height = n[3];
            }
            s.number = n.back();
            if (s.number > 15) throw error("COLOUR must be 0 to 15");
            if (s.width < 1 || s.height < 1) throw error("W and H must be at least 1");
            break;
        }
        case Op::ExpectRecord: {
            std::string_view r = rest;
            s.words = {upper(next_word(r))};
            if (!valid_list(s.words[0])) throw error("LIST must be POSITS, LATEST, ALL, TRACK or WHEN");
            if (!to_int(next_word(r), s.number) || s.number < 0) throw error("INDEX must be a number from 0");
            s.text = unquote(r);
            break;
        }
        case Op::ExpectCount: {
            auto w = split_words(rest);
            if (w.size() != 2) throw error("expect-count needs LIST N");
            s.words = {upper(w[0])};
            if (!valid_count(s.words[0])) throw error("LIST must be POSITS, LATEST, ALL, TRACK, WHEN or BROKEN");
            if (!to_int(w[1], s.number) || s.number < 0) throw error("N must be a number from 0");
            break;
        }
        case Op::ExpectSent:
        case Op::ExpectNotSent:
            need_text("the text to look for");
            s.text = textarg;
            break;
        case Op::ExpectSentCount: {
            std::string_view r = rest;
            if (!to_int(next_word(r), s.number) || s.number < 0) throw error("expect-sent-count needs N TEXT");
            s.text = unquote(r);
            if (s.text.empty()) throw error("expect-sent-count needs the text to look for");
            break;
        }
        case Op::ExpectSentBetween: {
            std::string_view r = rest;
            if (!to_seconds(next_word(r), s.seconds) || !to_seconds(next_word(r), s.seconds2) ||
                s.seconds2 < s.seconds)
                throw error("expect-sent-between needs T1 T2 TEXT, T1 not after T2");
            s.text = unquote(r);
            if (s.text.empty()) throw error("expect-sent-between needs the text to look for");
            break;
        }
        case Op::TncAcks: {
            auto w = split_words(rest);
            if (w.size() < 2 || w.size() > 3) throw error("tnc-acks needs CALL DELAY [DROP] or CALL off");
            s.text = upper(w[0]);
            if (upper(w[1]) == "OFF") {
                if (w.size() != 2) throw error("tnc-acks CALL off takes nothing more");
                s.seconds = -1;
            } else if (!to_seconds(w[1], s.seconds)) {
                throw error("tnc-acks needs the delay in seconds");
            }
            if (w.size() == 3 && (!to_int(w[2], s.number) || s.number < 0))
                throw error("tnc-acks DROP must be a number from 0");
            break;
        }
        case Op::SentTimed:
            need_text("a file name");
            s.text = textarg;
            break;
        case Op::ExpectFileLine: {
            std::string_view r = rest;
            s.words = {std::string(next_word(r))};
            if (s.words[0].empty()) throw error("expect-file-line needs NAME N TEXT");
            if (!to_int(next_word(r), s.number) || s.number < 1) throw error("N must be a line number from 1");
            s.text = unquote(r);
            break;
        }
        case Op::ExpectExit: {
            auto w = split_words(rest);
            if (w.size() != 1 || !to_int(w[0], s.number)) throw error("expect-exit needs the exit code");
            break;
        }
        case Op::Within: {
            std::string_view r = rest;
            std::string w(next_word(r));
            if (!to_seconds(w, s.seconds) || s.seconds <= 0) throw error("within needs a number of seconds");
            Script one;
            try {
                one = parse_script(r, file);
            } catch (const ScriptError& e) {
                throw error(std::string("within: ") + e.what());
            }
            static constexpr Op kChecks[] = {Op::Expect, Op::ExpectNot, Op::ExpectRecord, Op::ExpectCount,
                                             Op::ExpectSent, Op::ExpectNotSent, Op::ExpectFile,
                                             Op::ExpectFileLine, Op::ExpectSentCount,
                                             Op::ExpectSentBetween, Op::ExpectPixel, Op::ExpectNotPixel};
            if (one.steps.size() != 1 ||
                std::find(std::begin(kChecks), std::end(kChecks), one.steps[0].op) == std::end(kChecks))
                throw error("within takes one expect line after its seconds");
            one.steps[0].line = number;
            one.steps[0].source = s.source;
            s.inner = std::move(one.steps);
            break;
        }
        case Op::Quit:
            need_nothing();
            break;
        }
        sc.steps.push_back(std::move(s));
    }
    return sc;
}

Script load_script(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) throw ScriptError(path, 0, "cannot read the script");
    std::stringstream ss;
    ss << f.rdbuf();
    return parse_script(ss.str(), path);
}

// ---------------------------------------------------------------- runner

ScriptRunner::ScriptRunner(Script script) : script_(std::move(script)) {}

ScriptRunner::Result ScriptRunner::end(int code) {
    ended_ = true;
    code_ = code;
    return {Result::End, 0, code};
}

ScriptRunner::Result ScriptRunner::fail_at(const Step& s, const std::string& why) {
    message_ = script_.file + ":" + std::to_string(s.line) + ": " + s.source + "\n  " + why;
    return end(1);
}

void ScriptRunner::fail(const std::string& message) {
    if (ended_) return;
    message_ = script_.file + ": " + message;
    end(1);
}

void ScriptRunner::write_text(const std::string& path, const std::string& text) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw std::runtime_error("cannot write " + path);
    f << text;
    if (!f) throw std::runtime_error("cannot write " + path);
}

std::string ScriptRunner::check(const Step& s, ScriptHost& h, bool program_ended) {
    auto q = [](const std::string& t) { return "\"" + t + "\""; };
    switch (s.op) {
    case Op::Expect:
    case Op::ExpectNot: {
        std::string here = h.screen_row(s.row);
        here = here.size() >= size_t(s.col) ? here.substr(size_t(s.col - 1)) : std::string();
        bool found = here.compare(0, s.text.size(), s.text) == 0;
        if (s.op == Op::Expect && !found)
            return "the screen shows " + q(rtrim(here.substr(0, std::max(s.text.size(), rtrim(here).size())))) +
                   " at row " + std::to_string(s.row) + ", column " + std::to_string(s.col);
        if (s.op == Op::ExpectNot && found) return "the screen shows it";
        return {};
    }
    case Op::ExpectPixel:
    case Op::ExpectNotPixel: {
        for (int y = s.row; y < s.row + s.height; ++y)
            for (int x = s.col; x < s.col + s.width; ++x) {
                int c = h.pixel(x, y);
                if (c < 0) return "pixel " + std::to_string(x) + ", " + std::to_string(y) + " is off the screen";
                bool same = c == s.number;
                if (s.op == Op::ExpectPixel && !same)
                    return "pixel " + std::to_string(x) + ", " + std::to_string(y) + " has colour " + std::to_string(c);
                if (s.op == Op::ExpectNotPixel && same)
                    return "pixel " + std::to_string(x) + ", " + std::to_string(y) + " has that colour";
            }
        return {};
    }
    case Op::ExpectRecord:
    case Op::ExpectCount: {
        if (program_ended) return "the program has ended; its tables can no longer be read";
        Platform::Probe* p = h.probe();
        if (!p) return "no probe attached: the program does not show its tables to scripts";
        const std::string& list = s.words[0];
        if (s.op == Op::ExpectCount) {
            int n = p->count(list);
            if (n != s.number) return list + " holds " + std::to_string(n);
            return {};
        }
        auto rec = p->record(list, s.number);
        if (!rec) return list + " has no record " + std::to_string(s.number);
        if (rtrim(*rec) != rtrim(s.text)) return "the record is " + q(rtrim(*rec));
        return {};
    }
    case Op::ExpectSent:
    case Op::ExpectNotSent: {
        auto lines = h.sent_lines();
        for (const auto& l : lines) {
            if (caret(l).find(s.text) != std::string::npos)
                return s.op == Op::ExpectSent ? std::string() : "it was sent: " + q(caret(l));
        }
        if (s.op == Op::ExpectNotSent) return {};
        std::string why = "not in any of the " + std::to_string(lines.size()) + " lines written to the TNC";
        size_t from = lines.size() > 5 ? lines.size() - 5 : 0;
        if (from < lines.size()) why += "; the last:";
        for (size_t i = from; i < lines.size(); ++i) why += "\n    " + q(caret(lines[i]));
        return why;
    }
    case Op::ExpectFile:
        if (!h.file_exists(s.text)) return "no such file in the station directory";
        return {};
    case Op::ExpectFileLine: {
        auto lines = h.file_lines(s.words[0]);
        if (!lines) return "no such file in the station directory";
        if (size_t(s.number) > lines->size())
            return "the file has only " + std::to_string(lines->size()) + " lines";
        const std::string& l = (*lines)[size_t(s.number - 1)];
        if (l != s.text) return "line " + std::to_string(s.number) + " is " + q(l);
        return {};
    }
    case Op::Dump:
        write_text(h.output_path(s.text), h.screen_dump() + "\n");
        return {};
    case Op::ExpectSentCount: {
        int n = 0;
        for (const auto& l : h.sent_lines())
            if (caret(l).find(s.text) != std::string::npos) ++n;
        if (n != s.number) return std::to_string(n) + " lines written to the TNC contain it";
        return {};
    }
    case Op::ExpectSentBetween: {
        std::string seen;
        for (const auto& l : h.sent_timed()) {
            if (caret(l.text).find(s.text) == std::string::npos) continue;
            if (l.at >= s.seconds - 1e-6 && l.at <= s.seconds2 + 1e-6) return {};
            char b[32];
            std::snprintf(b, sizeof b, "%s%.2f", seen.empty() ? "" : ", ", l.at);
            seen += b;
        }
        return seen.empty() ? "no line written to the TNC contains it" : "it was written at " + seen + " seconds";
    }
    case Op::SentTimed: {
        std::string all;
        for (const auto& l : h.sent_timed()) {
            char b[32];
            std::snprintf(b, sizeof b, "%6.1f ", l.at);
            all += b + caret(l.text) + "\n";
        }
        write_text(h.output_path(s.text), all);
        return {};
    }
    case Op::TncAcks:
        if (!program_ended) h.set_tnc_acks(s.text, s.seconds, s.number);
        return {};
    case Op::Sent: {
        std::string all;
        for (const auto& l : h.sent_lines()) all += caret(l) + "\n";
        write_text(h.output_path(s.text), all);
        return {};
    }
    case Op::Png:
        h.write_png(h.output_path(s.text));
        return {};
    case Op::Wav:
        h.write_wav(h.output_path(s.text));
        return {};
    case Op::ExpectExit:
        return "the program is still running";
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

ScriptRunner::Result ScriptRunner::step(ScriptHost& h) {
    if (ended_) return {Result::End, 0, code_};
    double now = h.now();
    if (key_out_) {
        if (h.key_pending()) {
            if (now >= key_since_ + kKeyTimeout)
                return fail_at(script_.steps[key_step_], "the program did not take the key within " +
                                                             std::to_string(int(kKeyTimeout)) + " seconds");
            return {Result::Idle, key_since_ + kKeyTimeout, 0};
        }
        key_out_ = false;
    }
    if (!keys_.empty()) {
        h.push_key(keys_.front());
        keys_.pop_front();
        key_out_ = true;
        key_since_ = now;
        return {Result::Act, 0, 0};
    }
    if (wait_until_) {
        if (now + 1e-9 < *wait_until_) return {Result::Idle, *wait_until_, 0};
        wait_until_.reset();
    }
    while (pos_ < script_.steps.size()) {
        size_t index = pos_++;
        const Step& s = script_.steps[index];
        try {
            switch (s.op) {
            case Op::Key:
            case Op::Type:
            case Op::Line:
                keys_.assign(s.keys.begin(), s.keys.end());
                key_step_ = index;
                h.push_key(keys_.front());
                keys_.pop_front();
                key_out_ = true;
                key_since_ = now;
                return {Result::Act, 0, 0};
            case Op::Click:
            case Op::Wheel:
                key_step_ = index;
                h.push_mouse(s.mouse);
                key_out_ = true;
                key_since_ = now;
                return {Result::Act, 0, 0};
            case Op::Wait:
                if (s.seconds <= 0) return {Result::Act, 0, 0};
                wait_until_ = now + s.seconds;
                return {Result::Idle, *wait_until_, 0};
            case Op::Tnc:
                h.tnc_output(s.text + "\r\n");
                return {Result::Act, 0, 0};
            case Op::Aux:
                h.aux_output(s.text);
                return {Result::Act, 0, 0};
            case Op::Quit:
                return end(0);
            case Op::Within: {
                std::string why = check(s.inner[0], h, false);
                if (why.empty()) {
                    within_until_.reset();
                    break;
                }
                if (!within_until_) within_until_ = now + s.seconds;
                if (now + 1e-9 >= *within_until_) {
                    within_until_.reset();
                    return fail_at(s, why + " (still after " + number_display_text(s.seconds) + " seconds)");
                }
                --pos_;  // again at the next wait
                return {Result::Idle, *within_until_, 0};
            }
            default: {
                std::string why = check(s, h, false);
                if (!why.empty()) return fail_at(s, why);
            }
            }
        } catch (const std::exception& e) {
            return fail_at(s, e.what());
        }
    }
    return end(0);
}

int ScriptRunner::finish_after_exit(ScriptHost& h, int program_code) {
    if (ended_) return code_;
    bool exit_checked = false;
    // A key handed over but never taken, or keys of a line still to type.
    if ((key_out_ && h.key_pending()) || !keys_.empty())
        return fail_at(script_.steps[key_step_], "the program ended before it took all the keys").code;
    // Ending during a wait is fine: the wait has begun.
    while (pos_ < script_.steps.size()) {
        const Step& s = script_.steps[pos_++];
        if (s.op == Op::Quit) break;
        if (is_event(s.op)) return fail_at(s, "the program ended before this line").code;
        if (s.op == Op::Within) {
            // Nothing changes any more: the check holds now or never.
            std::string why = check(s.inner[0], h, true);
            if (!why.empty()) return fail_at(s, why + " (the program has ended)").code;
            continue;
        }
        if (s.op == Op::ExpectExit) {
            exit_checked = true;
            if (program_code != s.number)
                return fail_at(s, "the program ended with code " + std::to_string(program_code)).code;
            continue;
        }
        try {
            std::string why = check(s, h, true);
            if (!why.empty()) return fail_at(s, why).code;
        } catch (const std::exception& e) {
            return fail_at(s, e.what()).code;
        }
    }
    if (!exit_checked && program_code != 0) {
        fail("the program ended with code " + std::to_string(program_code));
        return code_;
    }
    return end(0).code;
}

}  // namespace kova::script
