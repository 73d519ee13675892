#include "sim/demo_traffic.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <optional>
#include <map>
#include <regex>
#include <set>

#include "link/todays_forms.h"
#include "platform/errors.h"
#include "platform/headless/virtual_clock.h"
#include "sim/sim_tnc.h"

namespace kova::sim {
namespace {

struct Heard {
    double t;
    std::string line;
};

// Plays a generator on a clock for a while, as the TNC would take it.
std::vector<Heard> play(VirtualClock& clock, TrafficSource& gen, double seconds) {
    std::vector<Heard> out;
    double end = clock.monotonic() + seconds;
    for (auto t = gen.next_time(); t && *t <= end; t = gen.next_time()) {
        clock.advance_to(std::max(*t, clock.monotonic()));
        out.push_back({*t, gen.take_line()});
    }
    clock.advance_to(end);
    return out;
}

struct Line {
    std::string source, dest, path, report;
};

// The header as the program splits it: source up to the first ">" from
// column 4, the first ":" from column 7 ends the header.
Line split(const std::string& line) {
    Line l;
    size_t gt = line.find('>', 3);
    size_t colon = line.find(':', 6);
    if (gt == std::string::npos || colon == std::string::npos || colon < gt) return l;
    l.source = line.substr(0, gt);
    std::string to = line.substr(gt + 1, colon - gt - 1);
    size_t comma = to.find(',');
    l.dest = to.substr(0, comma);
    l.path = comma == std::string::npos ? "" : to.substr(comma);
    l.report = line.substr(colon + 1);
    return l;
}

double degrees(const std::string& text) {
    // DDMM.mmN or DDDMM.mmW; north and east positive.
    size_t w = text.size() == 8 ? 2 : 3;
    double v = std::stod(text.substr(0, w)) + std::stod(text.substr(w, 5)) / 60.0;
    char h = text.back();
    return h == 'S' || h == 'W' ? -v : v;
}

const std::string kLat = R"((\d{2})([0-5]\d\.\d{2})([NS]))";
const std::string kLon = R"((\d{3})([0-5]\d\.\d{2})([EW]))";

// The report forms, field by field.
enum Form {
    Timed, Untimed, TextUntimed, ObjectLive, ObjectKilled, Grid, Weather, KovaText, Text, Query, Ping,
    Message, Ack,
    // Today's forms.
    MicE, Compressed, TodaysPlain, TodaysObject, TodaysItem,
};
const std::map<Form, std::regex>& forms() {
    static const std::map<Form, std::regex> f = {
        {Timed, std::regex("^[@z](\\d{6})/" + kLat + "/" + kLon + "([^_])((\\d{3})/(\\d{3})/)?(.*)$")},
        {Untimed, std::regex("^!" + kLat + "/" + kLon + "(.)((\\d{3})/(\\d{3})/)?(.*)$")},
        {TextUntimed, std::regex("^([^!]+) !" + kLat + "/" + kLon + "(.)$")},
        {ObjectLive, std::regex("^([A-Z0-9-]{1,9} *)\\*(\\d{6})/" + kLat + "/" + kLon + "(.)(.*)$")},
        {ObjectKilled, std::regex("^([A-Z0-9-]{1,9} *)\\*(\\d{6})/" + kLat + "_" + kLon + "(.)(.*)$")},
        {Grid, std::regex(R"(^\[([A-R]{2}\d{2}[a-x]{2})\](.+)$)")},
        {Weather, std::regex("^[@z](\\d{6})/" + kLat + "/" + kLon +
                             R"(_(\d{3})/(\d{3})/T(\d{3}|-\d{2})/(None|R\d{3})/WXstn\(auto\)$)")},
        {KovaText, std::regex(R"(^@(\d{6})/[A-Za-z][^!]*$)")},
        {Text, std::regex(R"(^[A-Za-z][^!]*$)")},
        {Query, std::regex(R"(^\?KOVA\?$)")},
        {Ping, std::regex(R"(^Ping! \(test pkt via [A-Z,]+\)$)")},
        {Message, std::regex(R"(^[A-Z0-9-]{3,9} *:[^:]{1,67}\{[1-9]$)")},
        {Ack, std::regex(R"(^[A-Z0-9-]{3,9} *:ack[1-9]$)")},
        {MicE, std::regex("^`[\\s\\S]{6}[!-~][/\\\\A-Z0-9][\\s\\S]*$")},
        {Compressed, std::regex("^=[/\\\\A-Za-j][!-{]{8}[!-~][!-{]{2}[!-{](.*)$")},
        {TodaysPlain, std::regex("^=" + kLat + "[/\\\\A-Z0-9]" + kLon + "(.)(.*)$")},
        {TodaysObject, std::regex("^;([A-Z0-9 -]{9})[*_](\\d{6})z/[!-{]{8}.  !(.*)$")},
        {TodaysItem, std::regex("^\\)([A-Z0-9-]{3,9})[!_]" + kLat + "/" + kLon + "(.)(.*)$")},
    };
    return f;
}

// Which decoder the program hands a report to, by its first characters.
Form dispatch(const std::string& r) {
    // Today's forms go to their decoder first: a compressed position may
    // hold "*" or ":" as its 10th character.
    if (r[0] == '`') return MicE;
    if (r[0] == ';') return TodaysObject;
    if (r[0] == ')') return TodaysItem;  // taken as an item before the "!" rule
    if (r[0] == '=') return r.size() > 1 && std::isdigit((unsigned char)r[1]) ? TodaysPlain : Compressed;
    if (r.size() >= 10 && r[9] == '*') return r.size() > 25 && r[25] == '_' ? ObjectKilled : ObjectLive;
    if (r.size() >= 10 && r[9] == ':') return r.compare(10, 3, "ack") == 0 ? Ack : Message;
    if ((r[0] == '@' || r[0] == 'z' || r[0] == '*') && r.size() > 16 && r[7] == '/' && (r[16] == '/' || r[16] == '_'))
        return r.size() > 26 && r[26] == '_' ? Weather : Timed;
    for (size_t k = r.find('!'); k != std::string::npos; k = r.find('!', k + 1))
        if (k + 9 < r.size() && r[k + 5] == '.' && r[k + 9] == '/') return k == 0 ? Untimed : TextUntimed;
    if (r[0] == '[') return Grid;
    if (r.compare(0, 6, "?KOVA?") == 0) return Query;
    if (r.compare(0, 6, "Ping! ") == 0) return Ping;
    return r[0] == '@' ? KovaText : Text;
}

// What each station may send, and how it reaches the TNC.
struct Expected {
    const char* call;
    const char* path;
    std::set<Form> forms;
};
const std::vector<Expected> kStations = {
    {"W3FIX", "", {Untimed, Text, Message}},
    {"K3EOC", "", {Timed, KovaText, ObjectLive, ObjectKilled, Ack}},
    {"WB3DIG", "", {TextUntimed, Text}},
    {"W3WX", "", {Weather, KovaText}},
    {"KC3FAR", ",WB3DIG*,WIDE", {Timed, KovaText, Query}},
    {"N3GRID", "", {Grid}},
    {"KD3HAM", "", {Text, Ping}},
    {"N3MOB-9", ",RELAY,WIDE", {Compressed, KovaText}},
    {"KA3BUS-7", ",WIDE", {MicE}},
    {"KB3SAIL", ",WB3DIG*", {Timed, KovaText}},
    {"N3AIR-1", "", {MicE}},
    {"W3TRK-5", "", {Timed}},
    {"N3APR", "", {TodaysPlain, Text, TodaysObject, TodaysItem}},
};

// A report in one of today's forms as the program reads it, or nullopt.
std::optional<TodaysReport> todays(const Line& l) {
    return decode_todays_report(l.report, FormContext{l.dest, "23", l.source});
}
bool is_todays(Form f) { return f >= MicE; }

class DemoTrafficTest : public ::testing::Test {
protected:
    DemoTrafficTest() { clock_.set(12, 23, 2026, 10, 0, 0); }
    VirtualClock clock_;
};

TEST_F(DemoTrafficTest, EveryLineIsAMonitorLineTheProgramTakes) {
    DemoTraffic gen(clock_, {});
    auto heard = play(clock_, gen, 7200);
    ASSERT_GT(heard.size(), 500u);
    const std::set<std::string> accepted = {"BE", "KO", "MA", "ID", "CQ", "DF", "SK", "QS", "AP"};
    for (const Heard& h : heard) {
        SCOPED_TRACE(h.line);
        EXPECT_LE(h.line.size(), 128u);
        Line l = split(h.line);
        EXPECT_GE(l.source.size(), 3u);
        EXPECT_LE(l.source.size(), 9u);
        EXPECT_TRUE(std::regex_match(l.source, std::regex("[A-Z0-9]+(-\\d{1,2})?")));
        // A Mic-E destination carries the latitude: any goes with that report.
        bool mic_e = l.report[0] == '`';
        EXPECT_TRUE(mic_e || accepted.count(l.dest.substr(0, 2)));
        EXPECT_GE(l.report.size(), 3u);
        // Nothing is taken for a message, a relayed object or an NMEA body
        // by accident: the mail between two stations is in the message form.
        // (Today's forms go to their decoder before those rules: a
        // compressed position may hold ":" or "*" there.)
        if (l.report.size() >= 10 && !is_todays(dispatch(l.report))) {
            if (l.report[9] == ':') {
                EXPECT_TRUE(std::regex_match(l.report, forms().at(Message)) ||
                            std::regex_match(l.report, forms().at(Ack)));
            }
            if (l.report[9] == '*') {
                EXPECT_TRUE(std::regex_match(l.report, forms().at(ObjectLive)) ||
                            std::regex_match(l.report, forms().at(ObjectKilled)));
            }
        }
        // (A Mic-E course byte may be a comma; the GGA test wants more.)
        if (l.report.size() >= 7 && !mic_e) {
            EXPECT_NE(l.report[6], ',');
        }
    }
}

TEST_F(DemoTrafficTest, EachStationSendsItsOwnFormsOnly) {
    DemoTraffic gen(clock_, {});
    auto heard = play(clock_, gen, 7200);
    std::map<std::string, std::set<Form>> seen;
    for (const Heard& h : heard) {
        SCOPED_TRACE(h.line);
        Line l = split(h.line);
        auto ex = std::find_if(kStations.begin(), kStations.end(), [&](const Expected& e) { return l.source == e.call; });
        ASSERT_NE(ex, kStations.end());
        EXPECT_EQ(l.path, ex->path);
        Form form = dispatch(l.report);
        EXPECT_TRUE(std::regex_match(l.report, forms().at(form))) << "form " << form;
        EXPECT_TRUE(ex->forms.count(form)) << "form " << form;
        // The program reads today's forms as positions.
        if (is_todays(form)) {
            EXPECT_TRUE(todays(l)) << "form " << form;
        }
        seen[l.source].insert(form);
        // Destinations by kind: texts of plain TNCs to BEACON or CQ, ID
        // beacons to ID, the rest to KOVA.
        if (l.dest == "ID") {
            EXPECT_EQ(l.report, "WB3DIG/R RELAY/R WIDE/D");
        }
    }
    // Over two hours every station has shown every form it has.
    for (const Expected& e : kStations) EXPECT_EQ(seen[e.call], e.forms) << e.call;
    EXPECT_EQ(gen.calls().size(), kStations.size());
}

TEST_F(DemoTrafficTest, FieldsHoldTheirValues) {
    DemoTraffic gen(clock_, {});
    auto heard = play(clock_, gen, 3600);
    std::smatch m;
    for (const Heard& h : heard) {
        SCOPED_TRACE(h.line);
        Line l = split(h.line);
        const std::string& r = l.report;
        std::string stamp, lat, lon;
        if (std::regex_match(r, m, forms().at(Weather))) {
            stamp = m[1];
            lat = m[2].str() + m[3].str() + m[4].str();
            lon = m[5].str() + m[6].str() + m[7].str();
            // Sixteenths of a circle, north written 360.
            std::set<int> sixteenths = {360};
            for (int k = 1; k < 16; ++k) sixteenths.insert(int(std::floor(k * 22.5)));
            EXPECT_TRUE(sixteenths.count(std::stoi(m[8])));
            EXPECT_LE(std::stoi(m[9]), 30);
        } else if (std::regex_match(r, m, forms().at(Timed))) {
            stamp = m[1];
            lat = m[2].str() + m[3].str() + m[4].str();
            lon = m[5].str() + m[6].str() + m[7].str();
            if (m[9].matched) {
                int course = std::stoi(m[10]);
                EXPECT_GE(course, 1);
                EXPECT_LE(course, 360);
            }
        } else if (std::regex_match(r, m, forms().at(Untimed))) {
            lat = m[1].str() + m[2].str() + m[3].str();
            lon = m[4].str() + m[5].str() + m[6].str();
            // Without a report time a course would be dead-reckoned from no
            // time at all, off the map.
            EXPECT_FALSE(m[8].matched);
        } else if (std::regex_match(r, m, forms().at(ObjectLive)) || std::regex_match(r, m, forms().at(ObjectKilled))) {
            EXPECT_EQ(m[1].length(), 9);
            stamp = m[2];
            lat = m[3].str() + m[4].str() + m[5].str();
            lon = m[6].str() + m[7].str() + m[8].str();
        } else if (std::regex_match(r, m, forms().at(Grid))) {
            // The square around the centre, 38.9 N 77.0 W.
            EXPECT_EQ(r.substr(1, 4), "FM18");
        } else if (is_todays(dispatch(r))) {
            auto d = todays(l);
            ASSERT_TRUE(d);
            lat = d->tail.substr(8, 8);
            lon = d->tail.substr(17, 9);
            if (r[0] == ';') stamp = d->tail.substr(1, 6);
        } else if (std::regex_match(r, m, forms().at(KovaText))) {
            stamp = m[1];
            // Not a position by the timed rule: "/" at 8 and "/" or "_" at 17.
            EXPECT_FALSE(r.size() > 16 && (r[16] == '/' || r[16] == '_'));
        }
        if (!stamp.empty()) {
            // Day 23, within the hour played (texts carry their entry time).
            EXPECT_EQ(stamp.substr(0, 2), "23");
            EXPECT_TRUE(stamp.substr(2, 2) == "10" || stamp == "231100") << stamp;
        }
        if (!lat.empty()) {
            EXPECT_NEAR(degrees(lat), 38.9, 0.3);
            EXPECT_NEAR(degrees(lon), -77.0, 0.35);
        }
    }
}

TEST_F(DemoTrafficTest, CourseAndSpeedMatchTheMovement) {
    DemoTraffic gen(clock_, {});
    auto heard = play(clock_, gen, 3 * 3600);
    struct Fix {
        double t, lat, lon;
        int course, speed;
    };
    std::map<std::string, std::vector<Fix>> tracks;
    std::smatch m;
    for (const Heard& h : heard) {
        Line l = split(h.line);
        Form form = dispatch(l.report);
        if (form == MicE || form == Compressed) {
            // Read as the program reads them: course and speed in the record's
            // columns 45-51 (tail positions 28-34).
            auto d = todays(l);
            ASSERT_TRUE(d) << h.line;
            ASSERT_EQ(d->tail.substr(30, 1), "/") << h.line;
            tracks[l.source].push_back({h.t, degrees(d->tail.substr(8, 8)), degrees(d->tail.substr(17, 9)),
                                        std::stoi(d->tail.substr(27, 3)), std::stoi(d->tail.substr(31, 3))});
            continue;
        }
        if (!std::regex_match(l.report, m, forms().at(Timed)) || !m[9].matched) continue;
        tracks[l.source].push_back({h.t, degrees(m[2].str() + m[3].str() + m[4].str()),
                                    degrees(m[5].str() + m[6].str() + m[7].str()), std::stoi(m[10]),
                                    std::stoi(m[11])});
    }
    EXPECT_EQ(tracks.size(), 5u);  // N3MOB-9, KA3BUS-7, KB3SAIL, N3AIR-1, W3TRK-5
    int legs = 0;
    for (const auto& [call, fixes] : tracks) {
        SCOPED_TRACE(call);
        for (size_t i = 1; i < fixes.size(); ++i) {
            const Fix& a = fixes[i - 1];
            const Fix& b = fixes[i];
            if (a.course != b.course) continue;  // a turn between the two
            double north = (b.lat - a.lat) * 60;
            double east = (b.lon - a.lon) * 60 * std::cos(38.9 * M_PI / 180);
            double dist = std::hypot(north, east);
            double hours = (b.t - a.t) / 3600;
            // Positions carry hundredths of a minute; a compressed speed is a
            // power of 1.08, its course a multiple of 4.
            EXPECT_NEAR(dist / hours, a.speed, a.speed * 0.05 + 0.03 / hours);
            double course_step = call == "N3MOB-9" ? 2.0 : 0;
            double bearing = std::atan2(east, north) * 180 / M_PI;
            if (bearing <= 0) bearing += 360;
            double diff = std::fabs(std::remainder(bearing - a.course, 360.0));
            EXPECT_LT(diff, 1.0 + course_step + std::atan2(0.02, dist) * 180 / M_PI) << a.t;
            ++legs;
        }
    }
    EXPECT_GT(legs, 200);

    // The rail car reports in Mic-E: it moves, never faster than its 35 knots.
    std::vector<std::pair<double, std::pair<double, double>>> car;
    for (const Fix& f : tracks["KA3BUS-7"]) car.push_back({f.t, {f.lat, f.lon}});
    ASSERT_GT(car.size(), 100u);
    int moved = 0;
    for (size_t i = 1; i < car.size(); ++i) {
        double north = (car[i].second.first - car[i - 1].second.first) * 60;
        double east = (car[i].second.second - car[i - 1].second.second) * 60 * std::cos(38.9 * M_PI / 180);
        double dist = std::hypot(north, east);
        EXPECT_LE(dist, 35 * (car[i].first - car[i - 1].first) / 3600 + 0.02);
        moved += dist > 0.1;
    }
    EXPECT_GT(moved, int(car.size()) * 9 / 10);
}

TEST(DemoTrackTest, FixesAlongLoopsAndBackAndForth) {
    Track square{{{0, 0}, {0, 10}, {10, 10}, {10, 0}}, true, 10, 0};  // 40 nm round, 10 knots
    Track line{{{0, 0}, {0, 5}, {5, 5}}, false, 5, 0};                // 10 nm each way
    struct Case {
        const Track* track;
        double hours;
        double east, north;
        int course;
    } cases[] = {
        {&square, 0, 0, 0, 360},   {&square, 0.5, 0, 5, 360},  {&square, 1, 0, 10, 90},
        {&square, 2.5, 10, 5, 180}, {&square, 3.5, 5, 0, 270},  {&square, 4.25, 0, 2.5, 360},
        {&line, 1, 0, 5, 90},      {&line, 1.5, 2.5, 5, 90},   {&line, 2.5, 2.5, 5, 270},
        {&line, 3.5, 0, 2.5, 180}, {&line, 4.5, 0, 2.5, 360}, {&line, -0.5, 0, 2.5, 180},
        {&square, -0.5, 5, 0, 270},
    };
    for (const Case& c : cases) {
        TrackFix f = track_fix(*c.track, c.hours * 3600);
        SCOPED_TRACE(c.hours);
        EXPECT_NEAR(f.at.east, c.east, 1e-9);
        EXPECT_NEAR(f.at.north, c.north, 1e-9);
        EXPECT_EQ(f.course, c.course);
        EXPECT_EQ(f.speed, int(c.track->knots));
    }
    Track still{{{1, 2}}, false, 0, 0};
    TrackFix f = track_fix(still, 100);
    EXPECT_EQ(f.at.east, 1);
    EXPECT_EQ(f.course, 0);
    EXPECT_EQ(f.speed, 0);
}

TEST_F(DemoTrafficTest, TheSameSeedGivesTheSameTraffic) {
    VirtualClock other;
    other.set(12, 23, 2026, 10, 0, 0);
    DemoTraffic a(clock_, {}), b(other, {});
    auto ha = play(clock_, a, 3600), hb = play(other, b, 3600);
    ASSERT_EQ(ha.size(), hb.size());
    for (size_t i = 0; i < ha.size(); ++i) {
        EXPECT_EQ(ha[i].t, hb[i].t);
        EXPECT_EQ(ha[i].line, hb[i].line);
    }
    VirtualClock third;
    third.set(12, 23, 2026, 10, 0, 0);
    DemoOptions o;
    o.seed = 2;
    DemoTraffic c(third, o);
    auto hc = play(third, c, 3600);
    bool differs = hc.size() != ha.size();
    for (size_t i = 0; !differs && i < ha.size(); ++i) differs = ha[i].t != hc[i].t;
    EXPECT_TRUE(differs);
}

TEST_F(DemoTrafficTest, APacketEveryFewSecondsEachStationWithinItsInterval) {
    DemoTraffic gen(clock_, {});
    auto heard = play(clock_, gen, 4 * 3600);
    double mean_gap = 4 * 3600.0 / double(heard.size());
    EXPECT_GE(mean_gap, 3);
    EXPECT_LE(mean_gap, 10);
    std::map<std::string, std::vector<double>> times;
    for (const Heard& h : heard) times[split(h.line).source].push_back(h.t);
    for (const auto& [call, ts] : times) {
        SCOPED_TRACE(call);
        EXPECT_LE(ts.front(), 60);  // everybody shows up soon
        for (size_t i = 1; i < ts.size(); ++i) EXPECT_LE(ts[i] - ts[i - 1], 600.0);
    }
    // A station with one kind of packet keeps its own interval.
    const auto& air = times["N3AIR-1"];
    // (Times fall on the clock's hundredths: 30 may come out a hair short.)
    for (size_t i = 1; i < air.size(); ++i) EXPECT_GE(air[i] - air[i - 1], 30.0 - 1e-6);
}

struct CentreCase {
    const char* name;
    double lat, lon;
    const char* lat_re;  // what the positions look like there
    const char* lon_re;
    const char* square;
};

TEST_F(DemoTrafficTest, TheCentreIsAParameter) {
    const CentreCase cases[] = {
        {"demo", 38.9, -77.0, "38\\d\\d\\.\\d\\dN|39\\d\\d\\.\\d\\dN", "07[67]\\d\\d\\.\\d\\dW", "FM18"},
        {"DEMO@47.6,-122.3", 47.6, -122.3, "4[78]\\d\\d\\.\\d\\dN", "12[12]\\d\\d\\.\\d\\dW", "CN87"},
        {"demo@-33.9,151.2", -33.9, 151.2, "3[34]\\d\\d\\.\\d\\dS", "15[01]\\d\\d\\.\\d\\dE", "QF55"},
    };
    for (const CentreCase& c : cases) {
        SCOPED_TRACE(c.name);
        DemoOptions o = parse_demo_name(c.name);
        EXPECT_DOUBLE_EQ(o.latitude, c.lat);
        EXPECT_DOUBLE_EQ(o.longitude, c.lon);
        DemoTraffic gen(clock_, o);
        auto heard = play(clock_, gen, 1200);
        int positions = 0;
        std::smatch m;
        std::regex pos(std::string("(") + c.lat_re + ")[/_](" + c.lon_re + ")");
        for (const Heard& h : heard) {
            std::string r = split(h.line).report;
            if (r[0] == '[') {
                EXPECT_EQ(r.substr(1, 4), c.square) << r;
            }
            if (std::regex_search(r, m, std::regex("\\d{4}\\.\\d{2}[NS][/_]\\d{5}\\.\\d{2}[EW]"))) {
                EXPECT_TRUE(std::regex_search(r, pos)) << r;
                ++positions;
            }
        }
        EXPECT_GT(positions, 20);
    }
    for (const char* bad : {"demo@", "demo@47.6", "demo@x,1", "demo@95,0", "demo@47.6,-122.3junk", "demo@ 47,1",
                            "demos", "demo@47.6,200"}) {
        SCOPED_TRACE(bad);
        try {
            parse_demo_name(bad);
            ADD_FAILURE() << "accepted";
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.number, kErrBadFileNumber);
        }
    }
}

// The demo TNC as the program has it: opened by name, set up, in converse mode.
class DemoTnc {
public:
    DemoTnc() {
        clock_.set(12, 23, 2026, 10, 0, 0);
        ch_ = open_sim_channel("sim:tnc:demo", 1 << 20, clock_);
        ch_->write("\x03", false);
        for (const char* c : {"Echo off", "MON ON", "AUTOLF off", "MYCALL N0DEMO", "UN KOVA via RELAY"})
            ch_->write(c, true);
        read(0.1);
    }
    std::string read(double seconds) {
        clock_.advance(seconds);
        return ch_->take(1 << 20);
    }
    // The calls heard in a stretch of time.
    std::multiset<std::string> calls_in(double seconds) {
        std::multiset<std::string> out;
        std::string text = read(seconds);
        size_t at = 0;
        while ((at = text.find('>', at)) != std::string::npos) {
            size_t start = text.rfind('\r', at);
            start = start == std::string::npos ? 0 : start + 1;
            if (text.compare(start, 4, "cmd:") == 0) start += 4;  // a monitor line after the prompt
            out.insert(text.substr(start, at - start));
            ++at;
        }
        return out;
    }
    std::multiset<std::string> after_sending(const char* text, bool converse, double wait) {
        if (converse) ch_->write("conv", true);
        read(30);
        ch_->write(text, true);
        ch_->waiting();  // the program looks at its line all the time
        return calls_in(wait);
    }
    VirtualClock clock_;
    std::unique_ptr<SerialChannel> ch_;
};

TEST(DemoTncTest, EveryStationWithAPositionAnswersAKovaQuerySoon) {
    for (const char* q : {"?KOVA?", "?kova? anyone"}) {
        SCOPED_TRACE(q);
        DemoTnc t;
        auto heard = t.after_sending(q, true, 7);
        for (const Expected& e : kStations) {
            if (std::string(e.call) == "KD3HAM") continue;  // sends texts only
            EXPECT_GE(heard.count(e.call), 1u) << e.call;
        }
        // The objects come with their owner's answer.
        EXPECT_GE(heard.count("K3EOC"), 3u);
    }
}

TEST(DemoTncTest, QueriesGetAnswersOnlyWhenSentAndOnlyFromWhoIsAsked) {
    auto calls_for = [](const char* text, bool converse) {
        DemoTnc t;
        return t.after_sending(text, converse, 7);
    };
    auto minus = [](std::multiset<std::string> a, const std::multiset<std::string>& b) {
        for (const auto& c : b)
            if (auto it = a.find(c); it != a.end()) a.erase(it);
        return a;
    };
    auto quiet = calls_for("Hello all", true);
    // "?WX?" brings the weather station's report alone.
    EXPECT_EQ(minus(calls_for("?WX?", true), quiet), std::multiset<std::string>{"W3WX"});
    // In command mode the line is a TNC command, not a packet: no answers.
    EXPECT_EQ(calls_for("?KOVA?", false), quiet);
}

TEST(DemoTncTest, NothingIsHeardWhileMonitorIsOff) {
    DemoTnc t;
    auto& ch_ = t.ch_;
    auto read = [&](double s) { return t.read(s); };
    ch_->write("conv", true);
    std::string on = read(120);
    EXPECT_NE(on.find(">KOVA"), std::string::npos);
    ch_->write("\x03", false);
    ch_->write("MON OFF", true);
    read(0.1);
    EXPECT_EQ(read(600), "");
    ch_->write("MON ON", true);
    ch_->write("conv", true);
    read(0.1);
    EXPECT_NE(read(120).find(">KOVA"), std::string::npos);
}

TEST(DemoTncTest, AClockThatJumpsToEachPacketReachesIt) {
    // As the headless platform waits: straight to the next event, in whole
    // microseconds. A packet between two steps would be waited for for ever.
    DemoTnc t;
    t.ch_->write("conv", true);
    int lines = 0;
    for (int i = 0; i < 200; ++i) {
        auto next = t.ch_->next_event_time();
        ASSERT_TRUE(next);
        t.clock_.advance_to(*next);
        std::string got = t.ch_->take(1 << 20);
        ASSERT_FALSE(got.empty()) << "at " << *next;
        lines += int(std::count(got.begin(), got.end(), '\r'));
    }
    EXPECT_GE(lines, 200);
}

TEST(DemoTncOpenTest, ABadCentreIsABadDeviceName) {
    VirtualClock clock;
    try {
        open_sim_channel("sim:tnc:demo@91,0", 2048, clock);
        ADD_FAILURE() << "opened";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrBadFileNumber);
    }
    EXPECT_NO_THROW(open_sim_channel("sim:tnc:demo@51.5,-0.1", 2048, clock));
}

}  // namespace
}  // namespace kova::sim
