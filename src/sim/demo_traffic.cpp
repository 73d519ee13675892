/*
 * Simulates the radio traffic of a small region: a fixed cast of stations whose packets are text
 * lines, timed by the clock and varied by a random generator. The constructor builds the stations
 * and puts their first events in events_, ordered by time. next_time and take_line first read what
 * the program has sent, which can add answers or silence repeats, then drop events with nothing to
 * say. take_line removes the earliest event, books its successor and has make_line word it. The
 * track, position, object and message functions supply the text, and some of them change counters
 * or add further events.
 */
#include "sim/demo_traffic.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <span>

#include "sim/sim_tnc.h"
#include "sim/todays_encoders.h"

namespace kova::sim {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kShortest = 30;   // no station sends more often than this
constexpr double kLongest = 600;   // nor more seldom


std::string three_digits(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%03d", std::clamp(v, 0, 999));
    return b;
}

// Degrees and minutes to hundredths, degrees "width" digits wide.
std::string angle_text(double deg, int width, char pos, char neg) {
    char hemi = deg < 0 ? neg : pos;
    long long h = std::llround(std::fabs(deg) * 6000.0);  // hundredths of a minute
    long long d = h / 6000, m = h % 6000;
    char b[24];
    std::snprintf(b, sizeof b, "%0*lld%02lld.%02lld%c", width, d, m / 100, m % 100, hemi);
    return b;
}

// Six-character Maidenhead locator of a point (longitude east positive).
std::string locator(double lat, double lon) {
    // The clamps stop just short of 360 and 180, so the first two letters cannot pass R. For
    // latitude 38.9 and longitude -77, x is 103 and y 128.9: F and M from 103/20 and 128.9/10,
    // then 1 and 8, then m and v, giving FM18mv.
    double x = std::clamp(lon + 180.0, 0.0, 359.9999);
    double y = std::clamp(lat + 90.0, 0.0, 179.9999);
    std::string s;
    s += char('A' + int(x / 20));
    s += char('A' + int(y / 10));
    s += char('0' + int(std::fmod(x, 20.0) / 2));
    s += char('0' + int(std::fmod(y, 10.0)));
    s += char('a' + int(std::fmod(x, 2.0) * 12));
    s += char('a' + int(std::fmod(y, 1.0) * 24));
    return s;
}

// Packets fall on whole hundredths of a second, the clock's own steps: a
// time between two steps of a stepped clock might never be reached.
double on_tick(double t) { return std::ceil(t * 100 - 1e-6) / 100; }

// Only text is folded to upper case, so word has to be given in capitals or nothing with a letter
// in it matches.
bool starts_with_nocase(std::string_view text, std::string_view word) {
    if (text.size() < word.size()) return false;
    for (size_t i = 0; i < word.size(); ++i)
        if (std::toupper((unsigned char)text[i]) != word[i]) return false;
    return true;
}

// A regular polygon of n corners round c, radius r, the first due north.
std::vector<Offset> polygon(Offset c, double r, int n) {
    std::vector<Offset> pts;
    for (int k = 0; k < n; ++k) {
        // Sine gives east and cosine north, so the corners run clockwise like a compass: with n =
        // 8, corner 2 lies due east.
        double a = 2 * kPi * k / n;
        pts.push_back({c.east + r * std::sin(a), c.north + r * std::cos(a)});
    }
    return pts;
}

}  // namespace

double strict_number(const std::string& s, bool& ok) {
    // The whole text must be the number: "38.9x" is a typing error, not 38.9.
    ok = false;
    // strtod skips leading blanks by itself, so they are refused here. An empty text is refused
    // too, as strtod would return 0 without reading anything.
    if (s.empty() || std::isspace((unsigned char)s[0])) return 0;
    char* end = nullptr;
    // strtod reports a range error through errno but never clears it, so an old error would
    // otherwise spoil a good number. isfinite then turns away "inf" and "nan", which strtod
    // accepts.
    errno = 0;
    double v = std::strtod(s.c_str(), &end);
    ok = end && *end == 0 && errno == 0 && std::isfinite(v);
    return v;
}

// ---------------------------------------------------------------- options

DemoOptions parse_demo_name(std::string_view arg) {
    std::string s(arg);
    std::string head = s.substr(0, 4);
    for (char& c : head) c = char(std::tolower((unsigned char)c));
    DemoOptions o;
    if (head != "demo") throw PlatformError(kErrBadFileNumber, "no demo traffic " + s);
    if (s.size() == 4) return o;
    size_t comma = s.find(',');
    if (s[4] != '@' || comma == std::string::npos)
        throw PlatformError(kErrBadFileNumber, "sim:tnc:" + s + ": the demo's centre is written demo@LAT,LON");
    bool ok_lat = false, ok_lon = false;
    double lat = strict_number(s.substr(5, comma - 5), ok_lat);
    double lon = strict_number(s.substr(comma + 1), ok_lon);
    // The latitude limit also keeps the cosine that scales east offsets well away from zero: it is
    // about 0.17 at 80 degrees.
    if (!ok_lat || !ok_lon || std::fabs(lat) > 80 || std::fabs(lon) > 180)
        throw PlatformError(kErrBadFileNumber,
                            "sim:tnc:" + s + ": the centre needs a latitude within 80 and a longitude within 180 degrees");
    o.latitude = lat;
    o.longitude = lon;
    return o;
}

// ---------------------------------------------------------------- random

uint64_t DemoRandom::next() {
    // splitmix64
    uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

// The top 53 bits, as many as a double holds exactly, are scaled by 2 to the power -53, so the
// result is at least 0 and below 1.
double DemoRandom::uniform() { return double(next() >> 11) * (1.0 / 9007199254740992.0); }

double DemoRandom::between(double lo, double hi) { return lo + (hi - lo) * uniform(); }

// ---------------------------------------------------------------- tracks

TrackFix track_fix(const Track& track, double seconds) {
    // Works out the place from the elapsed time alone and keeps no state, so any time can be asked
    // for in any order. Offsets are in nautical miles, which makes knots times hours a distance
    // along the track. An empty track gives the default fix; one without length or speed stays at
    // its first point.
    TrackFix fix;
    const auto& p = track.points;
    if (p.empty()) return fix;
    fix.at = p[0];
    // A loop has one leg more than an open track, from the last point back to the first; the
    // modulo below closes it. The subtraction needs the check for an empty track above.
    size_t legs = track.loop ? p.size() : p.size() - 1;
    std::vector<double> len(legs);
    double total = 0;
    for (size_t i = 0; i < legs; ++i) {
        const Offset& a = p[i];
        const Offset& b = p[(i + 1) % p.size()];
        len[i] = std::hypot(b.east - a.east, b.north - a.north);
        total += len[i];
    }
    if (total <= 0 || track.knots <= 0) return fix;

    // Back and forth is a loop of twice the length, the second half reversed.
    double period = track.loop ? total : 2 * total;
    double s = std::fmod(track.start + track.knots * seconds / 3600.0, period);
    // fmod keeps the sign of its first argument, so a time or start before zero is brought back
    // into the period.
    if (s < 0) s += period;
    bool back = false;
    if (s > total) {
        // On the way back s is again measured from the first point: with a total of 10 and s = 13,
        // the mover is 7 along and returning. A loop never gets here, its period being the total
        // itself.
        s = period - s;
        back = true;
    }
    size_t i = 0;
    while (i + 1 < legs && s > len[i]) s -= len[i++];
    // A corner belongs to the leg ahead, so that the course shown is the
    // one the mover now keeps.
    if (!back && s >= len[i] && i + 1 < legs) s -= len[i++];
    const Offset& a = p[i];
    const Offset& b = p[(i + 1) % p.size()];
    // Two equal points in a row make a leg of length 0, which must not be divided by. The clamp
    // takes up rounding left over from subtracting the legs.
    double f = len[i] > 0 ? std::clamp(s / len[i], 0.0, 1.0) : 0;
    fix.at = {a.east + (b.east - a.east) * f, a.north + (b.north - a.north) * f};
    double de = b.east - a.east, dn = b.north - a.north;
    if (back) de = -de, dn = -dn;
    // East comes before north in atan2, which gives compass degrees clockwise from north: due east
    // is 90. North is then reported as 360, not 0.
    double deg = std::atan2(de, dn) * 180.0 / kPi;
    if (deg < 0) deg += 360;
    fix.course = int(std::lround(deg));
    if (fix.course == 0) fix.course = 360;
    fix.speed = int(std::lround(track.knots));
    return fix;
}

// ---------------------------------------------------------------- generator

DemoTraffic::DemoTraffic(Clock& clock, DemoOptions options)
    : clock_(clock), options_(options), rng_(options.seed), origin_(clock.monotonic()) {
    // The leading kind character is cut off, leaving day, hour and minute. Beacons and objects
    // carry this time for the whole run, while timed positions are stamped afresh.
    entered_ = stamp_now('@').substr(1);
    build_stations();
}

size_t DemoTraffic::station_index(const std::string& call) const {
    for (size_t i = 0; i < stations_.size(); ++i)
        if (stations_[i].call == call) return i;
    // An unknown call also yields 0, the first station, so calls passed in must be spelled exactly
    // as in the add functions.
    return 0;
}

std::vector<std::string> DemoTraffic::calls() const {
    std::vector<std::string> out;
    for (const Station& s : stations_) out.push_back(s.call);
    return out;
}

void DemoTraffic::every(const std::string& call, What what, double interval, size_t object) {
    size_t station = station_index(call);
    interval = std::clamp(interval, kShortest, kLongest);
    // Everybody is heard within the first minute or so, then on their own
    // intervals.
    double first = origin_ + rng_.between(2.0, std::min(interval, 50.0));
    // With an interval of 300 the first packet falls 2 to 50 seconds after the start; with 30,
    // within 2 to 30 seconds. Each call here takes one random draw.
    events_.emplace(on_tick(first), Event{.station = station, .what = what, .object = object, .interval = interval});
}

void DemoTraffic::build_stations() {
    // The order is the stations' numbering in the events.
    add_fixed_stations();
    add_outlying_stations();
    add_moving_stations();
    add_todays_station();
    schedule_stations();
}

void DemoTraffic::add_fixed_stations() {
    Station s;
    s.call = "W3FIX";
    s.dest = "BEACON";
    s.home = {-1.0, 5.5};
    s.form = Form::Untimed;
    s.symbol = '-';
    s.comment = "Home station, 146.52 simplex";
    s.beacon = "Monitoring 146.52 and the KOVA net";
    s.beacon_dest = "BEACON";
    s.kova_beacon = false;
    stations_.push_back(s);

    s = {};
    s.call = "K3EOC";
    s.home = {1.5, -1.0};
    s.symbol = '[';
    s.comment = "County EOC, 147.00 rptr";
    s.beacon = "EOC net Tuesdays 2000 on 147.00";
    s.objects.push_back({"AIDSTN-3", {4.5, 2.5}, '+', "First aid, water, shade", 0, 0});
    s.objects.push_back({"ACCIDENT", {4.0, -3.0}, '!', "2 lanes blocked NB", 4, 0});
    stations_.push_back(s);

    s = {};
    s.call = "WB3DIG";
    s.dest = "BEACON";
    s.home = {6.0, 7.5};
    s.form = Form::TextThenUntimed;
    s.symbol = '#';
    s.comment = "Hilltop digi RELAY,WIDE";
    s.kova_beacon = false;
    s.id_text = "WB3DIG/R RELAY/R WIDE/D";
    stations_.push_back(s);

    s = {};
    s.call = "W3WX";
    s.home = {-6.0, -4.0};
    s.form = Form::Weather;
    s.symbol = '_';
    s.beacon = "Home wx station, reports every 6 min";
    stations_.push_back(s);
}

// Stations off the usual paths: one heard only through the digi, one
// reporting a grid square, one with no position at all.
void DemoTraffic::add_outlying_stations() {
    Station s;
    s.call = "KC3FAR";
    s.path = ",WB3DIG*,WIDE";  // too far to be heard direct
    s.home = {-15.0, 9.0};
    s.symbol = '-';
    s.comment = "Fixed, 25 W vertical";
    s.beacon = "QRV evenings on 145.01";
    stations_.push_back(s);

    s = {};
    s.call = "N3GRID";
    s.home = {10.0, -7.0};
    s.form = Form::Grid;
    s.comment = "Portable, 6m SSB";
    stations_.push_back(s);

    s = {};
    s.call = "KD3HAM";
    s.dest = "CQ";
    s.form = Form::None;
    s.beacon = "Anyone around for a ragchew on 146.55?";
    s.beacon_dest = "CQ";
    s.kova_beacon = false;
    stations_.push_back(s);
}

void DemoTraffic::add_moving_stations() {
    Station s;
    s.call = "N3MOB-9";
    s.path = ",RELAY,WIDE";
    // The eight sides add up to about 55 nautical miles, so at 48 knots a round takes some 69
    // minutes.
    s.track = Track{polygon({0, 0}, 9.0, 8), true, 48, 0};
    s.form = Form::Compressed;
    s.symbol = '>';
    s.comment = "Commuting, 146.52";
    s.beacon = "Mobile, QRV on 146.52";
    stations_.push_back(s);

    s = {};
    s.call = "KA3BUS-7";
    s.path = ",WIDE";
    s.track = Track{{{3.0, -6.0}, {8.0, -2.5}, {14.0, -1.0}}, false, 35, 2};
    s.form = Form::MicE;
    s.symbol = '=';
    s.mic_e_message = 1;  // En Route
    s.comment = "Rail test car";
    stations_.push_back(s);

    s = {};
    s.call = "KB3SAIL";
    s.path = ",WB3DIG*";
    s.track = Track{{{-1.5, -2.0}, {-2.5, -6.0}, {-4.0, -10.0}}, false, 6, 0};
    s.symbol = 'Y';
    s.comment = "Under sail";
    s.beacon = "Daysail, back by 1700";
    stations_.push_back(s);

    s = {};
    s.call = "N3AIR-1";
    s.track = Track{polygon({2.0, 3.0}, 6.0, 16), true, 95, 5};
    s.stamp = 'z';
    s.form = Form::MicE;
    s.symbol = '\'';
    s.mic_e_message = 2;  // In Service
    s.altitude_m = 457;   // 1500 ft
    s.comment = "Traffic watch";
    stations_.push_back(s);

    s = {};
    s.call = "W3TRK-5";
    s.track = Track{{{-5.0, 1.0}, {-9.0, 3.0}, {-12.0, 5.0}}, false, 3, 1};
    s.symbol = ';';
    s.comment = "Hiking the towpath";
    stations_.push_back(s);
}

// A station of today's software: its position with messaging and an
// overlay on its digi symbol, a compressed object and an item.
void DemoTraffic::add_todays_station() {
    Station s;
    s.call = "N3APR";
    s.dest = "APDW16";
    s.home = {4.0, 9.5};
    s.form = Form::Todays;
    // This character goes between latitude and longitude, where the symbol table's "/" otherwise
    // stands.
    s.table = 'L';
    s.symbol = '#';
    s.comment = "Fill-in digi, 146.52";
    s.beacon = "Fill-in digi and gateway";
    s.beacon_dest = "APDW16";
    s.kova_beacon = false;
    s.objects.push_back({"HAMFEST", {7.0, 4.0}, ';', "Hamfest Sat 0800-1400", 0, 0, ';'});
    s.objects.push_back({"AID1", {6.5, 3.0}, '+', "First aid tent", 5, 0, ')'});
    stations_.push_back(s);
}

// Each station on its own intervals. The order is that of the first
// draws of the random numbers.
void DemoTraffic::schedule_stations() {
    // Adding, removing or moving an entry shifts the random draws of those after it and so changes
    // the whole run for a given seed.
    every("W3FIX", What::Position, 300);
    every("W3FIX", What::Beacon, 420);
    every("K3EOC", What::Position, 300);
    every("K3EOC", What::Beacon, 480);
    // The last argument is an index into the station's objects, in the order they were added;
    // make_line uses it without a range check.
    every("K3EOC", What::Object, 180, 0);
    every("K3EOC", What::Object, 180, 1);
    every("WB3DIG", What::Position, 600);
    every("WB3DIG", What::Id, 540);
    every("W3WX", What::Position, 360);
    every("W3WX", What::Beacon, 600);
    every("KC3FAR", What::Position, 420);
    every("KC3FAR", What::Beacon, 600);
    every("KC3FAR", What::Query, 480);
    every("N3GRID", What::Position, 540);
    every("KD3HAM", What::Beacon, 300);
    every("KD3HAM", What::Ping, 600);
    every("N3MOB-9", What::Position, 40);
    every("N3MOB-9", What::Beacon, 600);
    every("KA3BUS-7", What::Position, 50);
    every("KB3SAIL", What::Position, 120);
    every("KB3SAIL", What::Beacon, 600);
    every("N3AIR-1", What::Position, 30);
    every("W3TRK-5", What::Position, 180);
    every("N3APR", What::Position, 600);
    every("N3APR", What::Beacon, 600);
    every("N3APR", What::Object, 300, 0);
    every("N3APR", What::Object, 300, 1);
    every("W3FIX", What::Mail, 420);
    every("KD3HAM", What::ToOperator, 360);
}

std::vector<DemoTraffic::Answering> DemoTraffic::answering() {
    return {{"K3EOC", 8, 0}, {"N3MOB-9", 5, 1}};
}

std::optional<double> DemoTraffic::next_time() {
    // Both calls can change the queue, so asking for the time is not a pure read: a query just
    // sent by the program may put an answer ahead of the event that was first.
    hear_program();
    skip_silent();
    if (events_.empty()) return std::nullopt;
    return events_.begin()->first;
}

bool DemoTraffic::silent(const Event& e) const {
    // A message to the operator needs a TNC with a call set. operator_report relies on this when
    // it reads MYCALL through tnc_, since take_line passes over silent events first.
    if (e.what == What::ToOperator) {
        std::string call = tnc_ ? tnc_->setting("MYCALL") : std::string();
        return call.empty() || call == "NOCALL";
    }
    // A repeat also falls silent once a newer message has gone out: repeats of number 3 stop when
    // number 4 is sent, acknowledged or not.
    if (e.what == What::ToOperatorAgain) return operator_acked_ || e.number != operator_number_;
    return false;
}

void DemoTraffic::reschedule(double t, const Event& e) {
    // An interval of zero or less marks a one-time event, such as a mail acknowledgement or a
    // repeat to the operator.
    if (e.interval <= 0) return;
    // The interval varies by 15 percent either way within the limits: 40 becomes 34 to 46 seconds,
    // but 30 never goes below 30 and 600 never above 600.
    double next = std::clamp(e.interval * rng_.between(0.85, 1.15), kShortest, kLongest);
    events_.emplace(on_tick(t + next), e);
}

void DemoTraffic::skip_silent() {
    // A message to an operator not yet known, or a repeat of one already
    // acknowledged, says nothing: it never reaches the line.
    while (!events_.empty() && silent(events_.begin()->second)) {
        auto it = events_.begin();
        double t = it->first;
        // Copied before the erase, which ends the life of the entry. A recurring event returns at
        // least 30 seconds later, so the loop moves on to events that have something to say.
        Event e = it->second;
        events_.erase(it);
        reschedule(t, e);
    }
}

std::string DemoTraffic::take_line() {
    // Does not compare the event's time with the clock: the caller waits for next_time before
    // taking the line. An empty string means nothing is queued.
    hear_program();
    skip_silent();
    if (events_.empty()) return {};
    auto it = events_.begin();
    double t = it->first;
    Event e = it->second;
    events_.erase(it);
    reschedule(t, e);
    return make_line(e, t);
}

void DemoTraffic::hear_program() {
    if (!tnc_) return;
    const auto& sent = tnc_->packet_log();
    // Numbered over the run, so the log's dropping its oldest moves nothing.
    if (packets_heard_ > sent.total()) packets_heard_ = 0;
    // Packets the log has already dropped can no longer be read, so counting resumes at the oldest
    // one kept.
    if (packets_heard_ < sent.dropped()) packets_heard_ = sent.dropped();
    for (; packets_heard_ < sent.total(); ++packets_heard_) {
        const std::string& p = sent.at_number(packets_heard_);
        // Besides the two queries, an answer to the operator message is looked for. "KD3HAM
        // :ack3" has 14 characters: nine for the addressee, a colon, three letters and the number
        // at index 13. A rejection ends the repeats just as an acknowledgement does. The call must
        // match the station scheduled for ToOperator.
        if (starts_with_nocase(p, "?KOVA?")) answer_query(clock_.monotonic(), false);
        else if (p.compare(0, 4, "?WX?") == 0) answer_query(clock_.monotonic(), true);
        else if (operator_number_ > 0 && p.size() == 14 && p[13] == char('0' + operator_number_) &&
                 (starts_with_nocase(p, "KD3HAM   :ACK") || starts_with_nocase(p, "KD3HAM   :REJ")))
            operator_acked_ = true;
    }
}

void DemoTraffic::answer_query(double now, bool weather_only) {
    for (size_t i = 0; i < stations_.size(); ++i) {
        const Station& s = stations_[i];
        // A station without a position form would produce an empty report.
        if (s.form == Form::None) continue;
        if (weather_only && s.form != Form::Weather) continue;
        double d = rng_.between(1.0, 6.0);
        // These answers come on top of the regular schedule. A station's objects follow its
        // position after 0.5 seconds, then 0.4 seconds apart; a weather query brings no objects.
        events_.emplace(on_tick(now + d), Event{i, What::Position});
        for (size_t k = 0; k < s.objects.size() && !weather_only; ++k)
            events_.emplace(on_tick(now + d + 0.5 + 0.4 * double(k)), Event{i, What::Object, k});
    }
}

std::string DemoTraffic::stamp_now(char kind) const {
    // The demo takes its clock as the senders' local time and as UTC alike,
    // as the demo configuration does with its UTC offset of 0.
    std::string date = clock_.date_text();  // MM-DD-YYYY
    // On 03-15 at 52200 seconds past midnight, with kind '@', the result is "@151430". The day is
    // cut out of the date text at offset 3, with "01" standing in for a date too short to have
    // one.
    int secs = int(clock_.seconds());
    char b[16];
    std::snprintf(b, sizeof b, "%c%.2s%02d%02d", kind, date.size() >= 5 ? date.c_str() + 3 : "01",
                  (secs / 3600) % 24, (secs / 60) % 60);
    return b;
}

std::string DemoTraffic::lat_lon(Offset o, char sep) const {
    auto [lat, lon] = degrees_of(o);
    return angle_text(lat, 2, 'N', 'S') + sep + angle_text(lon, 3, 'E', 'W');
}

std::string DemoTraffic::weather_field() {
    // Readings drift a little from report to report.
    int r = int(rng_.next() % 3) - 1;
    // The direction is kept as one of 16 points, 22.5 degrees apart, and moves by at most one.
    // Adding 16 keeps the left side of the modulo from going negative, so point 0 can step back to
    // 15.
    wind_digit_ = (wind_digit_ + r + 16) % 16;
    wind_mph_ = std::clamp(wind_mph_ + int(rng_.next() % 5) - 2, 0, 30);
    temp_f_ = std::clamp(temp_f_ + int(rng_.next() % 3) - 1, 20, 95);
    int dir = int(std::floor(wind_digit_ * 22.5));
    // North is written 360; point 5 is 112.5 degrees and is cut to 112.
    std::string d = dir == 0 ? "360" : three_digits(dir);
    return "_" + d + "/" + three_digits(wind_mph_) + "/T" + three_digits(temp_f_) + "/None/WXstn(auto)";
}

std::pair<double, double> DemoTraffic::degrees_of(Offset o) const {
    double lat = options_.latitude + o.north / 60.0;
    // One nautical mile is a minute of latitude, but more than a minute of longitude away from the
    // equator: at 60 degrees, 30 miles east is a whole degree. The centre's cosine serves for all
    // offsets, and the floor of 0.05 limits the quotient near the poles.
    double coslat = std::max(0.05, std::cos(options_.latitude * kPi / 180.0));
    double lon = options_.longitude + o.east / (60.0 * coslat);
    // A centre near the date line can push a station across it: 180.2 becomes -179.8.
    if (lon > 180) lon -= 360;
    if (lon < -180) lon += 360;
    return {lat, lon};
}

std::string DemoTraffic::position_report(const Station& s, double t, std::string& dest) {
    Offset at = s.home;
    std::string motion;
    TrackFix fix;
    if (s.track) {
        // Uses the event's scheduled time, not the clock, so a line taken late still shows where
        // the mover was due at that moment.
        fix = track_fix(*s.track, t - origin_);
        at = fix.at;
        motion = three_digits(fix.course) + "/" + three_digits(fix.speed) + "/";
    }
    auto [lat, lon] = degrees_of(at);
    switch (s.form) {
    case Form::MicE: {
        MicEFrame f = encode_mic_e(lat, lon, fix.speed, fix.course, s.symbol, '/', s.mic_e_message, s.altitude_m,
                                   s.comment);
        // Mic-E carries the latitude in the destination address, so the caller's dest has to be
        // replaced along with the report.
        dest = f.destination;
        return f.report;
    }
    case Form::Compressed:
        dest = "APDW16";
        return "=" + encode_compressed(lat, lon, '/', s.symbol, fix.course, fix.speed) + s.comment;
    case Form::Todays:
        return "=" + lat_lon(at, s.table) + s.symbol + s.comment;
    case Form::Timed:
        return stamp_now(s.stamp) + "/" + lat_lon(at, '/') + s.symbol + motion + s.comment;
    case Form::Untimed:
        // No course and speed here: the untimed form has no report time, and
        // a receiver dead-reckons a course from the report time.
        return "!" + lat_lon(at, '/') + s.symbol + s.comment;
    case Form::TextThenUntimed:
        return s.comment + " !" + lat_lon(at, '/') + s.symbol;
    case Form::Weather:
        return stamp_now(s.stamp) + "/" + lat_lon(at, '/') + weather_field();
    case Form::Grid: {
        double lat = options_.latitude + at.north / 60.0;
        double lon = options_.longitude + at.east / (60.0 * std::cos(options_.latitude * kPi / 180.0));
        return "[" + locator(lat, lon) + "]" + s.comment;
    }
    case Form::None:
        break;
    }
    return {};
}

// A name of nine characters or fewer, "*" or ";" or ")" for its kind, and "_" in
// the kind's place now and then for an object killed.
std::string DemoTraffic::object_report(Object& o) {
    // Counted before the test, so with killed_every at 4 the sends 4, 8, 12 and so on report the
    // object killed. Zero means never, and is checked first because it cannot be a divisor.
    ++o.sent;
    bool killed = o.killed_every > 0 && o.sent % o.killed_every == 0;
    std::string name = o.name.substr(0, 9);
    if (o.form == ')') return ")" + name + (killed ? "_" : "!") + lat_lon(o.at, '/') + o.symbol + o.comment;
    // Objects have a name field of fixed width, padded with blanks, whereas the item above ends
    // its name with the kind character: ")AID1!" against ";HAMFEST  *".
    name.resize(9, ' ');
    if (o.form == ';') {
        auto [lat, lon] = degrees_of(o.at);
        return ";" + name + (killed ? "_" : "*") + entered_ + "z" + encode_compressed(lat, lon, '/', o.symbol) +
               o.comment;
    }
    return name + "*" + entered_ + "/" + lat_lon(o.at, killed ? '_' : '/') + o.symbol + o.comment;
}

namespace {

// The n-th of a few texts, round and round.
std::string cycled(std::span<const char* const> texts, int n) { return texts[size_t(n) % texts.size()]; }

}  // namespace

std::string DemoTraffic::mail_report(double t) {
    static const char* const texts[] = {"Can you take net control tonight?", "Bring the spare battery to the EOC",
                                        "Repeater is back on the air", "Meeting moved to 1930"};
    // Runs from 1 to 9 and back to 1, so the number stays a single digit in the text and in the
    // acknowledgement. Number 1 picks the second text, number 4 the first.
    mail_number_ = mail_number_ % 9 + 1;
    // The addressee answers a few seconds later.
    events_.emplace(on_tick(t + rng_.between(3, 8)),
                    Event{.station = station_index("K3EOC"), .what = What::MailAck, .number = mail_number_});
    return "K3EOC    :" + cycled(texts, mail_number_) + "{" + char('0' + mail_number_);
}

std::string DemoTraffic::operator_report(const Event& e, double t) {
    static const char* const texts[] = {"Good morning, are you on the net today?", "Your signal is 59 here",
                                        "Going to the hamfest Saturday?", "Wx here is clearing nicely",
                                        "Thanks for the digi last night"};
    if (e.what == What::ToOperator) {
        operator_number_ = operator_number_ % 9 + 1;
        // Cleared for the new message; otherwise the answer to the last one would silence its
        // repeats. Number and call are stored as well, so the repeats have the same text and
        // addressee even if MYCALL changes meanwhile.
        operator_acked_ = false;
        operator_call_ = tnc_->setting("MYCALL");
    }
    std::string to = operator_call_.substr(0, 9);
    to.resize(9, ' ');
    // Repeated until acknowledged, as a real station does: after 30,
    // 60 and 120 seconds.
    if (e.copy < 3)
        events_.emplace(on_tick(t + 30.0 * (1 << e.copy)), Event{.station = e.station,
                                                                 .what = What::ToOperatorAgain,
                                                                 .number = operator_number_,
                                                                 .copy = e.copy + 1});
    return to + ":" + cycled(texts, operator_number_) + "{" + char('0' + operator_number_);
}

std::string DemoTraffic::make_line(const Event& e, double t) {
    // Not const, because object_report counts the sends in the station's own objects.
    Station& s = stations_[e.station];
    std::string dest = s.dest, report;
    switch (e.what) {
    case What::Position:
        report = position_report(s, t, dest);
        break;
    case What::Beacon:
        dest = s.beacon_dest;
        report = s.kova_beacon ? "@" + entered_ + "/" + s.beacon : s.beacon;
        break;
    case What::Id:
        dest = "ID";
        report = s.id_text;
        break;
    case What::Object:
        report = object_report(s.objects[e.object]);
        break;
    case What::Query:
        report = "?KOVA?";
        break;
    case What::Ping:
        report = "Ping! (test pkt via RELAY)";
        break;
    case What::Mail:
        report = mail_report(t);
        break;
    case What::MailAck:
        report = "W3FIX    :ack" + std::string(1, char('0' + e.number));
        break;
    case What::ToOperator:
    case What::ToOperatorAgain:
        report = operator_report(e, t);
        break;
    }
    // The path brings its own leading comma, so an empty one leaves no gap: N3MOB-9's position
    // starts "N3MOB-9>APDW16,RELAY,WIDE:=".
    return s.call + ">" + dest + s.path + ":" + report;
}

}  // namespace kova::sim
