#include "platform/tnc_emulator.h"

#include <algorithm>
#include <cctype>

#include "platform/errors.h"
#include "platform/text.h"
#include "platform/tnc_commands.h"

namespace kova {

namespace {

// A KISS modem or a server does none of the commands itself: their values
// are kept and read back.
using tnc::Command;
using tnc::Kind;
using tnc::find_command;
using tnc::is_prefix_of;
using tnc::words_of;

constexpr const char* kPrompt = "cmd:";
constexpr const char* kNoCall = "NOCALL";
constexpr size_t kPaclenMax = kiss::kMaxInfo;

}  // namespace

TncEmulator::TncEmulator(int buffer_size) : capacity_(size_t(std::max(buffer_size, 1))) {
    settings_ = tnc::initial_settings();
}

std::string TncEmulator::setting(std::string_view name) const {
    std::string n = upper(name);
    if (n == "UNPROTO") return unproto();
    auto it = settings_.find(n);
    return it == settings_.end() ? std::string() : it->second;
}

std::string TncEmulator::unproto() const {
    std::string s = kiss::address_text(dest_);
    for (size_t i = 0; i < digis_.size(); ++i) s += (i == 0 ? " VIA " : ",") + kiss::address_text(digis_[i]);
    return s;
}

bool TncEmulator::on(std::string_view name) const {
    auto it = settings_.find(name);
    return it != settings_.end() && it->second == "ON";
}

std::string TncEmulator::crlf() const { return on("AUTOLF") && on("ALFDISP") ? "\r\n" : "\r"; }

void TncEmulator::reply(std::string_view text) {
    // The TNC's own answers: short, and the program reads them at once.
    out_.append(text);
}

void TncEmulator::queue_line(std::string line) {
    if (pending_.empty() && out_.size() + line.size() <= capacity_) out_ += line;
    else pending_.push_back(std::move(line));
}

void TncEmulator::write(std::string_view text, bool cr) {
    for (char c : text) on_char(c);
    if (cr) on_char('\r');
}

void TncEmulator::on_char(char c) {
    if (c == '\x03') {
        // Attention: whatever was typed is dropped and the prompt shows on a
        // line of its own.
        line_.clear();
        command_mode_ = true;
        reply("\r\n" + std::string(kPrompt));
        return;
    }
    bool erase = c == '\b' || c == 127;
    if (on("ECHO")) {
        if (c == '\r') reply(crlf());
        // BKondel off (talk mode sets it) marks a deleted character with "\".
        else if (erase) { if (!line_.empty()) reply(on("BKONDEL") ? "\b \b" : "\\"); }
        else if (c != '\n') reply(std::string_view(&c, 1));
    }
    if (c == '\r') {
        std::string line = std::move(line_);
        line_.clear();
        if (command_mode_) command(line);
        else send_packet(line);
    } else if (erase) {
        if (!line_.empty()) line_.pop_back();
    } else if (c != '\n') {
        line_ += c;
    }
}

void TncEmulator::command(const std::string& raw) {
    std::string line = trim(raw);
    if (line.empty()) return reply(kPrompt);
    auto [word, arg] = tnc::split_command(line);
    if (word == "K" || is_prefix_of(word, "CONVERSE", 4)) {
        command_mode_ = false;  // no prompt: what follows goes on the air
        return;
    }
    if (is_prefix_of(word, "DISCONNE", 1)) return reply(kPrompt);  // a KISS link has no connections to end
    if (is_prefix_of(word, "UNPROTO", 1)) {
        if (arg.empty()) reply("UNPROTO " + unproto() + crlf() + kPrompt);
        else set_unproto(arg);
        return;
    }
    const Command* c = find_command(word);
    if (!c) return reply("?EH" + crlf() + kPrompt);
    if (arg.empty()) return reply(std::string(c->name) + " " + settings_[c->name] + crlf() + kPrompt);
    if (!set_value(*c, arg)) return reply("?bad parameter" + crlf() + kPrompt);
    reply(kPrompt);
}

bool TncEmulator::set_value(const Command& c, const std::string& arg) {
    std::string& value = settings_[c.name];
    std::string name = c.name;
    switch (c.kind) {
    case Kind::Flag: {
        std::string flag = tnc::flag_value(arg);
        if (flag.empty()) return false;
        value = flag;
        return true;
    }
    case Kind::Number:
        if (arg.size() > 9 || !all_digits(arg)) return false;
        value = std::to_string(std::stoul(arg));
        return true;
    case Kind::Text:
        if (name == "MYCALL") {
            // The source address of every frame: it must be one.
            if (!kiss::parse_address(upper(arg))) return false;
            value = upper(arg);
            if (value != kNoCall) send_held();
        } else {
            // Kept and read back only: a KISS TNC sends no beacon of its own.
            value = name == "BTEXT" ? arg : upper(arg);
        }
        return true;
    }
    return false;
}

void TncEmulator::set_unproto(const std::string& arg) {
    std::string bad = "?bad parameter" + crlf() + kPrompt;
    // DEST [VIA|V DIGI1,DIGI2,...], digipeaters separated by commas or blanks.
    std::vector<std::string> words = words_of(upper(arg));
    std::vector<kiss::Address> digis;
    if (words.size() > 1) {
        if (words[1] != "VIA" && words[1] != "V") return reply(bad);
        for (size_t i = 2; i < words.size(); ++i) {
            auto a = kiss::parse_address(words[i]);
            if (!a) return reply(bad);
            digis.push_back(*a);
        }
    }
    if (digis.size() > kiss::kMaxDigis) return reply("?too many digipeaters" + crlf() + kPrompt);
    auto dest = kiss::parse_address(words[0]);
    if (!dest) return reply(bad);
    dest_ = *dest;
    digis_ = std::move(digis);
    reply(kPrompt);
}

bool TncEmulator::start_as_tnc(std::string_view call) {
    std::string c = upper(trim(call));
    if (kiss::parse_address(c)) settings_["MYCALL"] = c;
    return true;
}

void TncEmulator::send_held() {
    while (!held_.empty()) {
        std::string line = std::move(held_.front());
        held_.pop_front();
        send_packet(line);
    }
}

void TncEmulator::send_packet(const std::string& text) {
    if (text.empty()) return;  // an empty line sends nothing
    auto src = kiss::parse_address(settings_["MYCALL"]);
    // Never on the air without the station's own call. A real TNC keeps the
    // call of the last run; here the link's first command-mode exchange sets
    // it, and what came before (the start-up queries) waits for it.
    if (!src || settings_["MYCALL"] == kNoCall) {
        if (held_.size() == kHeldLines) held_.pop_front();
        held_.push_back(text);
        return reply(std::string(kNoCallWarning) + crlf());
    }
    source_ = *src;
    transmit(text);
}

void TncEmulator::pull() {
    while (!pending_.empty() && out_.size() + pending_.front().size() <= capacity_) {
        out_ += pending_.front();
        pending_.pop_front();
    }
    if (pending_.empty()) pull_device();
}

int TncEmulator::waiting() {
    pull();
    return int(out_.size());
}

std::string TncEmulator::take(int n) {
    pull();
    size_t k = n > 0 ? std::min(size_t(n), out_.size()) : 0;
    std::string got = out_.substr(0, k);
    out_.erase(0, k);
    return got;
}

size_t TncEmulator::paclen() const {
    size_t p = std::stoul(settings_.at("PACLEN"));
    return p == 0 || p > kPaclenMax ? kPaclenMax : p;
}

}  // namespace kova
