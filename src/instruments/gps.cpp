#include "instruments/gps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "base/app.h"
#include "base/channels.h"
#include "base/numbers.h"
#include "base/packet.h"
#include "base/records.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "instruments/coords.h"
#include "instruments/instrument_state.h"
#include "platform/calendar.h"
#include "stations/tables.h"

namespace kova {

namespace {

constexpr double kPollLimit = 3;        // seconds one poll may read for
constexpr int kPollMinimum = 40;        // characters that make a line likely complete
constexpr int kBacklog = 500;           // above this the oldest input is thrown away
constexpr int kBacklogBlock = 250;
constexpr double kSentenceGap = 0.2;    // the wait after a GGA or GLL for its VTG
constexpr double kVtgWindow = 3;        // a VTG completes a fix at most this old
constexpr double kSatnavLineWait = 1;   // the time-out of a SATNAV line
constexpr int kTakeBlock = 512;
// The lines of the SATNAV receiver, by column (from 1): "LAT" or "LON"
// lines with degrees and minutes, and the "SPEED ... HDG ..." line.
namespace satnav_col {
constexpr int kWord = 5, kWordLen = 3;            // "LAT" or "LON"
constexpr int kHundreds = 11;                      // the longitude's hundreds of degrees
constexpr int kDegrees = 12, kDegreesLen = 2;
constexpr int kMinutes = 15, kMinutesLen = 5, kWholeMinutesLen = 2;
constexpr int kSpeedWord = 3, kSpeedWordLen = 5;  // "SPEED"
constexpr int kSpeed = 8, kSpeedLen = 5;
constexpr int kHeadingWord = 16, kHeadingWordLen = 3;  // "HDG"
constexpr int kHeading = 20, kHeadingLen = 3;
}  // namespace satnav_col

// The HHMM at the front of a sentence's time field.
constexpr int kHhmmHour = 1, kHhmmMinute = 3, kHhmmFieldLen = 2;

constexpr std::string_view kGgaPlaceholder = "GGA/NUL";
constexpr std::string_view kGllPlaceholder = "GLL/NUL";
constexpr std::string_view kRmcBad = "BAD/DAT";
constexpr std::string_view kVtgBad = "VTG/ERR";
constexpr std::string_view kNoStamp = "*******";

// Sentence types and fields sit at fixed places after k.
constexpr int kTalkerAt = nmea_pos::kTalker, kTypeAt = nmea_pos::kType, kFieldsAt = nmea_pos::kFields;
constexpr int kQualityAfter = 2;  // the fix-quality character after the E/W field's cursor
constexpr int kHdopAfter = 7;     // the HDOP field after the E/W field's cursor

GpsState& gps(App& app) { return app.instruments.gps; }

// A field cut at a fixed width; a shorter field is cut at its comma and
// blank-filled, so that a record keeps its columns.
std::string fixed_field(std::string_view line, int cursor, int width) {
    std::string_view f = columns(line, cursor, width);
    size_t comma = f.find(',');
    if (comma != std::string_view::npos) f = f.substr(0, comma);
    return pad(f, size_t(width));
}

// Bytes that a record, a backup line or the screen cannot hold: a receiver
// at the wrong speed sends them, and none belongs in a sentence.
bool unprintable(std::string_view s) {
    for (char c : s) {
        unsigned char u = (unsigned char)c;
        if (u < ' ' || u > '~') return true;
    }
    return false;
}

// A receiver without a fix sends its sentences with empty position
// fields; cut at fixed widths they made a position of blanks, stored over
// the good one. A position needs the digits of its degrees and whole
// minutes and its hemisphere letters.
bool readable_position(std::string_view pos) {
    auto digits = [&](int from, int n) {
        for (int i = 0; i < n; ++i) {
            std::string_view c = columns(pos, from + i, 1);
            if (c.empty() || c[0] < '0' || c[0] > '9') return false;
        }
        return true;
    };
    std::string ns = upper(columns(pos, postext::kLatHemisphere, 1));
    std::string ew = upper(columns(pos, postext::kLonHemisphere, 1));
    return digits(postext::kLatDegrees, 4) && digits(postext::kLonDegrees, 5) && (ns == "N" || ns == "S") &&
           (ew == "E" || ew == "W");
}

std::string read_fix_position(App& app, std::string_view line, int& cursor, bool& failed) {
    std::string pos = nmea_position_text(app, line, cursor, failed);
    if (!failed && !readable_position(pos)) {
        failed = true;
        pos = kNoPositionText;
    }
    return pos;
}

// ------------------------------------------------------------ the calendar

// Day of the month of a day number.
long day_of_month(long days) {
    int y = 0, m = 0, d = 0;
    civil_from_days(days, y, m, d);
    return d;
}

std::string two_digits(long v) {
    std::string s = std::to_string(v % 100);
    return s.size() < 2 ? "0" + s : s;
}

// ------------------------------------------------------------ one sentence

struct Sentence {
    std::string_view line;
    int k = 0;
    std::string key;      // station key (10 characters)
    int latest_slot = -1;
};

std::string time_stamp(App& app, const Sentence& s, int& cursor, bool& failed) {
    size_t from = cursor > 0 ? size_t(cursor - 1) : 0;
    size_t comma = from < s.line.size() ? s.line.find(',', from) : std::string_view::npos;
    if (comma == std::string_view::npos) {
        failed = true;
        return std::string(kNoStamp);
    }
    cursor = int(comma) + 2;
    Clock& clock = app.plat.clock();
    std::string hhmm = fixed_field(s.line, cursor, 4);
    return nmea_time_stamp(clock.date_text(), clock.time_text(), app.settings.utc_offset, hhmm);
}

// The symbol from the call's last character, or the "{x}" that the
// station's own text begins with; the altitude stays only with an aircraft.
std::string choose_symbol(App& app, const Sentence& s) {
    std::string name = rtrim(first_chars(s.key, kKeyLen));
    char last = name.empty() ? ' ' : name.back();
    std::string sym = last == '7' ? "'" : last == '8' ? "~" : last == '9' ? ">" : "o";
    const StationTables& t = app.tables;
    // The station handled, not the last packet heard: the own fix took
    // the symbol of whichever station had been heard last.
    if (s.latest_slot >= 0 && s.latest_slot <= t.latest.count()) {
        LatestView rec(t.latest.record(s.latest_slot));
        if (rec.has_text_symbol()) sym = std::string(1, rec.text_symbol());
    }
    if (sym != "'") gps(app).extra.clear();
    return sym;
}

int find_or_add(App& app, std::string_view key) {
    StationTables& t = app.tables;
    int slot = find_position(t, key);
    if (slot < 0) slot = add_position(t, key, app.time.dtg_blank);
    return slot;
}

std::string record_of(App& app, const Sentence& s, std::string_view sym) {
    GpsState& g = gps(app);
    std::string rec = s.key + app.time.dtg_blank + g.stamp + app.coords.current_position_text + std::string(sym) +
                      g.course_speed + g.extra + g.comment;
    return fit(rec, kPositsWidth);
}

void make_pending(App& app, const Sentence& s) {
    find_or_add(app, s.key);
    std::string sym = choose_symbol(app, s);
    GpsState& g = gps(app);
    g.pending_record = record_of(app, s, sym);
    g.pending_key = s.key;
    double now = app.plat.clock().seconds();
    // 0 means an empty slot; a fix made at midnight itself is just after it.
    app.instruments.pending_fix_time = now > 0 ? now : 0.001;
}

void gga(App& app, const Sentence& s) {
    GpsState& g = gps(app);
    if (app.instruments.pending_fix_time != 0) flush_pending_fix(app);
    g.course_speed = kGgaPlaceholder;
    bool failed = false;
    int cursor = s.k + kFieldsAt;
    g.stamp = time_stamp(app, s, cursor, failed);
    std::string& pos = app.coords.current_position_text;
    pos = read_fix_position(app, s.line, cursor, failed);
    if (failed) {
        pos = kNoPositionText;
        return;
    }
    g.comment = columns(s.line, cursor + kQualityAfter, 1) == "1" ? "/GGA FIX" : "/Last gps fix";
    cursor += kHdopAfter;
    if (cursor <= int(s.line.size())) {
        // The altitude is the field between the next two commas. A line
        // that ends before them still has its good position: stored
        // without an altitude (it once stored nothing).
        bool short_line = false;
        next_field(app, s.line, cursor, short_line);
        int from = cursor;
        next_field(app, s.line, cursor, short_line);
        if (!short_line && cursor - 1 > from) g.extra = "'" + std::string(columns(s.line, from, cursor - 1 - from)) + " Altitude";
    } else {
        g.comment = "/PACCOMM GGA report";
    }
    make_pending(app, s);
}

void gll(App& app, const Sentence& s) {
    GpsState& g = gps(app);
    if (app.instruments.pending_fix_time != 0) flush_pending_fix(app);
    g.comment = "/Last NMEA fix";
    g.stamp = app.time.dtg_stamped;
    g.course_speed = kGllPlaceholder;
    bool failed = false;
    int cursor = s.k + kFieldsAt;
    std::string& pos = app.coords.current_position_text;
    pos = read_fix_position(app, s.line, cursor, failed);
    if (failed) return;
    if (columns(s.line, s.k + kTalkerAt, nmea_pos::kTalkerLen) == "LC") {
        g.comment = "/Last LORAN fix";
        app.tables.status_tag = kTagLoran;
    }
    make_pending(app, s);
}

void rmc(App& app, const Sentence& s) {
    GpsState& g = gps(app);
    bool failed = false;
    int cursor = s.k + kFieldsAt;
    g.stamp = time_stamp(app, s, cursor, failed);
    failed = false;
    next_field(app, s.line, cursor, failed);  // the status A or V, used alike
    std::string& pos = app.coords.current_position_text;
    pos = read_fix_position(app, s.line, cursor, failed);
    next_field(app, s.line, cursor, failed);
    std::string speed = fixed_field(s.line, cursor, 3);
    next_field(app, s.line, cursor, failed);
    std::string course = fixed_field(s.line, cursor, 3);
    g.course_speed = failed ? std::string(kRmcBad) : course + "/" + speed;
    // A sentence that cannot be read would store "no position" over a
    // good one: the own station would vanish from the map and stop
    // sending. Like a failed GGA or GLL it stores nothing.
    if (failed) return;
    // The pending GGA or GLL is stored first, not dropped by this store.
    if (app.instruments.pending_fix_time != 0) flush_pending_fix(app);
    int slot = find_or_add(app, s.key);
    std::string sym = choose_symbol(app, s);
    std::string rec = s.key + app.time.dtg_blank + g.stamp + pos + sym + g.course_speed + "/RMC Fix";
    store_position(app, slot, fit(rec, kPositsWidth));
}

}  // namespace

std::string nmea_time_stamp(std::string_view date_text, std::string_view time_text, double utc_offset,
                            std::string_view hhmm) {
    DateFields date = date_fields(date_text);
    TimeFields now = time_fields(time_text);
    std::string_view mo = date.month, dd = date.day, yy = date.year;
    std::string_view lh = now.hour, lm = now.minute;
    // hhmm is the sentence's time of day, the front of its HHMMSS field.
    std::string_view sh = columns(hhmm, kHhmmHour, kHhmmFieldLen), sm = columns(hhmm, kHhmmMinute, kHhmmFieldLen);
    // Without readable times the day is the clock's.
    if (!all_digits(mo) || !all_digits(dd) || !all_digits(yy) || !all_digits(lh) || !all_digits(lm) ||
        !all_digits(sh) || !all_digits(sm) || !std::isfinite(utc_offset))
        return "z" + std::string(pad(dd, 2)) + std::string(hhmm);
    long m = std::atol(std::string(mo).c_str()), d = std::atol(std::string(dd).c_str());
    long y = std::atol(std::string(yy).c_str());
    if (m < 1 || m > 12 || d < 1 || d > 31) return "z" + std::string(dd) + std::string(hhmm);
    // The UTC day is the one on which the sentence's time of day lies
    // nearest to UTC now (local time less the offset), across month and
    // year ends in both directions.
    long today = long(days_from_civil(int(y), int(m), int(d)));
    double local = double(today) * 1440 + std::atof(std::string(lh).c_str()) * 60 + std::atof(std::string(lm).c_str());
    double utc_now = local - utc_offset * 60;
    double of_day = std::atof(std::string(sh).c_str()) * 60 + std::atof(std::string(sm).c_str());
    long utc_day = long(std::floor(utc_now / 1440));
    long best = utc_day;
    double best_gap = 1e18;
    for (long day = utc_day - 1; day <= utc_day + 1; ++day) {
        double gap = std::fabs(double(day) * 1440 + of_day - utc_now);
        if (gap < best_gap) {
            best_gap = gap;
            best = day;
        }
    }
    return "z" + two_digits(day_of_month(best)) + std::string(hhmm);
}

std::string_view nmea_sentence_type(std::string_view sentence) {
    return columns(sentence, kTypeAt, nmea_pos::kTypeLen);
}

void dispatch_nmea(App& app, std::string_view line, int k, std::string_view key, int latest_slot) {
    if (k < 0) return;
    // Only the line feed that ended the previous sentence may stand before it.
    std::string_view body = line;
    while (!body.empty() && body.front() == '\n') body.remove_prefix(1);
    if (unprintable(body)) return;
    Sentence s{line, k, fit(key, kKeyWidth), latest_slot};
    GpsState& g = gps(app);
    std::string_view type = columns(line, k + kTypeAt, nmea_pos::kTypeLen);
    if (type == "GGA") {
        gga(app, s);
        g.fix_received = true;
        delay(app, kSentenceGap);
    } else if (type == "GLL") {
        gll(app, s);
        g.fix_received = true;
        delay(app, kSentenceGap);
    } else if (type == "RMC") {
        rmc(app, s);
        g.fix_received = true;
        g.fix_complete = true;
    } else if (type == "VTG") {
        complete_with_vtg(app, line, k + kFieldsAt, s.key);
        if (g.fix_received) g.fix_complete = true;
    }
}

void complete_with_vtg(App& app, std::string_view line, int cursor, std::string_view key) {
    std::string k = fit(key, kKeyWidth);
    if (find_position(app.tables, k) < 0) return;
    GpsState& g = gps(app);
    InstrumentState& in = app.instruments;
    if (in.pending_fix_time == 0 || !same_key(g.pending_key, k)) return;
    if (app.plat.clock().seconds() - in.pending_fix_time > kVtgWindow) return;
    bool failed = false;
    next_field(app, line, cursor, failed);
    std::string course = fixed_field(line, cursor, 3);
    for (int i = 0; i < 4; ++i) next_field(app, line, cursor, failed);
    std::string speed = fixed_field(line, cursor, 3);
    g.course_speed = failed ? std::string(kVtgBad) : course + "/" + speed;
    PositsRecord(g.pending_record).set_course_speed(g.course_speed);
    flush_pending_fix(app);
}

void flush_pending_fix(App& app) {
    InstrumentState& in = app.instruments;
    if (in.pending_fix_time == 0) return;
    GpsState& g = in.gps;
    std::string rec = std::move(g.pending_record);
    std::string key = std::move(g.pending_key);
    g.pending_record.clear();
    g.pending_key.clear();
    in.pending_fix_time = 0;
    if (rec.empty()) return;
    store_position(app, find_or_add(app, key), rec);
}

// ------------------------------------------------------------ the port

int gps_waiting(App& app) { return inst_waiting(app) + int(gps(app).buffer.size()); }

namespace {

// Moves what waits on the channel into the line buffer; after a gap in
// the input the broken line is dropped.
int pull(App& app) {
    if (!app.channels.inst) return 0;
    GpsState& g = gps(app);
    int n = inst_waiting(app);
    uint64_t breaks = app.channels.inst->status().breaks;
    if (breaks != g.breaks_seen) {
        g.breaks_seen = breaks;
        g.buffer.clear();
        g.resync = true;
    }
    if (n <= 0) return 0;
    std::string got;
    guarded(app, [&] { got = inst_channel(app).take(std::min(n, kTakeBlock)); });
    g.buffer += got;
    return int(got.size());
}

// One line up to its carriage return, waiting for the rest until the
// deadline (clock seconds); false when none came.
bool read_inst_line(App& app, double deadline, std::string& line) {
    GpsState& g = gps(app);
    Clock& clock = app.plat.clock();
    for (;;) {
        size_t cr = g.buffer.find('\r');
        if (cr != std::string::npos) {
            line = g.buffer.substr(0, cr);
            g.buffer.erase(0, cr + 1);
            bool drop = g.resync || line.size() > kMaxSentence;
            g.resync = false;
            if (!drop) return true;
            continue;
        }
        if (g.buffer.size() > kMaxSentence) {
            // No sentence is this long: the rest of it up to its end goes too.
            g.buffer.clear();
            g.resync = true;
        }
        if (pull(app) > 0) continue;
        double now = clock.seconds();
        if (now >= deadline || now < deadline - 2 * kPollLimit) {
            // A line still unfinished at the deadline is noise (a receiver
            // sends one in a fraction of a second); it would hold every
            // later poll up.
            if (!g.buffer.empty()) {
                g.buffer.clear();
                g.resync = true;
            }
            return false;
        }
        app.plat.wait_event(deadline - now);
    }
}

}  // namespace

bool poll_gps(App& app) {
    GpsState& g = gps(app);
    Clock& clock = app.plat.clock();
    bool dropped = false;
    while (inst_waiting(app) > kBacklog) {
        guarded(app, [&] { inst_channel(app).take(kBacklogBlock); });
        dropped = true;
    }
    if (dropped) {
        // What was read before the thrown-away block is not continued by
        // what comes after it.
        g.buffer.clear();
        g.resync = true;
    }
    g.fix_received = g.fix_complete = false;
    double start = clock.seconds();
    std::string own = fit(PositsView(app.tables.posits.record(0)).key_field(), kKeyWidth);
    std::string line;
    while (!g.fix_complete && std::fabs(clock.seconds() - start) <= kPollLimit && gps_waiting(app) >= kPollMinimum) {
        if (!read_inst_line(app, start + kPollLimit, line)) break;
        // The first sentence of a stream has no line feed before it; every
        // other one has the one that ended the line before.
        size_t lf = line.find_first_not_of('\n');
        std::string sentence = "\n" + (lf == std::string::npos ? std::string() : line.substr(lf));
        dispatch_nmea(app, sentence, 1, own, 0);
    }
    if (!g.fix_received) return false;
    app.settings.own_position_unset = false;
    app.instruments.last_gps_time = clock.seconds();
    return true;
}

bool read_satnav_line(App& app, std::string_view text) {
    while (!text.empty() && text.front() == '\n') text.remove_prefix(1);
    if (unprintable(text)) return false;
    GpsState& g = gps(app);
    // A field without the digits of its degrees and whole minutes is
    // not taken: the own position would become garbage.
    auto digits = [&](std::string_view f) { return f.size() == 2 && all_digits(f); };
    auto field = [&](int col, int len) { return columns(text, col, len); };
    using namespace satnav_col;
    if (field(kWord, kWordLen) == "LAT") {
        if (digits(field(kDegrees, kDegreesLen)) && digits(field(kMinutes, kWholeMinutesLen)))
            g.satnav_lat = "/" + pad(field(kDegrees, kDegreesLen), kDegreesLen) + pad(field(kMinutes, kMinutesLen), kMinutesLen) + "N";
    } else if (field(kWord, kWordLen) == "LON") {
        std::string hundreds = pad(field(kHundreds, 1), 1);
        if (hundreds == " ") hundreds = "0";
        if (all_digits(hundreds) && digits(field(kDegrees, kDegreesLen)) && digits(field(kMinutes, kWholeMinutesLen)))
            g.satnav_lon = "/" + hundreds + pad(field(kDegrees, kDegreesLen), kDegreesLen) + pad(field(kMinutes, kMinutesLen), kMinutesLen) + "W";
    }
    if (field(kSpeedWord, kSpeedWordLen) != "SPEED") return false;
    std::string speed = pad(field(kSpeed, kSpeedLen), kSpeedLen);
    std::string heading = field(kHeadingWord, kHeadingWordLen) == "HDG" ? pad(field(kHeading, kHeadingLen), kHeadingLen) : "000";
    double v = text_to_number(speed);
    if (v > 9.9) speed = speed.substr(0, 3);
    if (v < 10) speed = speed.substr(speed.size() - 3);
    std::string& own = app.tables.posits.own_record();
    std::string rec = std::string(PositsView(own).key_field()) + app.time.dtg_blank + app.time.dtg_stamped +
                      g.satnav_lat + g.satnav_lon;
    // Up to the longitude's hemisphere; "/" takes the symbol's column.
    constexpr size_t kThroughLongitude = size_t(posits_col::kSymbol - 1);
    rec = pad(first_chars(rec, kThroughLongitude), kThroughLongitude) + "/" + heading + "/" + speed + "/SATNAV Fix";
    own = fit(rec, kPositsWidth);
    return true;
}

bool satnav_line(App& app) {
    std::string line;
    double deadline = app.plat.clock().seconds() + kSatnavLineWait;
    return read_inst_line(app, deadline, line) && read_satnav_line(app, line);
}

// ------------------------------------------------------------ through the TNC

void own_nmea_sentence(App& app, Packet& p) { dispatch_nmea(app, p.line, 0, p.key, 0); }

void lone_vtg_sentence(App& app, Packet& p) {
    if (p.key.empty()) return;
    complete_with_vtg(app, p.line, kFieldsAt, p.key);
}

void station_nmea_sentence(App& app, Packet& p) { dispatch_nmea(app, p.line, p.colon, p.key, p.slot); }

}  // namespace kova
