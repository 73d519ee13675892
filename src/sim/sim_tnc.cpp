/*
 * Gathers incoming bytes into a line, and at each carriage return hands it to the command
 * interpreter or, in converse mode, to the packet sender. Ctrl-C is the one way back from converse
 * to command mode. The settings steer the rest: ECHO and the line-feed flags shape the replies,
 * PACLEN cuts the packets, and MONITOR gates heard traffic, digipeated copies and
 * acknowledgements. Output is emitted with the time it is due, not waited for.
 */
#include "sim/sim_tnc.h"

#include "base/numbers.h"
#include "platform/tnc_commands.h"

#include <algorithm>
#include <cctype>

namespace kova::sim {

namespace {

using tnc::Kind;
using tnc::Command;
using tnc::find_command;
using tnc::is_prefix_of;

constexpr const char* kPrompt = "cmd:";

}  // namespace

SimTnc::SimTnc(Clock& clock, Config config) : SimDevice(clock), config_(std::move(config)) {
    settings_ = tnc::initial_settings();
    if (config_.traffic) add_traffic(std::move(config_.traffic));
}

std::string SimTnc::setting(std::string_view name) const {
    std::string n = upper(name);
    // The path lives in unproto_dest_ and digis_, not in settings_, so it is put together on
    // request.
    if (n == "UNPROTO") return unproto();
    auto it = settings_.find(n);
    return it == settings_.end() ? std::string() : it->second;
}

std::string SimTnc::unproto() const {
    std::string s = unproto_dest_;
    for (size_t i = 0; i < digis_.size(); ++i) s += (i == 0 ? " VIA " : ",") + digis_[i];
    return s;
}

// The name must be in upper case here; one that is not in the table counts as off.
bool SimTnc::on(std::string_view name) const {
    auto it = settings_.find(name);
    return it != settings_.end() && it->second == "ON";
}

std::string SimTnc::crlf() const {
    // Both families' switch for the line feed after a carriage return.
    return on("AUTOLF") && on("ALFDISP") ? "\r\n" : "\r";
}

void SimTnc::reply(const std::string& text) {
    emit(text, clock().monotonic() + config_.reply_delay);
}

void SimTnc::on_bytes(std::string_view bytes) {
    for (char c : bytes) {
        if (c == '\x03') {
            // Attention: whatever was typed is dropped and the prompt shows
            // on a line of its own.
            line_.clear();
            command_mode_ = true;
            reply("\r\ncmd:");
            continue;
        }
        // The echo comes before line_ changes: a backspace is answered only while there is still a
        // character to delete.
        if (on("ECHO")) {
            if (c == '\r') reply(crlf());
            // BKondel off (talk mode sets it) marks a deleted character with "\".
            else if (c == '\b' || c == 127) { if (!line_.empty()) reply(on("BKONDEL") ? "\b \b" : "\\"); }
            else if (c != '\n') reply(std::string(1, c));
        }
        if (c == '\r') {
            std::string line = std::move(line_);
            line_.clear();
            if (command_mode_) command(line);
            else send_packet(line);
        } else if (c == '\b' || c == 127) {
            if (!line_.empty()) line_.pop_back();
        } else if (c != '\n') {
            line_ += c;
        }
    }
}

void SimTnc::command(const std::string& raw) {
    // Only commands are trimmed; converse text goes out with its blanks.
    std::string line = trim(raw);
    if (line.empty()) return reply(kPrompt);
    auto [word, arg] = tnc::split_command(line);
    if (word == "K" || is_prefix_of(word, "CONVERSE", 4)) {
        command_mode_ = false;  // no prompt: what follows goes on the air
        return;
    }
    if (is_prefix_of(word, "DISCONNE", 1)) return reply(kPrompt);  // nothing is connected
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

void SimTnc::set_unproto(const std::string& arg) {
    // DEST [VIA|V DIGI1,DIGI2,...], digipeaters separated by commas or blanks.
    std::vector<std::string> words = tnc::words_of(upper(arg));
    std::vector<std::string> digis;
    if (words.size() > 1) {
        if (words[1] != "VIA" && words[1] != "V") return reply("?bad parameter" + crlf() + kPrompt);
        digis.assign(words.begin() + 2, words.end());
    }
    // Both refusals come before the members are assigned, so a bad command leaves the old path
    // whole. "VIA" with no names after it clears the digipeaters.
    if (digis.size() > 8) return reply("?too many digipeaters" + crlf() + kPrompt);
    unproto_dest_ = words[0];
    digis_ = digis;
    reply(kPrompt);
}

bool SimTnc::set_value(const Command& c, const std::string& arg) {
    std::string& value = settings_[c.name];
    switch (c.kind) {
    case Kind::Flag: {
        std::string flag = tnc::flag_value(arg);
        if (flag.empty()) return false;
        value = flag;
        return true;
    }
    case Kind::Number:
        if (!all_digits(arg)) return false;
        // Nine digits at most keep std::stoul within range, and the round trip drops leading
        // zeros: "0128" is stored as "128".
        value = std::to_string(std::stoul(arg.substr(0, 9)));
        return true;
    case Kind::Text:
        // Call signs and aliases are upper case; a beacon text keeps its case.
        value = std::string(c.name) == "BTEXT" ? arg : upper(arg);
        return true;
    }
    return false;
}

void SimTnc::send_packet(const std::string& text) {
    if (text.empty()) return;  // an empty line sends nothing
    // std::stoul throws on text without digits, so PACLEN must hold a number. Zero means 256: a
    // line of 600 characters then goes out as packets of 256, 256 and 88.
    size_t paclen = std::stoul(settings_["PACLEN"]);
    if (paclen == 0) paclen = 256;
    for (size_t at = 0; at < text.size(); at += paclen) {
        std::string part = text.substr(at, paclen);
        packets_.push(part);
        answer_message(part);
        if (config_.echo_own && !digis_.empty() && on("MONITOR")) {
            // With the path CQ VIA RELAY,WIDE the copy reads MYCALL's value, then
            // ">CQ,RELAY*,WIDE:" and the text.
            std::string heard = settings_["MYCALL"] + ">" + unproto_dest_ + "," + digis_[0] + "*";
            for (size_t i = 1; i < digis_.size(); ++i) heard += "," + digis_[i];
            emit(heard + ":" + part + crlf(), clock().monotonic() + config_.digi_delay);
        }
    }
}

void SimTnc::set_acks(const std::string& call, double delay, int drop) {
    std::string c = upper(call);
    if (delay < 0) {
        answerers_.erase(c);
        return;
    }
    // Setting a station again keeps its entry but forgets the copies heard, so the drop count
    // starts afresh.
    Answerer& a = answerers_[c];
    a.delay = delay;
    a.drop = drop;
    a.heard.clear();
}

std::string SimTnc::ack_for(const std::string& packet, const std::string& call, const std::string& mycall) {
    // The program's form: addressee (9) ":" text "{" digit; today's form:
    // ":" addressee (9) ":" text "{" id of up to 5.
    bool todays = packet.size() > 11 && packet[0] == ':' && packet[10] == ':';
    bool old = !todays && packet.size() > 10 && packet[9] == ':';
    if (!old && !todays) return {};
    std::string addressee = trim(upper(packet.substr(todays ? 1 : 0, 9)));
    std::string body = packet.substr(todays ? 11 : 10);
    std::string word = upper(body.substr(0, 3));
    // Texts starting with "ack" or "rej" get no answer, or acknowledgements would be acknowledged
    // in turn.
    if (addressee != upper(call) || word == "ACK" || word == "REJ") return {};
    std::string id;
    if (todays) {
        // The last brace counts: "Hi{12" gives the id "12", while six characters after it make the
        // message unnumbered.
        size_t brace = body.rfind('{');
        if (brace != std::string::npos && body.size() - brace - 1 >= 1 && body.size() - brace - 1 <= 5)
            id = body.substr(brace + 1);
    } else if (body.size() >= 2 && body[body.size() - 2] == '{') {
        // The old form takes exactly one character after the brace: "Hi{3" gives "3", "Hi{12"
        // nothing.
        id = body.substr(body.size() - 1);
    }
    if (id.empty()) return {};
    // The addressee field is nine columns wide, so a shorter call is padded and a longer one cut
    // to keep the colon in its place.
    std::string me = mycall.substr(0, 9);
    me.resize(9, ' ');
    return upper(call) + ">KOVA:" + (todays ? ":" : "") + me + ":ack" + id;
}

void SimTnc::answer_message(const std::string& packet) {
    for (auto& [call, a] : answerers_) {
        std::string ack = ack_for(packet, call, settings_["MYCALL"]);
        if (ack.empty()) continue;
        // Copies are counted by the whole packet text, for each answering station apart. With drop
        // 2 the third identical copy is the first one answered; the count goes up even while
        // MONITOR is off.
        int& n = a.heard[packet];
        n += 1;
        if (n <= a.drop) continue;  // this copy was lost on the way
        if (on("MONITOR")) emit(ack + crlf(), clock().monotonic() + a.delay);
    }
}

void SimTnc::pass_traffic(const std::string& line, double t) {
    // Lines passed while MONITOR is off are lost, not held for later.
    if (on("MONITOR") && !line.empty()) emit(line + crlf(), t);
}

}  // namespace kova::sim
