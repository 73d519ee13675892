#include "link/receive.h"

#include "link/decode.h"

#include <cmath>

#include "base/numbers.h"
#include "base/screen_areas.h"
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
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

// The decoders get the report, the station key and the sender's LATEST
// slot out of the packet and leave the new record and the report text in it.

// The packet's own report text is kept in the result until a decoder
// replaces it with a new station's comment text.
DecodeResult start(const Packet& p) {
    DecodeResult r;
    r.report = p.report;
    return r;
}

bool hand_back(Packet& p, bool taken, DecodeResult& r) {
    if (!taken) return false;
    p.new_record = std::move(r.new_record);
    p.report = std::move(r.report);
    return true;
}

bool take_timed(App& app, Packet& p) {
    DecodeResult r = start(p);
    bool taken = decode_timed(app, Report{p.report, p.key, p.slot}, r);
    return hand_back(p, taken, r);
}

bool take_untimed(App& app, Packet& p, int bang) {
    DecodeResult r = start(p);
    // Reception gives the "!" as a line position; the decoder counts in the report.
    bool taken = decode_untimed(app, Report{p.report, p.key, p.slot}, bang - p.colon, r);
    return hand_back(p, taken, r);
}

bool take_grid(App& app, Packet& p) {
    DecodeResult r = start(p);
    bool taken = decode_grid(app, Report{p.report, p.key, p.slot}, r);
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
constexpr int kGgaComma = 7;           // a bare GGA body has its first "," here
constexpr int kGgaLatFrom = 12, kGgaLatBy = 17, kGgaLonSkip = 8, kGgaLonBy = 30;
constexpr int kBangDot = 5, kBangSlash = 9;  // untimed position: "." and "/" after the "!"
constexpr int kBeaconRow = kPanelRow;
constexpr int kBeaconShown = 75;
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

void status_text(App& app, Packet& p);

// Everything between reading a line and showing its tag; a return goes
// straight to the tag.
void dispatch(App& app, Packet& p) {
    StationTables& t = app.tables;
    const Settings& s = app.settings;

    if (int(p.line.size()) > kMaxLineLength) {
        t.status_tag = kTagLong;
        return;
    }
    // A line feed or other control character inside a record would split
    // the backup and log lines it is written to; such a line is turned away.
    // Mic-E reports carry bytes from 0x1C on as data.
    if (has_control(p.line) && !mic_e_control_bytes_only(p.line)) {
        t.status_tag = kTagControl;
        return;
    }
    if (int(p.line.size()) > kShownLineLength) row25_message(app, 5, p.line);
    // A frame the KISS link could not read: its line says why, its tag is short.
    if (std::string_view tag = dropped_frame_tag(p.line); !tag.empty()) {
        t.status_tag = std::string(tag);
        return;
    }
    // A line the time-out cut is only the front of a packet: decoding it
    // would store a truncated text or a wrong position.
    if (!p.ended) {
        t.status_tag = kTagTimeout;
        return;
    }

    if (s.spm && std::string_view(p.line).starts_with("$") && columns(p.line, kGgaComma, 1) == ",") {
        p.key = station_key(s.own_call);
        own_nmea_sentence(app, p);
        t.status_tag = kTagSpm;
        return;
    }
    if (std::string_view(p.line).starts_with("$GPVTG")) {
        p.key = app.link.nmea_call;
        lone_vtg_sentence(app, p);
        t.status_tag = kTagVtg;
        return;
    }

    std::string_view tag = split_header(app, p);
    app.trap.crash.call_len = p.gt > 0 ? p.gt - 1 : 0;
    app.trap.crash.header_end = p.colon;
    if (!tag.empty()) {
        t.status_tag = tag;
        return;
    }
    // A report in one of today's forms that only they have (compressed,
    // Mic-E, objects, items) may hold ":" or "*" as its 10th character and a
    // "," as its 7th: it goes to its decoder before those rules.
    bool todays = todays_form_first(app, p);
    // Mic-E data bytes pass the control test only in a report that decodes
    // as Mic-E: anywhere else they would reach a name, a text or a file.
    if (!todays && has_control(p.report)) {
        t.status_tag = kTagControl;
        return;
    }

    p.slot = find_beacon_station(t, p.key);
    if (p.slot < 0) p.slot = add_beacon_station(t, p.key, app.time.dtg_blank);
    t.latest[p.slot].raw_header = fit(columns(p.line, 1, p.colon), kHeaderWidth);
    if (p.slot > 0) count_packet(t, p.slot);
    app.link.nmea_call = p.key;

    if (!todays && (columns(p.report, kMessageMark, 1) == ":" || is_todays_message(p.report))) {
        t.status_tag = kTagMessage;
        app.up.message_received(app, p);
        return;
    }
    if (!todays && columns(p.report, kMessageMark, 1) == "*") rewrite_relayed_object(p);

    p.type = p.report.empty() ? 0 : p.report[0];
    if (!todays && p.type != '$' && columns(p.report, kGgaComma, 1) == "," && bare_gga_body(p.report)) {
        p.report = "$GPGGA," + p.report;
        p.line = std::string(columns(p.line, 1, p.colon)) + p.report;
        p.type = '$';
    }
    if (p.type == '$') {
        station_nmea_sentence(app, p);
        t.status_tag = std::string(columns(p.report, 4, 3)) + ":";
        if (app.link.view) frame_rows(app, kPanelRow, kMessageRow, kYellow);
        return;
    }

    t.status_tag = kTagKova;
    p.new_record.clear();
    p.same_text = false;
    bool taken = todays && decode_todays_form(app, p);
    if (!taken && (p.type == '@' || p.type == '*' || p.type == 'z')) taken = take_timed(app, p);
    if (!taken) {
        int bang = find_from(p.line, '!', kHeaderSearchFrom);
        // The "!" of an untimed position stands in the report, after the header.
        if (bang > p.colon && columns(p.line, bang + kBangDot, 1) == "." &&
            columns(p.line, bang + kBangSlash, 1) == "/")
            taken = take_untimed(app, p, bang);
    }
    if (!taken && p.type == '[') taken = take_grid(app, p);
    if (!taken) taken = decode_todays_form(app, p);
    if (!p.new_record.empty()) return;
    // Data bytes that no decoder took stay out of the texts.
    if (has_control(p.report)) {
        t.status_tag = kTagControl;
        return;
    }

    if (upper(columns(p.report, 1, 6)) == "?KOVA?") {
        schedule_replies(app, 1);
        return;
    }
    if (columns(p.report, 1, 4) == "?WX?") {
        app.xmit.next_posit = app.plat.clock().seconds() + app.plat.random() * 10;
        return;
    }
    if (columns(p.report, 1, 6) == "Ping! ") return;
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
    p.same_text = rtrim(columns_from(rec, latest_col::kText)) == rtrim(columns(p.report, 1, kLatestTextWidth));
    bool is_new = latest_is_new(rec);
    bool id = p.destination == "ID";
    if (!id || is_new || p.same_text) {
        t.status_tag = kTagBeacon;
        // The slot is the real sender's; a relayed object that no decoder took
        // must not rename it to the object.
        t.latest.set_record(p.slot, fit(std::string(columns(rec, 1, kKeyWidth)) + app.time.dtg_blank + p.report, kLatestWidth));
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
        write_at(app, kBeaconRow, 1, "Bcn:" + std::string(columns(rec, 1, kBeaconShown)));
        frame_rows(app, kBeaconRow, kBeaconRow, kLightGreen);
    }
}

}  // namespace

bool accepted_destination(std::string_view prefix) {
    for (const char* a : kAccepted)
        if (prefix == a) return true;
    return false;
}

std::string_view split_header(const App& app, Packet& p) {
    const std::string& line = p.line;
    p.gt = find_from(line, '>', kSourceSearchFrom);
    int len = p.gt - 1;
    if (p.gt == 0 || len < kMinSourceLength || len > kMaxSourceLength) return kTagNoSource;
    p.source = std::string(columns(line, 1, len));
    if (p.source == rtrim(app.settings.own_call)) return kTagMine;
    p.name = pad(p.source, kKeyLen);
    p.key = station_key(p.source);
    p.destination = std::string(columns(line, p.gt + 1, 2));
    p.colon = find_from(line, ':', kHeaderSearchFrom);
    // A Mic-E destination carries the latitude, so any destination goes
    // with a Mic-E report.
    bool mic_e = p.colon > 0 && size_t(p.colon) < line.size() && is_mic_e_type(line[size_t(p.colon)]);
    if (app.settings.bcns && !accepted_destination(p.destination) && !mic_e) return kTagNotAccepted;
    if (p.colon == 0 || p.colon > int(line.size()) - kMinReportLength) return kTagNoReport;
    p.report = std::string(columns_from(line, p.colon + 1));
    p.type = p.report[0];
    return {};
}

void rewrite_relayed_object(Packet& p) {
    std::string field = std::string(columns(p.report, 1, kObjectNameLen)) + " ";
    field = pad(field, kKeyWidth);
    std::string header(columns(p.line, p.gt, p.colon - p.gt + 1));  // ">" ... ":"
    std::string line = field + header + std::string(columns_from(p.report, kMessageMark)) + std::string(80, ' ');
    int colon = int(field.size() + header.size());
    if (int(line.size()) > colon + kRelayRoom) {
        std::string relay(columns(p.source, int(p.source.size()) - 2, 3));
        put_columns(line, colon + kRelayMarkAt, "<" + relay + ">");
    }
    p.line = std::move(line);
    p.colon = colon;
    p.gt = int(field.size()) + 1;
    p.report = std::string(columns_from(p.line, colon + 1));
    p.type = p.report.empty() ? 0 : p.report[0];
    p.key = field;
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
    if (app.link.view) write_at(app, kBeaconRow, 1, pad(columns(line, 1, 80), 80));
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
    if (int(shown) > kShownLineLength) row25_message(app, 1, t.status_tag);
}

bool line_was_broken(std::string_view tag) {
    return tag == kTagLong || tag == kTagNoSource || tag == kTagNoReport || tag == kTagControl ||
           tag == kTagTimeout;
}

void receive_packet(App& app) {
    LinkState& L = app.link;
    Clock& clock = app.plat.clock();
    double start = clock.seconds();
    bool read_any = false;
    // Lines already complete in the buffer are taken too: reading only while
    // the channel has more left the second line of a burst waiting for the
    // next packet.
    while (tnc_usable(app) && (tnc_waiting(app) > 0 || L.buffer.find('\r') != std::string::npos)) {
        // A port that never stops talking (noise at a wrong speed) would hold
        // the program here for ever; the main loop calls again next pass.
        if (read_any && std::fabs(clock.seconds() - start) > kReceiveStepLimit) break;
        app.tables.status_tag = kTagHeard;
        bool ended = read_line(app);
        process_monitor_line(app, L.line, ended);
        read_any = true;
    }
    if (read_any && std::string_view(L.last_line).starts_with("*** CONN")) {
        std::string status = L.last_line;
        L.last_line.clear();
        connected_mode(app, status);
    }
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

void raw_packet_view(App& app) {
    app.link.view = true;
    app.plat.screen().clear(kBlack);
    app.screen.mode = DisplayMode::Other;
    write_at(app, kMessageRow, 1, kViewBanner);
    frame_rows(app, kMessageRow, kMessageRow, kLightRed);
}

}  // namespace kova
