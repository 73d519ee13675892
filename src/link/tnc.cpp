#include "link/tnc.h"

#include <algorithm>
#include <cmath>

#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "base/upcalls.h"
#include "link/todays_forms.h"
#include "stations/tables.h"
#include "base/channels.h"
#include "link/link_state.h"

namespace kova {

namespace {

constexpr double kTalkLimit = 240;      // seconds without a key, VHF
constexpr double kPathWait = 0.1;
constexpr int kViaSearchFrom = 9;       // "VIA" looked for from this position of the answer
// The three letters of "VIA" and the blank after them.
constexpr int kViaSkip = 4;             // the path starts this far after "VIA"

bool ends_with(std::string_view s, std::string_view p) {
    // The size test comes first because the subtraction is unsigned: for "cmd" against "cmd:" 3 -
    // 4 would wrap to a huge offset and substr would throw.
    return s.size() >= p.size() && s.substr(s.size() - p.size()) == p;
}

// The path as the TNC now holds it: asked with "UN ".
std::optional<std::string> read_back_path(App& app) {
    // Whatever arrived earlier is emptied out first; otherwise read_line could return an older
    // line and its text would be taken for the path.
    flush(app);
    send_line(app, "UN ");
    read_line(app);
    return path_from_unproto_answer(app.link.line);
}

}  // namespace

bool tnc_usable(App& app) { return app.settings.tnc_present && app.channels.tnc != nullptr; }

void send_line(App& app, std::string_view text) {
    // Without a usable TNC the text is silently dropped, so callers that go on to wait for an
    // answer test tnc_usable themselves.
    if (tnc_usable(app)) tnc_send(app, text, true);
}

void attention(App& app, bool cr) {
    if (tnc_usable(app)) tnc_send_attention(app, cr);
}

std::optional<std::string> split_line(std::string& buffer) {
    // "AB\rCD" returns "AB" and leaves "CD". A buffer that starts with a CR gives an empty line,
    // which is not the same as nullopt. A linefeed after the CR stays at the front of the buffer
    // and is removed when read_line strips the next line.
    size_t cr = buffer.find('\r');
    if (cr == std::string::npos) return std::nullopt;
    std::string line = buffer.substr(0, cr);
    buffer.erase(0, cr + 1);
    return line;
}

std::string without_leading_controls(std::string_view line) {
    size_t i = 0;
    while (i < line.size() && (unsigned char)line[i] < ' ') ++i;
    // The test above compares as unsigned char: where char is signed, a byte of 128 or more would
    // be negative and would be stripped as a control character.
    return std::string(line.substr(i));
}

bool read_line(App& app, double timeout) {
    LinkState& L = app.link;
    Clock& clock = app.plat.clock();
    double start = clock.seconds();
    bool ended = false;
    for (;;) {
        // The absolute value makes a clock that restarts at midnight end the wait instead of
        // prolonging it: from 86399.5 to 0.2 counts as 86399.3 seconds waited.
        double waited = std::fabs(clock.seconds() - start);
        if (waited + 1e-6 >= timeout) {  // readings are in hundredths
            L.line = std::move(L.buffer);
            // A moved-from string has an unspecified value, so it is emptied explicitly before new
            // bytes are appended.
            L.buffer.clear();
            break;
        }
        if (auto line = split_line(L.buffer)) {
            L.line = std::move(*line);
            ended = true;
            break;
        }
        int n = tnc_usable(app) ? tnc_waiting(app) : 0;
        // Has to come before take_received: the stale partial line must be gone, and resync set,
        // before the bytes that followed the gap are added.
        note_input_gaps(app);
        if (n > 0) {
            std::string got;
            guarded(app, [&] { got = app.channels.tnc->take(n); });
            take_received(app, got);
            continue;
        }
        app.plat.present();
        // The wait is cut to the time left, but to no less than one clock step of 0.01, so that
        // the loop does not spin just before the time-out.
        app.plat.wait_event(std::max(timeout - waited, 0.01));
    }
    L.line = without_leading_controls(L.line);
    return ended;
}

void note_input_gaps(App& app) {
    if (!app.channels.tnc) return;
    LinkState& L = app.link;
    uint64_t breaks = app.channels.tnc->status().breaks;
    // The channel's count is compared with the last one seen, so several gaps between two looks (2
    // to 5, say) start one resync and not three.
    if (breaks == L.breaks_seen) return;
    L.breaks_seen = breaks;
    // Mended: the partial line stayed in the buffer and the next data was
    // appended to it, so a later packet was stored under another call.
    L.discarded += L.buffer.size();
    L.buffer.clear();
    L.resync = true;
    ++L.resyncs;
}

void take_received(App& app, std::string_view got) {
    LinkState& L = app.link;
    if (L.resync) {
        // With resync set, "xyz\rABC" counts 4 bytes as discarded and keeps "ABC". If no line end
        // has come yet, the whole piece is dropped and resync stays set for the next one.
        size_t end = got.find_first_of("\r\n");
        if (end == std::string_view::npos) {
            L.discarded += got.size();
            return;
        }
        L.discarded += end + 1;
        got.remove_prefix(end + 1);
        L.resync = false;
    }
    L.buffer += got;
}

void flush(App& app) {
    if (!tnc_usable(app)) return;
    app.link.buffer.clear();
    int n = tnc_waiting(app);
    note_input_gaps(app);
    std::string got;
    if (n > 0) guarded(app, [&] { got = app.channels.tnc->take(n); });
    // These bytes bypass take_received, so a pending resync is not ended here: the next bytes read
    // are still dropped up to a line end.
    app.link.line = got;
}

std::vector<std::string> initialization_commands(std::string_view path, bool hf, std::string_view destination) {
    // Both families' forms are sent, since a TNC ignores the one it does not know: SCR with ACRD,
    // LFadd with ALFP, AUTOLF with ALFD. The path goes in as it stands, so "A,B" with destination
    // KOVA gives "UN KOVA via A,B".
    std::vector<std::string> c = {"Echo off", "FLow off", "MCOM off", "PACLen 128", "MSTamp off", "SCR 0",
                                  "ACRD 0",   "HEA off",  "UN " + std::string(destination) + " via " + std::string(path),
                                  "DIGi on",  "LFadd off", "ALFP off", "AUTOLF off", "ALFD off", "B E 0",
                                  "MON ON"};
    if (hf) {
        c.insert(c.end(), {"MAX 1", "AX25 off", "TXD 50", "MYA echo"});
    } else {
        c.push_back("MYA RELAY");
    }
    return c;
}

void drop_wide_claim(std::string& own) {
    PositsRecord r(own);
    if (upper(r.wide()) == "WIDE") r.set_wide("....");
}

void initialize_tnc(App& app) {
    // With no TNC (port "NONE") or its port down there is nothing to
    // initialize: the commands are not written into a closed channel only
    // to be reported one by one as "-Bad#".
    if (!tnc_usable(app)) return;
    attention(app, true);
    for (const std::string& c :
         initialization_commands(app.settings.unproto_path, app.settings.hf, unproto_destination(app.settings.standard_reports))) {
        send_line(app, c);
        delay(app, kCommandWait);
    }
    send_line(app, "conv");
    delay(app, kCommandWait);
    drop_wide_claim(app.tables.posits.own_record());
}

void announce_send(App& app) { app.up.link_notice(app, LinkNotice::Sending, {}); }

std::string take_heard_packet(std::string& line) {
    size_t from = 0;
    while (line.compare(from, 4, "cmd:") == 0) from += 4;
    // For "cmd:ABC>KOVA:hi" the rest is "ABC>KOVA:hi", with ">" at 3 and a ":" after it, so it is
    // returned and the line keeps "cmd:". The caller's test for the prompt still works on what is
    // left.
    std::string rest = line.substr(from);
    size_t gt = rest.find('>');
    // A monitor line (a source of 3 to 9 characters, then a header ending in
    // ":"), or the notice of a station connecting.
    bool monitor = gt != std::string::npos && gt >= 3 && gt <= 9 && rest.find(':', gt) != std::string::npos;
    if (!monitor && !rest.starts_with("*** CONN")) return {};
    line.erase(from);
    return rest;
}

void command_mode_exchange(App& app) {
    if (!tnc_usable(app)) return;
    LinkState& L = app.link;
    // The TNC goes on reporting what it hears in command mode. Those lines
    // are kept for the receive step: the exchange only wants the answers,
    // and a packet read here would otherwise be lost.
    std::string heard;
    auto answer = [&] {
        read_line(app);
        std::string packet = take_heard_packet(L.line);
        if (!packet.empty()) heard += packet + "\r";
    };
    attention(app, false);
    delay(app, 0.04);
    announce_send(app);
    answer();
    if (L.line.empty()) {
        send_line(app, "");
        delay(app, kCommandWait);
        answer();
    }
    if (!ends_with(L.line, "cmd:")) app.up.link_notice(app, LinkNotice::TncSilent, {});
    send_line(app, "MYCALL " + rtrim(app.settings.own_call));
    answer();
    send_line(app, "D");
    delay(app, kCommandWait);
    answer();
    if (!L.pending_command.empty()) {
        send_line(app, L.pending_command);
        L.pending_command.clear();
        answer();
    }
    send_line(app, "conv");
    delay(app, kCommandWait);
    L.buffer.insert(0, heard);
}

std::optional<std::string> path_from_unproto_answer(std::string_view answer) {
    size_t via = upper(answer).find("VIA", kViaSearchFrom - 1);
    if (via == std::string::npos) return std::nullopt;
    // In "UNPROTO KOVA via WIDE" the word "via" is at index 13, so the path is taken from column
    // 13 + 1 + 4 = 18, the "W". The loop below then removes trailing control characters and blanks
    // in any mixture.
    std::string path = rtrim(without_leading_controls(columns_from(answer, int(via) + 1 + kViaSkip)));
    while (!path.empty() && (unsigned char)path.back() < ' ') path = rtrim(path.substr(0, path.size() - 1));
    if (path.empty()) return std::nullopt;
    return path;
}

bool read_path_from_tnc(App& app) {
    Settings& s = app.settings;
    if (!(s.xmt && tnc_usable(app))) return false;
    attention(app, true);
    delay(app, kPathWait);
    // A TNC that names no path (or does not answer) leaves the path as it
    // was, rather than blanking it.
    if (auto p = read_back_path(app)) s.unproto_path = *p;
    return true;
}

void set_unproto_path(App& app, std::string_view answer, bool in_command_mode) {
    Settings& s = app.settings;
    if (!answer.empty()) {
        if (tnc_usable(app)) {
            // With XMT off the TNC is still in converse mode here: the command
            // would go out on the air as a packet.
            if (!in_command_mode) {
                attention(app, true);
                delay(app, kPathWait);
            }
            send_line(app, "UNPROTO " + std::string(unproto_destination(s.standard_reports)) + " VIA " + std::string(answer));
            delay(app, kPathWait);
            auto p = read_back_path(app);
            s.unproto_path = p ? *p : std::string(answer);
            delay(app, kPathWait);
            send_line(app, "conv");
        } else {
            s.unproto_path = std::string(answer);
        }
    } else if (in_command_mode) {
        // Back to converse after the read-back, as every command exchange ends.
        send_line(app, "conv");
    }
}

double talk_inactivity_limit(const Settings& s) { return kTalkLimit * band_factor(s); }

void talk_attention(App& app) {
    attention(app, true);
    read_line(app);
}

void talk_setup(App& app, bool connected) {
    send_line(app, "Echo ON");
    delay(app, kCommandWait);
    send_line(app, "FLOW on");
    delay(app, kCommandWait);
    send_line(app, "BK off");
    if (connected) {
        delay(app, 0.2);
        send_line(app, "K");
    }
    app.link.buffer.clear();
    flush(app);
}

void talk_end(App& app) {
    attention(app, true);
    delay(app, kCommandWait);
    send_line(app, "Echo OFF");
    delay(app, kCommandWait);
    send_line(app, "FLOW off");
    delay(app, kCommandWait);
    send_line(app, "D");
    send_line(app, "CONV");
}

}  // namespace kova
