/*
 * Drives a car round a sixteen-cornered loop and reports it as NMEA sentences, one group a second.
 * The traffic source makes a second's sentences when the first of them is taken, queues them and
 * hands them out one by one under the same due time. The position depends on the count of seconds
 * since the start, while the date and time in the sentences come from the clock, turned from local
 * time into UTC.
 */
#include "sim/sim_gps.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/calendar.h"
#include "platform/errors.h"
#include "sim/demo_traffic.h"

namespace kova::sim {

namespace {

constexpr double kLoopMiles = 4;     // radius of the loop, nautical miles
constexpr double kRoadKnots = 45;    // about 50 miles an hour
constexpr int kRmcEvery = 5;
constexpr double kDegreesPerRadian = 57.29577951308232;


// ddmm.mmmm or dddmm.mmmm and the hemisphere letter.
std::string angle(double v, int degree_digits, char pos, char neg) {
    char h = v < 0 ? neg : pos;
    double a = std::fabs(v);
    // Rounds to whole ten-thousandths of a minute before splitting, so the minutes cannot print as
    // 60.0000: 38.99999999 degrees becomes 3900.0000. The plain case 38.9 gives 23340000, thus 38
    // degrees and 54.0000 minutes.
    long ten_thousandths = std::lround(a * 60 * 10000);
    long deg = ten_thousandths / (60 * 10000);
    double min = double(ten_thousandths % (60 * 10000)) / 10000;
    char b[32];
    std::snprintf(b, sizeof b, "%0*ld%07.4f,%c", degree_digits, deg, min, h);
    return b;
}

std::string sentence(const std::string& body) { return "$" + body + nmea_checksum(body); }

}  // namespace

GpsOptions parse_gps_name(std::string_view arg) {
    std::string s(arg);
    std::string head = s.substr(0, 3);
    for (char& c : head) c = char(std::tolower((unsigned char)c));
    GpsOptions o;
    if (head != "gps") throw PlatformError(kErrBadFileNumber, "no simulated device sim:" + s);
    if (s.size() == 3) return o;
    size_t comma = s.find(',');
    bool ok_lat = false, ok_lon = false;
    // Without a comma both flags stay false, and the test below refuses the name.
    double lat = comma == std::string::npos ? 0 : strict_number(s.substr(4, comma - 4), ok_lat);
    double lon = comma == std::string::npos ? 0 : strict_number(s.substr(comma + 1), ok_lon);
    if (s[3] != '@' || !ok_lat || !ok_lon || std::fabs(lat) > 80 || std::fabs(lon) > 180)
        throw PlatformError(kErrBadFileNumber,
                            "sim:" + s + ": the loop's centre is written sim:gps@LAT,LON (east positive, latitude within 80)");
    o.latitude = lat;
    o.longitude = lon;
    return o;
}

std::string nmea_checksum(std::string_view body) {
    unsigned x = 0;
    // For the body "AB" this is 41 xor 42 in hex, which gives "*03".
    for (char c : body) x ^= (unsigned char)c;
    char b[8];
    std::snprintf(b, sizeof b, "*%02X", x & 0xFF);
    return b;
}

GpsTraffic::GpsTraffic(Clock& clock, GpsOptions options)
    : clock_(clock), options_(options), origin_(clock.monotonic()) {
    // A rounded loop: sixteen corners on a circle around the centre.
    route_.loop = true;
    route_.knots = kRoadKnots;
    for (int i = 0; i < 16; ++i) {
        double a = i * 2 * M_PI / 16;
        // Sine goes east and cosine north, so the first corner is due north and the car drives
        // clockwise. The sixteen sides add up to about 25 nautical miles, some 33 minutes a round
        // at 45 knots.
        route_.points.push_back({kLoopMiles * std::sin(a), kLoopMiles * std::cos(a)});
    }
}

std::optional<double> GpsTraffic::next_time() {
    // second_ has already moved on when the queue is filled, so the sentences still waiting belong
    // to the second before it.
    if (!queue_.empty()) return origin_ + double(second_ - 1);
    return origin_ + double(second_);
}

std::string GpsTraffic::take_line() {
    if (queue_.empty()) {
        for (auto& s : sentences_at(double(second_), clock_.date_text(), clock_.time_text(), clock_.utc_offset_hours()))
            queue_.push_back(s);
        ++second_;
    }
    std::string line = queue_.front();
    queue_.pop_front();
    return line;
}

namespace {

int field(std::string_view text, size_t at, size_t length) {
    int v = 0;
    // Characters that are not digits are skipped and a short text ends the field early, so an
    // empty text gives 0.
    for (size_t i = at; i < at + length && i < text.size(); ++i)
        if (text[i] >= '0' && text[i] <= '9') v = v * 10 + (text[i] - '0');
    return v;
}

// "HHMMSS" and "DDMMYY" of UTC from the local "MM-DD-YYYY" and "HH:MM:SS".
void utc_fields(std::string_view date_text, std::string_view time_text, double zone_hours, std::string& hms,
                std::string& ddmmyy) {
    long local = long(field(time_text, 0, 2)) * 3600 + field(time_text, 3, 2) * 60 + field(time_text, 6, 2);
    long utc = local - std::lround(zone_hours * 3600);
    // Days to move the date by, rounded down. Integer division rounds toward zero, hence the
    // separate negative case. 22:30 at zone -5 is 99000 seconds: one day on, 03:30. 01:00 at zone
    // 2 is -3600: one day back, 23:00.
    long shift = utc >= 0 ? utc / 86400 : -((-utc + 86399) / 86400);
    utc -= shift * 86400;
    int y = 0, m = 0, d = 0;
    int64_t day = days_from_civil(field(date_text, 6, 4), field(date_text, 0, 2), field(date_text, 3, 2));
    civil_from_days(day + shift, y, m, d);
    char buf[32];
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", int(utc / 3600), int(utc / 60 % 60), int(utc % 60));
    hms = buf;
    std::snprintf(buf, sizeof buf, "%02d%02d%02d", d, m, y % 100);
    ddmmyy = buf;
}

}  // namespace

std::vector<std::string> GpsTraffic::sentences_at(double seconds, std::string_view date_text,
                                                  std::string_view time_text, double zone_hours) {
    TrackFix f = track_fix(route_, seconds);
    double lat = options_.latitude + f.at.north / 60;
    // A nautical mile is a minute of latitude, but a minute of longitude shrinks with the cosine
    // of the latitude. The limit of 80 degrees on a parsed centre keeps this divisor well away
    // from zero.
    double lon = options_.longitude + f.at.east / (60 * std::cos(lat / kDegreesPerRadian));
    std::string hms, ddmmyy;
    utc_fields(date_text, time_text, zone_hours, hms, ddmmyy);
    hms += ".00";
    std::string pos = angle(lat, 2, 'N', 'S') + "," + angle(lon, 3, 'E', 'W');
    int course = f.course == 0 ? 360 : f.course;
    char cs[64];
    // The track gives north as 360, which goes out as 000.0.
    std::snprintf(cs, sizeof cs, "%05.1f", double(course % 360));
    char kn[16], kmh[16];
    std::snprintf(kn, sizeof kn, "%05.1f", double(f.speed));
    std::snprintf(kmh, sizeof kmh, "%05.1f", f.speed * 1.852);
    std::vector<std::string> out;
    out.push_back(sentence("GPGGA," + hms + "," + pos + ",1,08,0.9,45.0,M,-33.0,M,,"));
    out.push_back(sentence(std::string("GPVTG,") + cs + ",T,,M," + kn + ",N," + kmh + ",K,A"));
    // Second 0 counts, so the first group already has an RMC sentence, placed after the other two.
    if (long(seconds) % kRmcEvery == 0) {
        out.push_back(sentence("GPRMC," + hms + ",A," + pos + "," + kn + "," + cs + "," + ddmmyy + ",,,A"));
    }
    return out;
}

}  // namespace kova::sim
