#include "link/todays_forms.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdio>

#include "base/app.h"
#include "base/numbers.h"
#include "instruments/weather.h"
#include "link/decode.h"
#include "link/receive.h"
#include "platform/calendar.h"
#include "stations/tables.h"

namespace kova {

namespace {

constexpr int kBase91Low = 33, kBase91High = 123;  // "!" to "{"
constexpr double kLatDivisor = 380926, kLonDivisor = 190463;
constexpr int kCompressedLen = 13;
constexpr int kPlainLen = 19;        // DDMM.mmN + table + DDDMM.mmW + symbol
constexpr int kCourseSpeedLen = 7;   // ddd/ddd
constexpr int kMicEMin = 9;          // type, 6 data bytes, symbol, table
constexpr int kMicEOffset = 28;      // Mic-E data bytes carry value + 28
constexpr int kObjectNameLen = 9;
constexpr int kItemNameMin = 3, kItemNameMax = 9;
constexpr int kTailWidth = kPositsWidth - 17;      // record columns 18-80
constexpr int kRelayMarkInTail = kRelayMarkColumn - 17;  // tail position of "<"
constexpr int kMaxIdLen = 5;
constexpr int kAddresseeLen = 9;
constexpr size_t kRelayCallShown = 3;  // the relaying call's last characters in its mark
constexpr const char* kUntimedStamp = "******";

// Where the fields of today's forms stand, counted from 0 in the text each
// decoder is given.
namespace at {
// The time field "DDHHMM" + "z" or "/", or "HHMMSS" + "h".
constexpr size_t kTime = 0, kTimeLen = 6, kZone = 6, kTimeFieldLen = 7, kHourMinuteLen = 4;
// Compressed: table, 4 base-91 latitude and 4 longitude characters,
// symbol, then course, speed and the type byte.
constexpr size_t kCmpTable = 0, kCmpLat = 1, kCmpLon = 5, kCmpValueLen = 4, kCmpSymbol = 9;
constexpr size_t kCmpCourse = 10, kCmpSpeed = 11, kCmpType = 12;
// Plain: DDMM.mmN, table, DDDMM.mmW, symbol, then "ddd/ddd".
constexpr size_t kLat = 0, kLatLen = 8, kLatPoint = 4, kLatHemisphere = 7, kLatDegreesLen = 2;
constexpr size_t kTable = 8;
constexpr size_t kLon = 9, kLonLen = 9, kLonPoint = 5, kLonHemisphere = 8, kLonDegreesLen = 3;
constexpr size_t kSymbol = 18;
constexpr size_t kCourse = 0, kCourseSlash = 3, kSpeed = 4, kCourseSpeedDigits = 3;
// Mic-E: the type, six data bytes, symbol and table; the destination's
// six characters carry the latitude and the message, N/S, +100 and W/E bits.
constexpr size_t kMicEType = 0, kMicEDegrees = 1, kMicEMinutes = 2, kMicEHundredths = 3;
constexpr size_t kMicESpeed = 4, kMicESpeedCourse = 5, kMicECourse = 6, kMicESymbol = 7, kMicETable = 8;
constexpr size_t kMicEDestLen = 6, kMicEMessageBits = 3, kMicEPoint = 4;
constexpr size_t kMicENorth = 3, kMicELongitudeOffset = 4, kMicEWest = 5;
constexpr size_t kMicELatTensOfMinutes = 2;  // in the latitude the destination spells
// Mic-E status: a base-91 altitude of 3 characters and "}".
constexpr size_t kAltitudeLen = 3, kAltitudeEnd = 3;
// Reports: the type, then an object's name, its live mark and its time.
constexpr size_t kType = 0, kAfterType = 1;
constexpr size_t kTimedPosition = 8;                 // "@" + time field
constexpr size_t kObjectName = 1, kObjectMark = 10, kObjectTime = 11, kObjectPosition = 18;
constexpr size_t kObjectMin = 19;
// Messages: ":" + addressee (9) + ":" + text.
constexpr size_t kMessageAddressee = 1, kMessageColon = 10, kMessageBody = 11;
constexpr size_t kAckWordLen = 3;
// The own timed form: "/" after the time, "/" or "_" after the latitude.
constexpr size_t kOwnTimeSlash = 7, kOwnLiveMark = 16;
}  // namespace at

bool digit(char c) { return c >= '0' && c <= '9'; }
bool upper_letter(char c) { return c >= 'A' && c <= 'Z'; }
bool base91(char c) { return (unsigned char)c >= kBase91Low && (unsigned char)c <= kBase91High; }

// Clamping to 0 to 999 keeps the field at exactly three characters; a fourth would shift
// everything after it in the record.
std::string three(int v) {
    char b[8];
    std::snprintf(b, sizeof b, "%03d", v < 0 ? 0 : v > 999 ? 999 : v);
    return b;
}

// Degrees to "DD[D]MM.mm" and the hemisphere letter, rounded to the
// nearest hundredth of a minute: compressed positions are finer than
// that, and cutting them would put most a hundredth short.
std::string angle_field(double deg, int width, char pos, char neg) {
    // The whole angle is rounded in hundredths of a minute (6000 to a degree) before it is split,
    // so a carry reaches the degrees: 49.99999 becomes 300000 and prints as 5000.00, not 4960.00.
    // The sign goes into the letter alone.
    long long h = std::llround(std::fabs(deg) * 6000.0);
    char b[24];
    std::snprintf(b, sizeof b, "%0*lld%02lld.%02lld%c", width, h / 6000, (h % 6000) / 100, h % 100,
                  deg < 0 ? neg : pos);
    return b;
}

// Most significant character first: "#$" has the digits 2 and 3 and gives 2 * 91 + 3 = 185. The
// characters are not checked here, so callers run base91() over them first.
double base91_value(std::string_view s) {
    double v = 0;
    for (char c : s) v = v * 91 + ((unsigned char)c - kBase91Low);
    return v;
}

// The table position of a position: "/" primary, "\" alternate, or an
// overlay (a digit or capital letter) on the alternate table.
bool table_char(char c) { return c == '/' || c == '\\' || upper_letter(c) || digit(c); }

// The comment after a position: from report index from on.
std::string rest(std::string_view s, size_t from) { return from >= s.size() ? std::string() : std::string(s.substr(from)); }

std::string cut_tail(std::string t, size_t width) {
    if (t.size() > width) t.resize(width);
    return t;
}

// Mic-E destination characters.
enum class Mark { Zero, StdOne, CustomOne, Bad };
// Sorts a character by the flag it carries beside its digit. L counts as zero, K and Z as ones of
// their family, although none of the three holds a digit. M, N, O and lower case are Bad.
Mark mic_e_mark(char c) {
    if (digit(c) || c == 'L') return Mark::Zero;
    if (c >= 'P' && c <= 'Z') return Mark::StdOne;
    if (c >= 'A' && c <= 'K') return Mark::CustomOne;
    return Mark::Bad;
}
// Call this after mic_e_mark has ruled out Bad characters, because an invalid one would come back
// as a blank just like an omitted digit. "3", "C" and "S" all yield "3".
char mic_e_digit(char c) {
    if (digit(c)) return c;
    if (c >= 'A' && c <= 'J') return char('0' + (c - 'A'));
    if (c >= 'P' && c <= 'Y') return char('0' + (c - 'P'));
    return ' ';  // K, L, Z: a digit left out (position ambiguity)
}

// Indexed by 7 minus the three message bits: 111 is the first entry, 001 the last. The value 000
// has no entry and must be caught before the lookup.
const char* const kStandardMessages[] = {"Off Duty",  "En Route", "In Service", "Returning",
                                         "Committed", "Special",  "Priority"};

}  // namespace

// ---------------------------------------------------------------- pieces

std::string latitude_field(double lat) { return angle_field(lat, 2, 'N', 'S'); }
std::string longitude_field(double lon) { return angle_field(lon, 3, 'W', 'E'); }

std::optional<ReportTime> decode_report_time(std::string_view s, std::string_view utc_day) {
    if (s.size() < at::kTimeFieldLen || !all_digits(s.substr(at::kTime, at::kTimeLen))) return std::nullopt;
    std::string time(s.substr(at::kTime, at::kTimeLen));
    switch (s[at::kZone]) {
    case 'z': return ReportTime{'z', time};
    case '/': return ReportTime{'@', time};
    case 'h':
        if (utc_day.size() != 2 || !all_digits(utc_day)) return std::nullopt;
        return ReportTime{'z', std::string(utc_day) + std::string(s.substr(at::kTime, at::kHourMinuteLen))};
    default: return std::nullopt;
    }
}

std::optional<FormPosition> decode_compressed(std::string_view s) {
    if (s.size() < size_t(kCompressedLen)) return std::nullopt;
    char table = s[at::kCmpTable];
    if (table >= 'a' && table <= 'j') table = char('0' + (table - 'a'));  // overlay digits are sent as a-j
    else if (!(table == '/' || table == '\\' || upper_letter(table))) return std::nullopt;
    for (size_t i = at::kCmpLat; i < at::kCmpLon + at::kCmpValueLen; ++i)
        if (!base91(s[i])) return std::nullopt;
    double lat = 90 - base91_value(s.substr(at::kCmpLat, at::kCmpValueLen)) / kLatDivisor;
    double lon_east = -180 + base91_value(s.substr(at::kCmpLon, at::kCmpValueLen)) / kLonDivisor;
    if (std::fabs(lat) > 90 || std::fabs(lon_east) > 180) return std::nullopt;

    FormPosition p;
    p.lat = latitude_field(lat);
    p.lon = longitude_field(-lon_east);
    p.table = table;
    p.symbol = s[at::kCmpSymbol];
    p.length = kCompressedLen;
    char c = s[at::kCmpCourse], sp = s[at::kCmpSpeed], t = s[at::kCmpType];
    if (c == ' ' || !base91(c) || !base91(sp)) return p;  // no course/speed, range or altitude
    int cv = (unsigned char)c - kBase91Low, sv = (unsigned char)sp - kBase91Low;
    char b[24];
    if (c == '{') {
        std::snprintf(b, sizeof b, "RNG%04d ", int(std::lround(std::min(9999.0, 2 * std::pow(1.08, sv)))));
        p.extra = b;
    } else if ((((unsigned char)t - kBase91Low) & 0x18) == 0x10) {
        // The fix came from a GGA sentence: the two characters are the altitude.
        double feet = std::pow(1.002, cv * 91 + sv);
        std::snprintf(b, sizeof b, "/A=%06d ", int(std::min(999999.0, feet)));
        p.extra = b;
    } else {
        p.course = cv * 4;
        p.speed = int(std::lround(std::pow(1.08, sv) - 1));
    }
    return p;
}

std::optional<FormPosition> decode_plain_position(std::string_view s) {
    if (s.size() < size_t(kPlainLen)) return std::nullopt;
    std::string_view lat = s.substr(at::kLat, at::kLatLen), lon = s.substr(at::kLon, at::kLonLen);
    auto degrees_ok = [](std::string_view f, size_t n) {
        // Digits, or blanks where the sender left them out (ambiguity).
        for (size_t i = 0; i < f.size(); ++i) {
            if (i == n + 2) continue;  // the "."
            if (!digit(f[i]) && !(i >= 2 && f[i] == ' ')) return false;
        }
        return true;
    };
    char ns = char(std::toupper((unsigned char)lat[at::kLatHemisphere]));
    char ew = char(std::toupper((unsigned char)lon[at::kLonHemisphere]));
    if (lat[at::kLatPoint] != '.' || (ns != 'N' && ns != 'S') ||
        !degrees_ok(lat.substr(0, at::kLatHemisphere), at::kLatDegreesLen))
        return std::nullopt;
    if (lon[at::kLonPoint] != '.' || (ew != 'E' && ew != 'W') ||
        !degrees_ok(lon.substr(0, at::kLonHemisphere), at::kLonDegreesLen))
        return std::nullopt;
    if (!table_char(s[at::kTable])) return std::nullopt;
    FormPosition p;
    p.lat = std::string(lat);
    p.lon = std::string(lon);
    p.table = s[at::kTable];
    p.symbol = s[at::kSymbol];
    p.length = kPlainLen;
    if (s.size() >= size_t(kPlainLen + kCourseSpeedLen)) {
        std::string_view cs = s.substr(kPlainLen, kCourseSpeedLen);
        std::string_view course = cs.substr(at::kCourse, at::kCourseSpeedDigits);
        std::string_view speed = cs.substr(at::kSpeed, at::kCourseSpeedDigits);
        if (all_digits(course) && cs[at::kCourseSlash] == '/' && all_digits(speed)) {
            p.course = std::stoi(std::string(course));
            p.speed = std::stoi(std::string(speed));
            p.length += kCourseSpeedLen;
        }
    }
    return p;
}

std::optional<FormPosition> decode_any_position(std::string_view s) {
    if (s.empty()) return std::nullopt;
    return digit(s.front()) ? decode_plain_position(s) : decode_compressed(s);
}

bool is_mic_e_type(char c) { return c == '`' || c == '\''; }

namespace {

using MicEMarks = std::array<Mark, at::kMicEDestLen>;

// The marks of the destination's six characters and the latitude they
// spell; nullopt when they spell none.
std::optional<std::string> mic_e_latitude(std::string_view dest, MicEMarks& marks) {
    for (size_t i = 0; i < at::kMicEDestLen; ++i) {
        marks[i] = mic_e_mark(dest[i]);
        if (marks[i] == Mark::Bad) return std::nullopt;
        // Only the message bits may use the custom letters.
        if (i >= at::kMicEMessageBits && marks[i] == Mark::CustomOne) return std::nullopt;
    }
    std::string lat;
    for (size_t i = 0; i < at::kMicEDestLen; ++i) {
        if (i == at::kMicEPoint) lat += '.';
        lat += mic_e_digit(dest[i]);
    }
    using at::kMicELatTensOfMinutes;
    if (lat[0] == ' ' || lat[1] == ' ' || text_to_number(lat.substr(0, at::kLatDegreesLen)) > 89 ||
        (digit(lat[kMicELatTensOfMinutes]) && lat[kMicELatTensOfMinutes] > '5'))
        return std::nullopt;
    lat += marks[at::kMicENorth] == Mark::StdOne ? 'N' : 'S';
    return lat;
}

// The message the first three marks give.
std::string mic_e_message(const MicEMarks& marks) {
    int bits = 0;
    bool std_one = false, custom_one = false;
    for (size_t i = 0; i < at::kMicEMessageBits; ++i) {
        bits = bits * 2 + (marks[i] == Mark::Zero ? 0 : 1);
        std_one |= marks[i] == Mark::StdOne;
        custom_one |= marks[i] == Mark::CustomOne;
    }
    if (bits == 0) return "Emergency";
    if (std_one && custom_one) return "Unknown";
    if (custom_one) return "Custom-" + std::to_string(7 - bits);
    return kStandardMessages[7 - bits];
}

// The text after the symbol table: a radio's type mark in front of it
// dropped, a base-91 altitude taken out.
void mic_e_status(std::string status, MicE& m) {
    if (!status.empty() && (status.front() == '>' || status.front() == ']' || is_mic_e_type(status.front())))
        status.erase(0, 1);
    std::string_view alt = std::string_view(status).substr(0, at::kAltitudeLen);
    if (status.size() > at::kAltitudeEnd && status[at::kAltitudeEnd] == '}' &&
        std::all_of(alt.begin(), alt.end(), base91)) {
        m.altitude = int(base91_value(alt)) - 10000;
        m.has_altitude = true;
        status.erase(0, at::kAltitudeEnd + 1);
    }
    m.status = status;
}

}  // namespace

std::optional<MicE> decode_mic_e(std::string_view dest, std::string_view r) {
    if (size_t dash = dest.find('-'); dash != std::string_view::npos) dest = dest.substr(0, dash);
    if (dest.size() != at::kMicEDestLen || r.size() < size_t(kMicEMin) || !is_mic_e_type(r[at::kMicEType]))
        return std::nullopt;
    MicEMarks marks{};
    std::optional<std::string> lat = mic_e_latitude(dest, marks);
    if (!lat) return std::nullopt;

    int b[at::kMicECourse + 1];
    for (size_t i = at::kMicEDegrees; i <= at::kMicECourse; ++i) {
        int v = (unsigned char)r[i];
        if (v < kMicEOffset || v > 127) return std::nullopt;
        b[i] = v - kMicEOffset;
    }
    int deg = b[at::kMicEDegrees] + (marks[at::kMicELongitudeOffset] == Mark::StdOne ? 100 : 0);
    if (deg >= 180 && deg <= 189) deg -= 80;
    else if (deg >= 190 && deg <= 199) deg -= 190;
    int min = b[at::kMicEMinutes] >= 60 ? b[at::kMicEMinutes] - 60 : b[at::kMicEMinutes];
    int hund = b[at::kMicEHundredths];
    if (deg > 179 || min > 59 || hund > 99) return std::nullopt;
    int speed = b[at::kMicESpeed] * 10 + b[at::kMicESpeedCourse] / 10;
    int course = (b[at::kMicESpeedCourse] % 10) * 100 + b[at::kMicECourse];
    if (speed >= 800) speed -= 800;  // the encoding adds 800 to low speeds
    if (course >= 400) course -= 400;
    if (speed >= 800 || course > 360) return std::nullopt;
    if (!table_char(r[at::kMicETable])) return std::nullopt;

    MicE m;
    char lon[48];
    std::snprintf(lon, sizeof lon, "%03d%02d.%02d%c", deg, min, hund, marks[at::kMicEWest] == Mark::StdOne ? 'W' : 'E');
    m.pos.lat = *lat;
    m.pos.lon = lon;
    m.pos.symbol = r[at::kMicESymbol];
    m.pos.table = r[at::kMicETable];
    m.pos.course = course;
    m.pos.speed = speed;
    m.pos.length = kMicEMin;
    m.message = mic_e_message(marks);
    mic_e_status(rest(r, kMicEMin), m);
    return m;
}

bool mic_e_control_bytes_only(std::string_view line) {
    constexpr size_t kColonFrom = size_t(kHeaderSearchFrom - 1);  // as reception searches for it
    size_t colon = line.size() > kColonFrom ? line.find(':', kColonFrom) : std::string_view::npos;
    if (colon == std::string_view::npos || colon + 1 >= line.size() || !is_mic_e_type(line[colon + 1])) return false;
    for (size_t i = 0; i < line.size(); ++i) {
        unsigned char c = (unsigned char)line[i];
        if (c >= ' ') continue;
        size_t at = i - colon - 1;  // index in the report
        if (i <= colon || at < 1 || at > 6 || c < kMicEOffset) return false;
    }
    return true;
}

// ---------------------------------------------------------------- whole reports

namespace {

// Record columns 18 on: kind, report time, position, symbol, course and
// speed ("ddd/ddd/" as the records keep them), then the comment.
std::string record_tail(char kind, std::string_view time, const FormPosition& p, bool killed,
                        std::string_view comment) {
    std::string t(1, kind);
    t += time;
    t += '/';
    t += p.lat;
    t += killed ? '_' : p.table;
    t += p.lon;
    t += p.symbol;
    // A weather report's fields follow its wind at once: they fill the
    // record to its last column, with no room for the "/".
    if (p.course >= 0) t += three(p.course) + "/" + three(p.speed) + (p.symbol == '_' ? "" : "/");
    t += p.extra;
    t += comment;
    return t;
}

TodaysReport station_report(char kind, std::string_view time, const FormPosition& p, std::string_view comment,
                            bool timed) {
    TodaysReport out;
    // Only the record is cut to its width; comment_text below keeps the full comment. For an
    // untimed report the prefix stays empty even when the tail was given the time of hearing.
    out.tail = cut_tail(record_tail(kind, time, p, false, comment), size_t(kTailWidth));
    if (timed) out.prefix = std::string(1, kind) + std::string(time) + "/";
    out.comment_text = out.prefix + p.extra + std::string(comment);
    return out;
}

// Objects and items carry the relaying station's mark "<" + its last 3
// characters + ">" in record columns 76-80, as relayed objects do.
TodaysReport object_report(std::string_view name, std::string_view time, const FormPosition& p, bool killed,
                           std::string_view comment, const FormContext& ctx) {
    TodaysReport out;
    out.name = pad(name, kObjectNameLen);
    std::string tail = record_tail('*', time, p, killed, comment);
    tail = pad(cut_tail(tail, size_t(kRelayMarkInTail - 1)), size_t(kRelayMarkInTail - 1));
    std::string_view s = ctx.sender;
    tail += "<" + std::string(last_chars(s, kRelayCallShown)) + ">";
    out.tail = tail;
    out.prefix = "*" + std::string(time) + "/";
    out.comment_text = out.prefix + p.extra + std::string(comment);
    return out;
}

}  // namespace

std::optional<TodaysReport> decode_todays_report(std::string_view r, const FormContext& ctx) {
    if (r.empty()) return std::nullopt;
    switch (r[at::kType]) {
    case '!':
    case '=': {
        auto p = decode_any_position(r.substr(at::kAfterType));
        if (!p) return std::nullopt;
        std::string stamp = kUntimedStamp;
        return station_report('!', stamp, *p, rest(r, at::kAfterType + p->length), false);
    }
    case '/':
    case '@': {
        auto t = decode_report_time(r.substr(at::kAfterType), ctx.utc_day);
        if (!t || r.size() <= at::kTimedPosition) return std::nullopt;
        auto p = decode_any_position(r.substr(at::kTimedPosition));
        if (!p) return std::nullopt;
        return station_report(t->kind, t->time, *p, rest(r, at::kTimedPosition + p->length), true);
    }
    case ';': {
        if (r.size() < at::kObjectMin || (r[at::kObjectMark] != '*' && r[at::kObjectMark] != '_')) return std::nullopt;
        auto t = decode_report_time(r.substr(at::kObjectTime), ctx.utc_day);
        if (!t) return std::nullopt;
        auto p = decode_any_position(r.substr(at::kObjectPosition));
        if (!p) return std::nullopt;
        return object_report(r.substr(at::kObjectName, kObjectNameLen), t->time, *p, r[at::kObjectMark] == '_',
                             rest(r, at::kObjectPosition + p->length), ctx);
    }
    case ')': {
        size_t mark = r.find_first_of("!_", at::kAfterType);
        if (mark == std::string_view::npos || mark - 1 < size_t(kItemNameMin) || mark - 1 > size_t(kItemNameMax))
            return std::nullopt;
        auto p = decode_any_position(r.substr(mark + 1));
        if (!p) return std::nullopt;
        return object_report(r.substr(at::kAfterType, mark - 1), kUntimedStamp, *p, r[mark] == '_',
                             rest(r, mark + 1 + p->length), ctx);
    }
    case '`':
    case '\'': {
        auto m = decode_mic_e(ctx.destination, r);
        if (!m) return std::nullopt;
        std::string comment = m->message;
        if (m->has_altitude) comment += " alt " + std::to_string(m->altitude) + "m";
        if (!m->status.empty()) comment += " " + m->status;
        return station_report('!', kUntimedStamp, m->pos, comment, false);
    }
    default:
        return std::nullopt;
    }
}

// ---------------------------------------------------------------- messages

bool is_todays_message(std::string_view r) {
    return r.size() > at::kMessageColon && r[at::kType] == ':' && r[at::kMessageColon] == ':';
}

size_t message_id_at(std::string_view text) {
    size_t brace = text.rfind('{');
    if (brace == std::string_view::npos) return brace;
    size_t len = text.size() - brace - 1;
    return len >= 1 && len <= size_t(kMaxIdLen) ? brace : std::string_view::npos;
}

std::optional<TodaysMessage> parse_todays_message(std::string_view r) {
    if (!is_todays_message(r)) return std::nullopt;
    TodaysMessage m;
    m.addressee = rtrim(r.substr(at::kMessageAddressee, kAddresseeLen));
    m.bulletin = m.addressee.starts_with("BLN");
    std::string body = rest(r, at::kMessageBody);
    std::string word = upper(std::string_view(body).substr(0, at::kAckWordLen));
    if ((word == "ACK" || word == "REJ") && body.size() > at::kAckWordLen && body.size() <= at::kAckWordLen + kMaxIdLen &&
        body.find(' ') == std::string::npos) {
        m.kind = word == "ACK" ? TodaysMessage::Kind::Ack : TodaysMessage::Kind::Rej;
        m.id = body.substr(at::kAckWordLen);
        return m;
    }
    size_t brace = message_id_at(body);
    if (brace != std::string::npos) {
        m.id = body.substr(brace + 1);
        body.resize(brace);
    }
    m.text = body;
    return m;
}

std::optional<TodaysMessage> todays_message_of(std::string_view report) { return parse_todays_message(report); }

// ---------------------------------------------------------------- encoders

std::string standard_message(std::string_view addressee, std::string_view text, std::string_view id) {
    // The addressee must fill exactly 9 characters, because the second ":" is looked for at index
    // 10 by is_todays_message.
    std::string s = ":" + fit(addressee, kAddresseeLen) + ":" + std::string(text);
    if (!id.empty()) s += "{" + std::string(id.substr(0, kMaxIdLen));
    return s;
}

std::string todays_ack(std::string_view addressee, std::string_view id) {
    // The id follows "ack" directly, without a brace, which is how parse_todays_message reads it
    // back.
    return ":" + fit(addressee, kAddresseeLen) + ":ack" + std::string(id.substr(0, kMaxIdLen));
}

std::string todays_rej(std::string_view addressee, std::string_view id) {
    return ":" + fit(addressee, kAddresseeLen) + ":rej" + std::string(id.substr(0, kMaxIdLen));
}

std::string standard_form_of_message(std::string_view entry) {
    std::string_view body = MessageEntry(entry).text();
    std::string_view id;
    if (body.size() >= 2 && body[body.size() - 2] == '{') {
        id = body.substr(body.size() - 1);
        body = body.substr(0, body.size() - 2);
    }
    return standard_message(rtrim(MessageEntry(entry).addressee()), body, id);
}

std::string_view unproto_destination(bool standard_reports) {
    return standard_reports ? kStandardDestination : std::string_view("KOVA");
}

namespace {

// Latitude, table, longitude, symbol, course/speed and comment of a record
// in the standard layout ("ddd/ddd" directly before the comment).
// A latitude (deg_len 2) or longitude (3) field as today's stations read
// it. The records' blank fill ("5130   N", exactly 30 minutes) is written
// with its zeros: today's decoders take blanks for digits left out. Only a
// grid-square record is imprecise; it goes out with the digits its square
// does not give left out, so that the middle of what they leave open (the
// place today's stations plot) lies in the square: a 4-character square
// gives whole degrees, a 6-character one whole minutes.
std::string standard_field(std::string_view field, size_t deg_len, char symbol) {
    std::string f = pad(field, deg_len + 6);
    const size_t point = deg_len + 2;
    for (size_t i = 0; i < deg_len + 5; ++i) {
        if (i == point) f[i] = '.';
        else if (f[i] == ' ') f[i] = '0';
    }
    size_t keep = symbol == 'G' ? deg_len : symbol == '?' ? point : f.size();
    for (size_t i = keep; i < deg_len + 5; ++i)
        if (i != point) f[i] = ' ';
    return f;
}

std::string standard_body(std::string_view record) {
    PositsView rec(record);
    char mark = rec.live_mark();
    std::string table = rec.killed() || !table_char(mark) ? "/" : std::string(1, mark);
    // Mended: the blank-filled minutes went out as they stand.
    char symbol = rec.symbol();
    std::string s = standard_field(rec.latitude(), 2, symbol) + table + standard_field(rec.longitude(), 3, symbol) +
                    symbol;
    bool cs = rec.has_course_speed() && all_digits(rec.course()) && all_digits(rec.speed());
    if (cs) s += std::string(rec.course()) + "/" + std::string(rec.speed());
    s += rtrim(rec.comment());
    return s;
}

}  // namespace

std::string standard_position(std::string_view rec) {
    char kind = PositsView(rec).kind();
    std::string_view time = PositsView(rec).report_time();
    std::string head = "!";
    if (all_digits(time) && time.size() == size_t(posits_col::kReportTimeLen)) {
        if (kind == 'z') head = "@" + std::string(time) + "z";
        else if (kind == '@') head = "@" + std::string(time) + "/";
    }
    return head + standard_body(rec);
}

std::string standard_object(std::string_view rec, std::string_view now_dhm, bool utc) {
    PositsView r(rec);
    std::string_view time = r.report_time();
    constexpr size_t kTimeLen = size_t(posits_col::kReportTimeLen);
    std::string t = all_digits(time) && time.size() == kTimeLen ? std::string(time) : std::string(first_chars(now_dhm, kTimeLen));
    bool killed = r.killed();
    return ";" + fit(r.key(), kObjectNameLen) + (killed ? "_" : "*") + t +
           (utc ? "z" : "/") + standard_body(rec);
}

// ---------------------------------------------------------------- reception glue

std::string utc_day(const App& app) {
    // MM-DD-YYYY and the seconds of the local clock, moved by the offset
    // (hours, negative west: UTC is local time minus the offset).
    Clock& clock = app.plat.clock();
    std::string date = clock.date_text();
    DateFields f = date_fields(date);
    int month = int(text_to_number(f.month));
    int day = int(text_to_number(f.day));
    int year = int(text_to_number(f.year));
    double hours = clock.seconds() / 3600.0 - app.settings.utc_offset;
    if (hours >= 24) {
        if (++day > days_in_month(year, month)) day = 1;
    } else if (hours < 0) {
        if (--day < 1) day = days_in_month(month == 1 ? year - 1 : year, month == 1 ? 12 : month - 1);
    }
    char b[8];
    std::snprintf(b, sizeof b, "%02d", day < 1 || day > 31 ? 1 : day);
    return b;
}

namespace {

// The report of the packet through today's decoders.
std::optional<TodaysReport> todays_report_of(const App& app, const Packet& p) {
    if (p.gt <= 0 || !p.destination_ended) return std::nullopt;
    std::string day = utc_day(app);
    FormContext ctx{p.destination, day, p.source};
    return decode_todays_report(p.info, ctx);
}

}  // namespace

bool own_form_position(std::string_view r) {
    if (r.size() <= at::kAfterType) return false;
    if (r[at::kType] == '!') return digit(r[at::kAfterType]);  // the untimed form, any table
    // The timed form: "/" after the time, "/" or "_" after the latitude.
    return r[at::kType] == '@' && r.size() > at::kOwnLiveMark && r[at::kOwnTimeSlash] == '/' &&
           (r[at::kOwnLiveMark] == '/' || r[at::kOwnLiveMark] == '_');
}

bool todays_form_first(const App& app, const Packet& p) {
    return !own_form_position(p.info) && todays_report_of(app, p).has_value();
}

bool decode_todays_form(App& app, Packet& p) {
    auto decoded = todays_report_of(app, p);
    if (!decoded) return false;

    std::string key = decoded->name.empty() ? p.key : station_key(decoded->name);
    std::string record = station_key(first_chars(key, kKeyLen)) + app.time.dtg_blank + decoded->tail;
    // The comment text is handed over as the "report" with its comment from
    // position 1 on, so that the common tail compares and stores just that.
    std::string comment(std::string_view(decoded->comment_text).substr(decoded->prefix.size()));
    DecodeResult result;
    result.report = p.info;
    store_decoded_position(app, Report{comment, key, p.slot}, record, decoded->prefix, 1, result);
    p.new_record = std::move(result.new_record);
    p.info = std::move(result.report);
    return true;
}

bool take_positionless_weather(App& app, Packet& p) {
    // Added: weather without a position is the weather of the station's entry.
    auto field = positionless_weather_field(p.info);
    if (!field) return false;
    StationTables& t = app.tables;
    int slot = find_position(t, p.key);
    // The own station's weather is its own; a station without a place
    // keeps the report as its text.
    if (slot <= 0) return false;
    std::string rec = with_tail(t.posits.record(slot), posits_col::kSymbol, *field);
    PositsRecord(rec).set_recv_time(app.time.dtg);
    t.status_tag = kTagPos;
    // While the map shows, the weather display follows (EntryChange::Decoded).
    store_position(app, slot, rec, false, EntryChange::Decoded);
    if (p.slot > 0 && p.slot <= t.latest.count())
        t.latest.edit_record(p.slot, [&](std::string& r) { LatestRecord(r).set_recv_time(app.time.dtg); });
    return true;
}

namespace {

// A status report that opens with a locator: ">" + 4 or 6 locator
// characters + a symbol table and symbol. The locator as a grid-square
// report ("[IO91wm]"), or "" for another report.
std::string status_locator_field(std::string_view info) {
    auto letter = [&](size_t i, char hi) {
        char c = i < info.size() ? char(std::toupper((unsigned char)info[i])) : '\0';
        return c >= 'A' && c <= hi;
    };
    auto digit_at = [&](size_t i) { return i < info.size() && digit(info[i]); };
    if (info.empty() || info[0] != '>' || !letter(1, 'R') || !letter(2, 'R') || !digit_at(3) || !digit_at(4))
        return {};
    size_t len = letter(5, 'X') && letter(6, 'X') ? 6 : 4;
    if (info.size() < 1 + len + 2 || !table_char(info[1 + len])) return {};
    std::string loc(info.substr(1, len));
    for (size_t i = 0; i < loc.size(); ++i)
        loc[i] = char(i < 4 ? std::toupper((unsigned char)loc[i]) : std::tolower((unsigned char)loc[i]));
    return "[" + loc + "]";
}

}  // namespace

void place_status_locator(App& app, const Packet& p) {
    // Added: a status naming its grid locator places the station as a
    // grid-square report does; the status stays its text.
    std::string field = status_locator_field(p.info);
    if (field.empty()) return;
    DecodeResult ignored;
    decode_grid(app, Report{field, p.key, p.slot}, ignored);
}

}  // namespace kova
