#include "link/receive.h"

#include "link/decode.h"

#include <cmath>

#include "base/numbers.h"
#include "link/tnc.h"
#include "link/todays_forms.h"
#include "platform/kiss_channel.h"
#include "stations/tables.h"
#include "base/channels.h"
#include "instruments/gps.h"
#include "link/morse.h"
#include "base/upcalls.h"
#include "link/link_state.h"
#include "link/transmit.h"

namespace kova {

namespace {

// The decoders get the report, the station key and the sender's LATEST
// slot out of the packet and leave the new record and the report text in it.

// The packet's own report text is kept in the result until a decoder
// replaces it with a new station's comment text.
DecodeResult start(const Packet& p) {
    DecodeResult r;
    r.report = p.info;
    return r;
}

bool hand_back(Packet& p, bool taken, DecodeResult& r) {
    if (!taken) return false;
    p.new_record = std::move(r.new_record);
    p.info = std::move(r.report);
    return true;
}

bool take_timed(App& app, Packet& p) {
    DecodeResult r = start(p);
    bool taken = decode_timed(app, Report{p.info, p.key, p.slot}, r);
    return hand_back(p, taken, r);
}

bool take_untimed(App& app, Packet& p) {
    DecodeResult r = start(p);
    bool taken = decode_untimed(app, Report{p.info, p.key, p.slot}, p.bang, r);
    return hand_back(p, taken, r);
}

bool take_grid(App& app, Packet& p) {
    DecodeResult r = start(p);
    bool taken = decode_grid(app, Report{p.info, p.key, p.slot}, r);
    return hand_back(p, taken, r);
}

}  // namespace

namespace {

// "AP": the destinations of today's position-reporting software.
constexpr const char* kAccepted[] = {"BE", "KO", "MA", "ID", "CQ", "DF", "SK", "QS", "AP"};
constexpr int kMessageMark = 10;       // report character that marks a message or a relayed object
constexpr int kObjectNameLen = 9;
constexpr int kRelayMarkAt = 59;       // report positions 59-63 of a relayed object: "<" + relay + ">"
constexpr int kRelayRoom = 64;
constexpr size_t kRelayPadding = 80;   // blanks after the rewritten report, room for the relay mark
constexpr int kGgaComma = 7;           // a bare GGA body has its first "," here
constexpr int kGgaLatFrom = 12, kGgaLatBy = 17, kGgaLonSkip = 8, kGgaLonBy = 30;
constexpr std::string_view kGgaPrefix = "$GPGGA,";
constexpr std::string_view kLoneVtg = "$GPVTG";
constexpr int kBangDot = 5, kBangSlash = 9;  // untimed position: "." and "/" after the "!"
constexpr size_t kRelayCallShown = 3;  // the relaying call's last characters in its mark
constexpr std::string_view kKovaQuery = "?KOVA?";   // any case
constexpr std::string_view kWeatherQuery = "?WX?";
constexpr std::string_view kPingAnswer = "Ping! ";
constexpr double kReceiveStepLimit = 3;  // seconds one receive step may read for

bool has_control(std::string_view s) {
    for (char c : s)
        if ((unsigned char)c < ' ') return true;
    return false;
}

// 1-based position of the first ch at or after column from, 0 when none.
int find_from(std::string_view s, char ch, int from) {
    if (from < 1) from = 1;
    if (size_t(from - 1) >= s.size()) return 0;
    size_t at = s.find(ch, size_t(from - 1));
    return at == std::string_view::npos ? 0 : int(at) + 1;
}


// Info position of an untimed position's "!": the first "!" from column 7
// of the line, when it stands after the header with "." 5 and "/" 9
// places after it; 0 for none.
int untimed_bang(std::string_view line, int colon) {
    int bang = find_from(line, '!', kHeaderSearchFrom);
    if (bang <= colon || char_at(line, bang + kBangDot) != '.' || char_at(line, bang + kBangSlash) != '/') return 0;
    return bang - colon;
}

void status_text(App& app, Packet& p);
void dispatch_packet(App& app, Packet& p, bool inner);

// The packet a third-party packet carries: the information field after
// its "}", or "" when the line is none.
std::string_view third_party_inner(std::string_view line) {
    int colon = find_from(line, ':', kHeaderSearchFrom);
    if (colon == 0 || char_at(line, colon + 1) != kThirdPartyMark) return {};
    return line.substr(size_t(colon) + 1);
}

// The line as it came: too long, a control character, a frame the KISS
// link could not read, cut by the time-out. "" when none holds.
std::string_view line_rejection(App& app, const Packet& p) {
    if (int(p.line.size()) > kMaxLineLength) return kTagLong;
    // A line feed or other control character inside a record would split
    // the backup and log lines it is written to; such a line is turned away.
    // Mic-E reports carry bytes from 0x1C on as data.
    if (has_control(p.line) && !mic_e_control_bytes_only(p.line) &&
        !mic_e_control_bytes_only(third_party_inner(p.line)))
        return kTagControl;
    if (int(p.line.size()) > kShownLineLength) app.up.link_notice(app, LinkNotice::Line, p.line);
    // A frame the KISS link could not read: its line says why, its tag is short.
    if (std::string_view tag = dropped_frame_tag(p.line); !tag.empty()) return tag;
    // A line the time-out cut is only the front of a packet: decoding it
    // would store a truncated text or a wrong position.
    if (!p.ended) return kTagTimeout;
    return {};
}

// An NMEA sentence straight from the TNC, not in a packet: the own GPS
// through the SPM switch, or a lone VTG. True when the line was one.
bool tnc_sentence(App& app, Packet& p) {
    StationTables& t = app.tables;
    const Settings& s = app.settings;
    if (s.spm && p.line.starts_with("$") && char_at(p.line, kGgaComma) == ',') {
        p.key = station_key(s.own_call);
        own_nmea_sentence(app, p);
        t.status_tag = kTagSpm;
        return true;
    }
    if (p.line.starts_with(kLoneVtg)) {
        p.key = app.link.nmea_call;
        lone_vtg_sentence(app, p);
        t.status_tag = kTagVtg;
        return true;
    }
    return false;
}

// The sender in the LATEST list (added when new), its raw header and its
// packet count.
void note_sender(App& app, Packet& p) {
    StationTables& t = app.tables;
    p.slot = find_beacon_station(t, p.key);
    if (p.slot < 0) p.slot = add_beacon_station(t, p.key, app.time.dtg_blank);
    t.latest[p.slot].raw_header = fit(p.header(), kHeaderWidth);
    if (p.slot > 0) count_packet(t, p.slot);
    app.link.nmea_call = p.key;
}

// A station's GPS sentence sent raw, or a bare GGA body made one. True
// when the report was one.
bool station_sentence(App& app, Packet& p) {
    if (p.kind == ReportKind::BareGga) {
        p.info = std::string(kGgaPrefix) + p.info;
        p.line = std::string(p.header()) + p.info;
        p.kind = ReportKind::Nmea;
    }
    if (p.kind != ReportKind::Nmea) return false;
    station_nmea_sentence(app, p);
    app.tables.status_tag = std::string(nmea_sentence_type(p.info)) + ":";
    if (app.screen.packet_view) app.up.link_notice(app, LinkNotice::Sentence, {});
    return true;
}

// The position decoders in their order; a report none takes goes on as a
// text (or, from a station still "NEW", as its comment).
void decode_position(App& app, Packet& p) {
    app.tables.status_tag = kTagKova;
    p.new_record.clear();
    p.same_text = false;
    bool taken = p.kind == ReportKind::Todays && decode_todays_form(app, p);
    if (!taken && p.kind == ReportKind::Timed) taken = take_timed(app, p);
    if (!taken && p.bang > 0) taken = take_untimed(app, p);
    if (!taken && p.kind == ReportKind::Grid) taken = take_grid(app, p);
    if (!taken) decode_todays_form(app, p);
}

// "?KOVA?", "?WX?" and the ping's answer. True when the report was one.
bool query(App& app, const Packet& p) {
    if (upper(first_chars(p.info, kKovaQuery.size())) == kKovaQuery) {
        schedule_replies(app, 1);
        return true;
    }
    if (p.info.starts_with(kWeatherQuery)) {
        app.xmit.next_posit = app.plat.clock().seconds() + app.plat.random() * 10;
        return true;
    }
    return p.info.starts_with(kPingAnswer);
}

// Everything between reading a line and showing its tag; a return goes
// straight to the tag.
void dispatch(App& app, Packet& p) {
    StationTables& t = app.tables;
    if (std::string_view tag = line_rejection(app, p); !tag.empty()) {
        t.status_tag = std::string(tag);
        return;
    }
    if (tnc_sentence(app, p)) return;

    dispatch_packet(app, p, false);
}

// From the header split on; inner is the packet inside a third-party one.
void dispatch_packet(App& app, Packet& p, bool inner) {
    StationTables& t = app.tables;

    std::string_view tag = split_header(app, p);
    app.trap.crash.call_len = p.gt > 0 ? p.gt - 1 : 0;
    app.trap.crash.header_end = p.colon;
    if (!tag.empty()) {
        t.status_tag = tag;
        return;
    }
    // Added: a gateway passes on a packet heard elsewhere as "}" and the
    // whole packet. It is taken once, as if heard from its own source (its
    // destination filtered, its own call "My:"); the gateway gets no entry.
    // A packet nested deeper is dropped.
    if (p.type() == kThirdPartyMark) {
        if (inner) {
            t.status_tag = kTagNested;
            return;
        }
        Packet in;
        in.line = p.info.substr(1);
        in.ended = true;
        dispatch_packet(app, in, true);
        return;
    }
    // A report in one of today's forms that only they have (compressed,
    // Mic-E, objects, items) may hold ":" or "*" as its 10th character and a
    // "," as its 7th: it goes to its decoder before those rules.
    if (todays_form_first(app, p)) p.kind = ReportKind::Todays;
    // Mic-E data bytes pass the control test only in a report that decodes
    // as Mic-E: anywhere else they would reach a name, a text or a file.
    if (p.kind != ReportKind::Todays && has_control(p.info)) {
        t.status_tag = kTagControl;
        return;
    }

    note_sender(app, p);
    if (p.kind == ReportKind::Message) {
        t.status_tag = kTagMessage;
        app.up.message_received(app, p);
        return;
    }
    if (p.kind == ReportKind::RelayedObject) rewrite_relayed_object(p);
    if (station_sentence(app, p)) return;

    decode_position(app, p);
    if (!p.new_record.empty()) return;
    // Data bytes that no decoder took stay out of the texts.
    if (has_control(p.info)) {
        t.status_tag = kTagControl;
        return;
    }
    if (take_positionless_weather(app, p)) return;
    place_status_locator(app, p);
    if (query(app, p)) return;
    status_text(app, p);
}

// The station's text: stored, logged when new, shown on row 24 or the LATEST screen.
void status_text(App& app, Packet& p) {
    StationTables& t = app.tables;
    const std::string& rec = t.latest.record(p.slot);
    // The same text when the stored text and the report, as the record would
    // hold it, agree. Comparing only the record's last characters took a new
    // text that ends like the old one for the old one, and never matched a
    // report with trailing blanks or one longer than the record holds.
    p.same_text = rtrim_view(LatestView(rec).text_field()) == rtrim_view(first_chars(p.info, kLatestTextWidth));
    bool is_new = latest_is_new(rec);
    bool id = p.destination_prefix() == "ID";
    if (!id || is_new || p.same_text) {
        t.status_tag = kTagBeacon;
        // The slot is the real sender's; a relayed object that no decoder took
        // must not rename it to the object.
        t.latest.set_record(p.slot, latest_record(LatestView(rec).key_field(), app.time.dtg_blank, p.info));
        if (app.settings.bcns && !p.same_text) {
            log_beacon(app, p.slot);
            if (app.settings.cw) morse_readout(app, t.all_index);
            t.status_tag = kTagNew;
            if (!app.settings.beeps_off) app.plat.tone(1200, 3);
        }
    }
    if (id && p.same_text) return;
    if (app.screen.mode == DisplayMode::Latest) {
        app.up.latest_row_changed(app, p.slot);
    } else if (!p.same_text) {
        app.up.link_notice(app, LinkNotice::NewText, rec);
    }
}

}  // namespace

bool accepted_destination(std::string_view prefix) {
    for (const char* a : kAccepted)
        if (prefix == a) return true;
    return false;
}

bool read_header(Packet& p) {
    const std::string& line = p.line;
    p.gt = find_from(line, '>', kSourceSearchFrom);
    int len = p.gt - 1;
    if (p.gt == 0 || len < kMinSourceLength || len > kMaxSourceLength) return false;
    p.source = line.substr(0, size_t(len));
    // The whole destination: up to the path's first "," or the header's ":".
    size_t from = size_t(p.gt), end = line.find_first_of(",:", from);
    p.destination_ended = end != std::string::npos;
    p.destination = line.substr(from, p.destination_ended ? end - from : std::string::npos);
    p.colon = find_from(line, ':', kHeaderSearchFrom);
    p.path.clear();
    p.info.clear();
    if (p.colon == 0) return true;
    if (p.destination_ended && line[end] == ',' && int(end) + 1 < p.colon)
        p.path = line.substr(end + 1, size_t(p.colon) - 1 - (end + 1));
    p.info = line.substr(size_t(p.colon));
    return true;
}

std::string_view split_header(const App& app, Packet& p) {
    if (!read_header(p)) {
        p.source.clear();
        return kTagNoSource;
    }
    if (p.source == rtrim(app.settings.own_call)) return kTagMine;
    p.name = pad(p.source, kKeyLen);
    p.key = station_key(p.source);
    // A Mic-E destination carries the latitude, so any destination goes
    // with a Mic-E report.
    bool mic_e = !p.info.empty() && is_mic_e_type(p.info[0]);
    if (app.settings.bcns && !accepted_destination(p.destination_prefix()) && !mic_e) return kTagNotAccepted;
    if (p.colon == 0 || p.colon > int(p.line.size()) - kMinReportLength) return kTagNoReport;
    p.kind = report_kind(p);
    return {};
}

ReportKind report_kind(Packet& p) {
    p.bang = untimed_bang(p.line, p.colon);
    if (char_at(p.info, kMessageMark) == ':' || is_todays_message(p.info)) return ReportKind::Message;
    if (char_at(p.info, kMessageMark) == '*') return ReportKind::RelayedObject;
    return position_kind(p);
}

ReportKind position_kind(const Packet& p) {
    char type = p.type();
    if (type == '$') return ReportKind::Nmea;
    if (char_at(p.info, kGgaComma) == ',' && bare_gga_body(p.info)) return ReportKind::BareGga;
    if (type == '@' || type == '*' || type == 'z') return ReportKind::Timed;
    if (type == '[') return ReportKind::Grid;
    if (p.bang > 0) return ReportKind::Untimed;
    return ReportKind::Text;
}

void rewrite_relayed_object(Packet& p) {
    std::string field = pad(std::string(first_chars(p.info, kObjectNameLen)) + " ", kKeyWidth);
    std::string header(p.gt > 0 && p.colon >= p.gt ? std::string_view(p.line).substr(size_t(p.gt - 1), size_t(p.colon - p.gt + 1))
                                                   : std::string_view());  // ">" ... ":"
    std::string line = field + header + std::string(columns_from(p.info, kMessageMark)) + blanks(kRelayPadding);
    int colon = int(field.size() + header.size());
    if (int(line.size()) > colon + kRelayRoom) {
        std::string relay(last_chars(p.source, kRelayCallShown));
        put_columns(line, colon + kRelayMarkAt, "<" + relay + ">");
    }
    p.line = std::move(line);
    p.colon = colon;
    p.gt = int(field.size()) + 1;
    p.info = p.line.substr(size_t(colon));
    p.key = field;
    p.bang = untimed_bang(p.line, p.colon);
    p.kind = position_kind(p);
}

bool bare_gga_body(std::string_view r) {
    int lat = find_from(r, ',', kGgaLatFrom);
    if (lat == 0 || lat > kGgaLatBy) return false;
    std::string_view ns = columns(r, lat, 3);
    if (ns != ",N," && ns != ",S,") return false;
    int lon = find_from(r, ',', lat + kGgaLonSkip);
    if (lon == 0 || lon > kGgaLonBy) return false;
    std::string_view ew = columns(r, lon, 3);
    return ew == ",W," || ew == ",E,";
}

void process_monitor_line(App& app, std::string line, bool ended) {
    StationTables& t = app.tables;
    t.status_tag = kTagHeard;
    app.trap.crash.input = line;
    if (app.screen.packet_view) app.up.link_notice(app, LinkNotice::Heard, line);
    Packet p;
    p.ended = ended;
    // Every prompt in front goes: the TNC answers each command of the
    // initialization with one, and they run together into the next line.
    size_t from = 0;
    while (line.compare(from, 4, "cmd:") == 0 || line.compare(from, 4, "pms:") == 0) from += 4;
    p.line = line.substr(from);
    app.link.last_line = p.line;
    size_t shown = p.line.size();
    dispatch(app, p);
    if (line_was_broken(t.status_tag)) ++app.link.broken_lines;
    if (int(shown) > kShownLineLength) app.up.link_notice(app, LinkNotice::Tag, t.status_tag);
}

bool line_was_broken(std::string_view tag) {
    return tag == kTagLong || tag == kTagNoSource || tag == kTagNoReport || tag == kTagControl ||
           tag == kTagTimeout;
}

ReceivePass receive_packet(App& app) {
    LinkState& L = app.link;
    Clock& clock = app.plat.clock();
    double start = clock.seconds();
    double started = clock.monotonic();
    ReceivePass pass;
    // Lines already complete in the buffer are taken too: reading only while
    // the channel has more left the second line of a burst waiting for the
    // next packet.
    while (tnc_usable(app) && (tnc_waiting(app) > 0 || L.buffer.find('\r') != std::string::npos)) {
        // A port that never stops talking (noise at a wrong speed) would hold
        // the program here for ever; the main loop calls again next pass.
        if (pass.lines > 0 && std::fabs(clock.seconds() - start) > kReceiveStepLimit) break;
        // A feed that keeps the port full would hold keys and the picture
        // back as long; the window ends the step when their turn comes.
        if (pass.lines > 0 && app.plat.turn_due(started)) break;
        app.tables.status_tag = kTagHeard;
        bool ended = read_line(app);
        process_monitor_line(app, L.line, ended);
        ++pass.lines;
    }
    if (pass.lines > 0 && std::string_view(L.last_line).starts_with("*** CONN")) {
        L.status_text = std::move(L.last_line);
        L.last_line.clear();
        pass.connected = true;
    }
    return pass;
}

void schedule_replies(App& app, double factor) {
    double wait = int_floor(app.plat.random() * 120 * band_factor(app.settings)) * factor + 10;
    double when = app.plat.clock().seconds() + wait;
    app.xmit.next_beacon = when;
    app.xmit.next_posit = when;
    StationTables& t = app.tables;
    for (int i = 1; i <= t.posits.count(); ++i) t.posits[i].send_time = when;
    app.up.messages_due_at(app, when);
}

}  // namespace kova
