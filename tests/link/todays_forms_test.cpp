#include "support/table_rows.h"
#include "link/todays_forms.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <map>
#include <sstream>

#include "base/numbers.h"
#include "instruments/weather.h"
#include "link/link_platform.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "link/transmit.h"
#include "messages/messages.h"
#include "stations/tables.h"

namespace kova {
namespace {

using test::LinkRig;

// ------------------------------------------------------------ outside vectors

// One line of tests/link/vectors/todays-forms.tsv: a monitor line written by
// other encoders or by hand, and the position it carries, or "refused" when
// it carries none that can be stored.
struct Vector {
    std::string line, lat, lon, speed, course, note;
    bool refused = false;
    std::string report() const { return line.substr(line.find(':') + 1); }
};

// "38 58.84 N" as a record field "3858.84N"; "076 28.99 W" as "07628.99W".
std::string field(const std::string& s) {
    std::string out;
    for (char c : s)
        if (c != ' ') out += c;
    return out;
}

std::vector<Vector> load_vectors() {
    std::ifstream in(std::string(KOVA_SOURCE_DIR) + "/tests/link/vectors/todays-forms.tsv", std::ios::binary);
    std::vector<Vector> out;
    std::string row;
    while (std::getline(in, row)) {
        if (row.empty() || row[0] == '#') continue;
        std::vector<std::string> f;
        std::stringstream ss(row);
        std::string cell;
        while (std::getline(ss, cell, '\t')) f.push_back(cell);
        f.resize(7);
        out.push_back({f[0], field(f[1]), field(f[2]), f[3], f[4], f[5], f[6] == "refused"});
    }
    return out;
}

FormContext context_of(const std::string& line, std::string& dest_store) {
    size_t gt = line.find('>'), colon = line.find(':');
    dest_store = line.substr(gt + 1, colon - gt - 1);
    return FormContext{dest_store, "15", line.substr(0, gt)};
}

TEST(TodaysFormsVectors, DecodeToThePositionsGiven) {
    auto vectors = load_vectors();
    ASSERT_EQ(vectors.size(), 23u);
    for (const Vector& v : vectors) {
        // Refused ones, those passed on by a gateway and messages are for reception.
        if (v.refused || v.note.starts_with("via ") || v.note.starts_with("message ") ||
            v.note.starts_with("status "))
            continue;
        SCOPED_TRACE(v.line);
        std::string dest;
        FormContext ctx = context_of(v.line, dest);
        auto r = decode_todays_report(v.line.substr(v.line.find(':') + 1), ctx);
        ASSERT_TRUE(r);
        // The tail holds the record from column 18: the position at 26-43.
        EXPECT_EQ(r->tail.substr(8, 8), v.lat);
        EXPECT_EQ(r->tail.substr(17, 9), v.lon);
        if (!v.speed.empty()) {
            EXPECT_EQ(text_to_number(r->tail.substr(31, 3)), text_to_number(v.speed));  // columns 49-51
            EXPECT_EQ(text_to_number(r->tail.substr(27, 3)), text_to_number(v.course)); // columns 45-47
            EXPECT_EQ(r->tail.substr(30, 1), "/");
            EXPECT_EQ(r->tail.substr(34, 1), "/");
            // The message bits open the comment.
            std::string message = v.note.empty() ? "" : v.note;
            EXPECT_EQ(r->tail.substr(35, message.size()), message);
        }
        if (v.note.starts_with("object ")) {
            std::string name = v.note.substr(7, v.note.find(',') - 7);
            EXPECT_EQ(rtrim(r->name), name);
            EXPECT_EQ(r->tail[0], '*');
        } else {
            EXPECT_EQ(r->name, "");
        }
        struct Named {
            const char* word;
            size_t at;
            char c;
        } named[] = {{"car", 26, '>'}, {"house", 26, '-'}, {"tent", 26, ';'}, {"overlay S", 16, 'S'}};
        for (const Named& n : named)
            if (v.note.find(n.word) != std::string::npos) {
                EXPECT_EQ(r->tail[n.at], n.c) << n.word;
            }
    }
}

// "dir 220 temp 41 ...": the values the record's weather reads as; the
// others are missing.
void expect_weather(const std::string& rec, const std::string& values) {
    WeatherReading w = read_record_weather(rec);
    std::map<std::string, std::optional<int>*> named = {
        {"dir", &w.direction},     {"speed", &w.speed},   {"gust", &w.gust},         {"temp", &w.temperature},
        {"rain", &w.rain_hour},    {"day", &w.rain_day},  {"midnight", &w.rain_midnight},
        {"humidity", &w.humidity}, {"pressure", &w.pressure}, {"luminosity", &w.luminosity},
    };
    std::map<std::string, int> want;
    std::stringstream ss(values);
    std::string name;
    int v;
    while (ss >> name >> v) want[name] = v;
    for (auto& [n, field] : named) {
        SCOPED_TRACE(n);
        if (want.count(n)) EXPECT_EQ(*field, std::optional<int>(want[n]));
        else EXPECT_EQ(*field, std::nullopt);
    }
}

// The vectors through reception with the default switches: every one ends
// as a position, or, refused, as the sender's text and nothing on the map.
TEST(TodaysFormsVectors, EachBecomesAPositionThroughReception) {
    for (const Vector& v : load_vectors()) {
        SCOPED_TRACE(v.line);
        LinkRig rig;
        if (v.note.starts_with("message ")) {
            // "message TEXT|ACK": to this station, shown as TEXT, answered with ACK.
            rig.app.settings.own_call = rtrim(v.report().substr(1, 9));
            process_monitor_line(rig.app, v.line);
            size_t bar = v.note.find('|');
            const MessageState& m = rig.app.messages;
            ASSERT_EQ(m.received_count, 1);
            EXPECT_TRUE(without_line_number(m.received[1].text).ends_with(":" + v.note.substr(8, bar - 8)));
            std::string sent;
            for (const std::string& l : rig.sent()) sent += l + "\n";
            EXPECT_NE(sent.find(":" + v.note.substr(bar + 1) + "\n"), std::string::npos) << sent;
            EXPECT_EQ(rig.app.tables.posits.count(), 0);
            continue;
        }
        process_monitor_line(rig.app, v.line);
        const StationTables& t = rig.app.tables;
        if (v.refused) {
            EXPECT_EQ(t.posits.count(), 0) << t.posits.record(1);
            ASSERT_EQ(t.latest.count(), 1);
            EXPECT_EQ(rtrim(columns_from(t.latest.record(1), 18)), v.report());
            continue;
        }
        ASSERT_EQ(t.posits.count(), 1) << t.status_tag;
        // Digits a grid square does not give are blanks.
        EXPECT_EQ(field(std::string(columns(t.posits.record(1), 26, 8))), v.lat);
        EXPECT_EQ(field(std::string(columns(t.posits.record(1), 35, 9))), v.lon);
        EXPECT_EQ(t.latest.count(), 1);  // the sender
        if (v.note.starts_with("weather ")) expect_weather(t.posits.record(1), v.note.substr(8));
        // A status with a locator is placed and stays the station's text.
        if (v.note.starts_with("status ")) {
            EXPECT_EQ(rtrim(columns_from(t.latest.record(1), 18)), v.report());
        }
        if (size_t at = v.note.find(", symbol "); at != std::string::npos) {
            EXPECT_EQ(t.posits.record(1)[43], v.note[at + 9]);
        }
        // A gateway's packet is filed under the station that sent it.
        if (size_t at = v.note.find("station "); at != std::string::npos) {
            std::string call = v.note.substr(at + 8);
            call = call.substr(0, call.find(','));
            EXPECT_EQ(rtrim(columns(t.posits.record(1), 1, 9)), call);
            EXPECT_EQ(rtrim(columns(t.latest.record(1), 1, 9)), call);
        }
    }
}

// ------------------------------------------------------------ records

struct RecordCase {
    std::string line;
    std::string record;  // POSITS 1, trailing blanks aside
};

class TodaysRecords : public ::testing::TestWithParam<RecordCase> {};

TEST_P(TodaysRecords, FillTheRecordsOfTheOldForms) {
    const auto& c = GetParam();
    LinkRig rig;
    process_monitor_line(rig.app, c.line);
    EXPECT_EQ(rtrim(rig.app.tables.posits.record(1)), c.record) << rig.app.tables.status_tag;
}

INSTANTIATE_TEST_SUITE_P(
    Forms, TodaysRecords,
    ::testing::Values(
        // The trial lines of a real channel.
        RecordCase{"N0TST>APDW16:=3858.84N/07628.99W-msg test",
                   "N0TST     151200 !******/3858.84N/07628.99W-msg test"},
        RecordCase{"N0TST>APDW16:!3858.84NS07628.99W#ovl test",
                   "N0TST     151200 !******/3858.84NS07628.99W#ovl test"},
        RecordCase{"N0TST>APDW16:@151200z3858.84N\\07628.99Wk alt table",
                   "N0TST     151200 z151200/3858.84N\\07628.99Wk alt table"},
        RecordCase{"N0TST>APDW16:/151200z3858.84N/07628.99W>timed no msg",
                   "N0TST     151200 z151200/3858.84N/07628.99W>timed no msg"},
        RecordCase{"N0TST>APDW16:!/:hqv;/qd>  !cmp test", "N0TST     151200 !******/3858.84N/07628.99W>cmp test"},
        // Local time, and the time of day in UTC with today's day.
        RecordCase{"N0TST>APZ001:@101530/3858.84N\\07628.99Wk", "N0TST     151200 @101530/3858.84N\\07628.99Wk"},
        RecordCase{"N0TST>APZ001:/093015h3858.84N/07628.99W-", "N0TST     151200 z150930/3858.84N/07628.99W-"},
        // Course and speed go to columns 45-51, the comment after them; a
        // report without a time keeps "******" (the map dead-reckons it from
        // when it was heard).
        RecordCase{"N0TST>APZ001:=3858.84N/07628.99W>090/045/A=000123 going",
                   "N0TST     151200 !******/3858.84N/07628.99W>090/045//A=000123 going"},
        RecordCase{"N0TST>APZ001:@151200z3858.84N/07628.99W>270/012",
                   "N0TST     151200 z151200/3858.84N/07628.99W>270/012/"},
        // Compressed: course and speed, range, altitude (GGA), overlay a-j.
        RecordCase{"N0TST>APZ001:=/5L!!<*e7>7P[", "N0TST     151200 !******/4930.00N/07245.00W>088/036/"},
        RecordCase{"N0TST>APZ001:!/5L!!<*e7>{?!", "N0TST     151200 !******/4930.00N/07245.00W>RNG0020"},
        RecordCase{"N0TST>APZ001:!/5L!!<*e7>S]Shigh", "N0TST     151200 !******/4930.00N/07245.00W>/A=010004 high"},
        RecordCase{"N0TST>APZ001:!d5L!!<*e7#  !", "N0TST     151200 !******/4930.00N307245.00W#"},
        // Mic-E "'" (old) decodes as "`" does.
        RecordCase{"N0MC4>U1SPTR:'v_]m0t>/near zero",
                   "N0MC4     151200 !******/5130.42N/00007.65W>088/012/In Service near zero"}));

// Reports that look like today's forms but are not: each stays a status text.
TEST(TodaysRecords, MalformedReportsStayStatusTexts) {
    for (std::string report : {
             "=3858.84N/07628.99",           // cut short
             "=3858.84N|07628.99W-",         // no table there
             "@151200x3858.84N/07628.99W-",  // no such time
             "/1512003858.84N/07628.99W-",
             "=/5L!!<*e7",                   // compressed, too short
             "=/5L! <*e7>  !",               // a blank among the base-91 characters
             ";SHORT*111111z3901.50N/07631.25W;",  // name not 9 characters
             ";FIELDDAY +111111z3901.50N/07631.25W;",
             ")AB!/5L!!<*e7>7P[",                   // item name of 2
             ")ABCDEFGHIJ!/5L!!<*e7>7P[",           // item name of 10
             "`h8nOI>",                             // Mic-E too short
         }) {
        SCOPED_TRACE(report);
        LinkRig rig;
        process_monitor_line(rig.app, "N0TST>APZ001:" + report);
        EXPECT_EQ(rig.app.tables.posits.count(), 0);
        EXPECT_EQ(rtrim(columns_from(rig.app.tables.latest.record(1), 18)), report);
    }
}

// Weather without a position updates the weather of the station's entry;
// the position and the entry's place stay.
TEST(TodaysWeather, PositionlessWeatherUpdatesTheStationsEntry) {
    LinkRig rig;
    StationTables& t = rig.app.tables;
    process_monitor_line(rig.app, "G0WX>APZ001:!5128.70N/00000.90W_090/002t050 club station");
    ASSERT_EQ(t.posits.count(), 1);
    process_monitor_line(rig.app, "G0WX>APZ001:_10090556c220s004g005t077r001p000P000h50b09900wRSW");
    EXPECT_EQ(t.posits.count(), 1);
    EXPECT_EQ(rtrim(t.posits.record(1)),
              "G0WX      151200 !******/5128.70N/00000.90W_220/004g005t077r001p000P000h50b09900");
    WeatherReading w = read_record_weather(t.posits.record(1));
    EXPECT_EQ(w.temperature, 77);
    EXPECT_EQ(w.rain_hour, 1);
    // The text stays the first report's comment.
    EXPECT_EQ(rtrim(columns_from(t.latest.record(1), 18)), "090/002t050 club station");
}

// Third-party packets: the inner packet as if heard from its own source.
TEST(ThirdParty, TheInnerPacketIsHeardFromItsOwnSourceOnce) {
    struct Case {
        std::string line;
        std::string tag;     // status tag after it
        int posits, latest;  // entries made
        std::string latest_text;  // the station's LATEST text, "" for none
    } cases[] = {
        // The inner station's status text, under its own call.
        {"G9IIA>APZ001:}M0XYZ>APRS,TCPIP*:>On the air", "New:", 0, 1, ">On the air"},
        // A message to this station, passed on by a gateway, is a message.
        {"G9IIA>APZ001:}M0XYZ>APRS,TCPIP*::N0TST    :hello{7", "Msg:", 0, 1, ""},
        // The destination filter applies to the inner packet.
        {"G9IIA>APZ001:}M0XYZ>TEST,TCPIP*:>filtered", "To?:", 0, 0, ""},
        // The own packet passed back: tagged as the own are, nothing kept.
        {"G9IIA>APZ001:}W1ABC>APRS,TCPIP*:!5134.00N/00001.00E-me", "My:", 0, 0, ""},
        // Nested deeper than one: dropped.
        {"G9IIA>APZ001:}G8XXX>APZ001:}M0XYZ>APZ001:!5134.00N/00001.00E-deep", "}}?:", 0, 0, ""},
        // An inner packet that is no packet.
        {"G9IIA>APZ001:}no header here", "No>:", 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LinkRig rig;
        rig.app.settings.own_call = "W1ABC";
        const StationTables& t = rig.app.tables;
        process_monitor_line(rig.app, c.line);
        EXPECT_EQ(t.status_tag, c.tag);
        EXPECT_EQ(t.posits.count(), c.posits);
        EXPECT_EQ(t.latest.count(), c.latest);
        for (int j = 1; j <= t.latest.count(); ++j) EXPECT_NE(rtrim(columns(t.latest.record(j), 1, 9)), "G9IIA");
        if (!c.latest_text.empty()) {
            EXPECT_EQ(rtrim(columns(t.latest.record(1), 1, 9)), "M0XYZ");
            EXPECT_EQ(rtrim(columns_from(t.latest.record(1), 18)), c.latest_text);
        }
    }
    // A Mic-E report passed on keeps its data bytes.
    LinkRig mic;
    process_monitor_line(mic.app, "G9IIA>APZ001:}N0MC5>U1SPTR,TCPIP*:`\x1c_]m0t>/low bytes");
    ASSERT_EQ(mic.app.tables.posits.count(), 1) << mic.app.tables.status_tag;
    EXPECT_EQ(std::string(columns(mic.app.tables.posits.record(1), 35, 9)), "10007.65W");
}

// Only a status that opens with a locator and a symbol is placed.
TEST(TodaysStatus, OnlyALocatorWithItsSymbolPlacesTheStation) {
    for (std::string status : {">Hello from IO91wm", ">IO91 is my square", ">SS91wm/-", ">IO9/-x", ">io91WM/-lower case"}) {
        SCOPED_TRACE(status);
        LinkRig rig;
        process_monitor_line(rig.app, "G4GRD>APZ001:" + status);
        bool placed = status.starts_with(">io91");
        EXPECT_EQ(rig.app.tables.posits.count(), placed ? 1 : 0);
        EXPECT_EQ(rtrim(columns_from(rig.app.tables.latest.record(1), 18)), status);
    }
}

// ------------------------------------------------------------ objects and items

struct ObjectRig : ::testing::Test {
    LinkRig rig;
    StationTables& t = rig.app.tables;
    std::string posits(int i) const { return rtrim(t.posits.record(i)); }
    std::string latest(int i) const { return rtrim(t.latest.record(i)); }
};

TEST_F(ObjectRig, ObjectsAndItemsAreStoredUnderTheirNamesWithTheRelayMark) {
    process_monitor_line(rig.app, "N0TST>APDW16:;FIELDDAY *111111z3901.50N/07631.25W;obj test");
    EXPECT_EQ(posits(1), fit("FIELDDAY  151200 *111111/3901.50N/07631.25W;obj test", 75) + "<TST>");
    // The sender's LATEST entry, with the object's comment as its first text.
    EXPECT_EQ(latest(1), "N0TST     151200 *111111/obj test");

    // An item, then the same item killed: one entry, "_" at column 34.
    process_monitor_line(rig.app, "N0TST>APDW16:)AID#2!3902.00N/07632.00W+first aid");
    EXPECT_EQ(posits(2).substr(0, 53), "AID#2     151200 *******/3902.00N/07632.00W+first aid");
    EXPECT_EQ(posits(2).substr(75), "<TST>");
    process_monitor_line(rig.app, "N0TST>APDW16:)AID#2_3902.00N/07632.00W+closed");
    EXPECT_EQ(posits(2).substr(0, 50), "AID#2     151200 *******/3902.00N_07632.00W+closed");
    EXPECT_EQ(t.posits.count(), 2);

    // A killed object, and a compressed one of another sender.
    process_monitor_line(rig.app, "N0TST>APDW16:;FIELDDAY _111111z3901.50N/07631.25W;gone");
    EXPECT_EQ(posits(1).substr(0, 48), "FIELDDAY  151200 *111111/3901.50N_07631.25W;gone");
    process_monitor_line(rig.app, "W1AW-9>APDW16:;CMPOBJ   *111111z/:0R(3lJ>>  !cmp obj");
    EXPECT_EQ(posits(3).substr(0, 51), "CMPOBJ    151200 *111111/4012.34N/10530.12W>cmp obj");
    EXPECT_EQ(posits(3).substr(75), "<W-9>");
    EXPECT_EQ(t.latest.count(), 2);  // the two senders, not the objects
}

// ------------------------------------------------------------ reception rules

TEST(TodaysReception, DestinationsOfTodayAndMicEAreAcceptedWithTheBcnsSwitchOn) {
    struct Case {
        std::string line, tag;
    } cases[] = {
        {"W1AW>APRS,WIDE1-1:>status of today", "New:"},
        {"W1AW>APDW16:>status of today", "New:"},
        {"W1AW>SXUX8T:`h8\x7fnOI>/", "Pos:"},
        {"W1AW>SXUX8T:>not Mic-E", "To?:"},
        {"W1AW>TEST:'garbled", "New:"},  // a "'" report takes any destination, decoded or not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LinkRig rig;
        ASSERT_TRUE(rig.app.settings.bcns);
        process_monitor_line(rig.app, c.line);
        // A station that sends only positions gets its comment as its first
        // text, so its tag is that of the text.
        std::string tag = rig.app.tables.status_tag;
        if (c.tag == "Pos:") EXPECT_EQ(rig.app.tables.posits.count(), 1) << tag;
        else EXPECT_EQ(tag, c.tag);
    }
}

TEST(TodaysReception, MicEDataBytesAreNotControlCharacters) {
    LinkRig rig;
    // Longitude degrees 0 with the +100 offset: the byte 0x1C + 90.
    std::string line = "N0MC5>U1SPTR:`\x1c_]m0t>/low bytes";
    EXPECT_TRUE(mic_e_control_bytes_only(line));
    process_monitor_line(rig.app, line);
    ASSERT_EQ(rig.app.tables.posits.count(), 1) << rig.app.tables.status_tag;
    EXPECT_EQ(std::string(columns(rig.app.tables.posits.record(1), 35, 9)), "10007.65W");

    // The same bytes elsewhere, or outside a Mic-E report, are refused.
    for (std::string bad : {"N0MC5>U1SPTR:`v_]m0t>/te\x1cxt", "N0MC5>U1SPTR:>\x1c_]m0t>/", "N0MC5>U1SPTR:`\x0a_]m0t>/",
                            "N0\x1c" "C5>U1SPTR:`v_]m0t>/"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(mic_e_control_bytes_only(bad));
        LinkRig r2;
        process_monitor_line(r2.app, bad);
        EXPECT_EQ(r2.app.tables.status_tag, kTagControl);
        EXPECT_EQ(r2.app.tables.latest.count(), 0);
    }
    // Bytes where Mic-E keeps them, in a report that does not decode as
    // Mic-E: never a relayed object's name, a message or a text (found by
    // the fuzz target).
    for (std::string odd : {"N0MC0>U1S30.PTR:`\x1cNEW\\2*** CO0:o !4012.34N/185Mw",
                            "N0MC0>APRS:`\x1c" "ABCDEF:hello", "N0MC0>SXUX8T:`\x1c" "ABCDEF:hello"}) {
        SCOPED_TRACE(odd);
        EXPECT_TRUE(mic_e_control_bytes_only(odd));
        LinkRig r4;
        process_monitor_line(r4.app, odd);
        EXPECT_EQ(r4.app.tables.status_tag, kTagControl);
        EXPECT_EQ(r4.app.tables.posits.count(), 0);
        EXPECT_EQ(r4.app.tables.latest.count(), 0);
    }
    // A Mic-E report with data bytes whose destination is no Mic-E
    // destination decodes to nothing and is turned away as a text.
    LinkRig r3;
    process_monitor_line(r3.app, "N0MC5>APRS:`\x1c_]m0t>/");
    EXPECT_EQ(r3.app.tables.status_tag, kTagControl);
    EXPECT_EQ(r3.app.tables.posits.count(), 0);
}

// A compressed position whose 10th character is ":" or "*", a Mic-E report
// whose 7th is "," and a Mic-E comment starting "*" are positions, not a
// message, a relayed object or a GGA body.
TEST(TodaysReception, TodaysFormsGoToTheirDecoderBeforeTheOldRules) {
    for (std::string line : {"N3MOB-9>APDW16:=/:oH_:{>:>vTOCommuting", "N3MOB-9>APDW16:=/:oH_:{>*>vTOCommuting",
                             "N0MC1>SXUX8T:`h8\x7fnO,>/*starred", "N0MC1>SXUX8T:`h8\x7fnO,>/:colon"}) {
        SCOPED_TRACE(line);
        LinkRig rig;
        process_monitor_line(rig.app, line);
        EXPECT_EQ(rig.app.tables.posits.count(), 1) << rig.app.tables.status_tag;
        EXPECT_EQ(rtrim(columns(rig.app.tables.posits.record(1), 1, 9)), line.substr(0, line.find('>')));
    }
    // The program's own forms keep their rules: a message to "=ABC" is a message.
    LinkRig rig;
    process_monitor_line(rig.app, "W1AW>KOVA:=ABC     :hello{1");
    EXPECT_EQ(rig.app.tables.status_tag, kTagMessage);
}

// ------------------------------------------------------------ Mic-E details

TEST(MicE, MessageBitsSpeedsCoursesAndAltitude) {
    struct Case {
        std::string dest, info;
        std::string message;
        int speed, course;
        std::string lat, lon;
    } cases[] = {
        {"SXUX8T", "`h8\x7fnOI>/", "Off Duty", 25, 145, "3858.84N", "07628.99W"},
        {"TP1RST", "`q:(!Fbk/en route", "En Route", 54, 270, "4012.34N", "10530.12W"},
        {"SSU2Q3", "`O(Tl I[/", "Off Duty", 0, 45, "3352.13S", "15112.56E"},
        {"38588T", "`h8\x7fnOI>/", "Emergency", 25, 145, "3858.84S", "07628.99W"},
        {"D8588T", "`h8\x7fnOI>/", "Custom-3", 25, 145, "3858.84S", "07628.99W"},
        {"DXU88T", "`h8\x7fnOI>/", "Unknown", 25, 145, "3858.84S", "07628.99W"},
        {"S8588T", "`h8\x7fnOI>/", "Returning", 25, 145, "3858.84S", "07628.99W"},
        // Speed 800 and more, course 400 and more come down.
        {"SXUX8T", "`h8\x7f" "rsI>/", "Off Duty", 68, 345, "3858.84N", "07628.99W"},
        {"SXUX8T-2", "`h8\x7f\x1c\x1c\x1c>/", "Off Duty", 0, 0, "3858.84N", "07628.99W"},
        // Position ambiguity: the left-out digits are blanks.
        {"SXUXLZ", "`h8\x7fnOI>/", "Off Duty", 25, 145, "3858.  N", "07628.99W"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dest + " " + c.info);
        auto m = decode_mic_e(c.dest, c.info);
        ASSERT_TRUE(m);
        EXPECT_EQ(m->message, c.message);
        EXPECT_EQ(m->pos.speed, c.speed);
        EXPECT_EQ(m->pos.course, c.course);
        EXPECT_EQ(m->pos.lat, c.lat);
        EXPECT_EQ(m->pos.lon, c.lon);
    }
    // A course of 399 after the reduction is no course.
    EXPECT_FALSE(decode_mic_e("SXUX8T", "`h8\x7fn7\x7f>/"));
    // Speed bytes of 800 + 12 and course bytes of 400 + 88.
    auto m = decode_mic_e("U1SPTR", "`v_]m\x34t>/");
    ASSERT_TRUE(m);
    EXPECT_EQ(m->pos.speed, 12);
    EXPECT_EQ(m->pos.course, 488 - 400);
    // Altitude after a radio's type mark; the status text after it.
    m = decode_mic_e("SXUX8T", "`h8\x7fnOI>/]\"4T}on the hill=");
    ASSERT_TRUE(m);
    EXPECT_TRUE(m->has_altitude);
    EXPECT_EQ(m->altitude, (1 * 91 * 91 + 19 * 91 + 51) - 10000);
    EXPECT_EQ(m->status, "on the hill=");

    for (std::string dest : {"SXUX8", "SXUXAT", "SXUX8T7", "SX-UX8", "SXUM8T"}) EXPECT_FALSE(decode_mic_e(dest, "`h8\x7fnOI>/")) << dest;
}

// ------------------------------------------------------------ pieces

TEST(TodaysPieces, TimesAndRounding) {
    EXPECT_EQ(decode_report_time("092345z", "15")->time, "092345");
    EXPECT_EQ(decode_report_time("092345z", "15")->kind, 'z');
    EXPECT_EQ(decode_report_time("092345/", "15")->kind, '@');
    EXPECT_EQ(decode_report_time("234517h", "03")->time, "032345");
    EXPECT_FALSE(decode_report_time("0923a5z", "15"));
    EXPECT_FALSE(decode_report_time("092345", "15"));
    // The nearest hundredth of a minute, carried into the degrees.
    EXPECT_EQ(latitude_field(38.980666), "3858.84N");
    EXPECT_EQ(latitude_field(38.9806), "3858.84N");
    EXPECT_EQ(latitude_field(38.9999999), "3900.00N");
    EXPECT_EQ(latitude_field(-33.868833), "3352.13S");
    EXPECT_EQ(longitude_field(76.483166), "07628.99W");
    EXPECT_EQ(longitude_field(-151.2093), "15112.56E");
}

TEST(TodaysPieces, UtcDayFollowsTheOffsetAcrossMonths) {
    struct Case {
        int month, day, hour;
        double offset;
        std::string utc;
    } cases[] = {
        {1, 15, 12, 0, "15"}, {1, 15, 20, -5, "16"}, {1, 31, 22, -5, "01"},
        {3, 1, 1, 2, "28"},   {3, 1, 1, 2.5, "28"},  {1, 1, 0, 1, "31"},
    };
    for (const auto& c : cases) {
        LinkRig rig;
        rig.plat.clk.set(c.month, c.day, 2026, c.hour, 0, 0);
        rig.app.settings.utc_offset = c.offset;
        EXPECT_EQ(utc_day(rig.app), c.utc) << c.month << "-" << c.day << " " << c.hour;
    }
}

// ------------------------------------------------------------ messages

TEST(TodaysMessages, AddresseeTextIdAcksAndBulletins) {
    using K = TodaysMessage::Kind;
    struct Case {
        std::string report;
        bool ok;
        std::string addressee, text, id;
        K kind;
        bool bulletin;
    } cases[] = {
        {":N0CALL   :Hello there{12345", true, "N0CALL", "Hello there", "12345", K::Text, false},
        {":N0CALL   :Hello there{7", true, "N0CALL", "Hello there", "7", K::Text, false},
        {":N0CALL   :No number", true, "N0CALL", "No number", "", K::Text, false},
        {":N0CALL   :brace {123456", true, "N0CALL", "brace {123456", "", K::Text, false},  // 6: no id
        {":N0CALL-12:ackAB1", true, "N0CALL-12", "", "AB1", K::Ack, false},
        {":N0CALL   :ACK7", true, "N0CALL", "", "7", K::Ack, false},
        {":N0CALL   :rej12345", true, "N0CALL", "", "12345", K::Rej, false},
        {":N0CALL   :acknowledged, thanks", true, "N0CALL", "acknowledged, thanks", "", K::Text, false},
        {":BLN1     :Net tonight 2000", true, "BLN1", "Net tonight 2000", "", K::Text, true},
        {":BLNX     :Road closed{AA", true, "BLNX", "Road closed", "AA", K::Text, true},
        {":N0CALL:short", false, "", "", "", K::Text, false},
        {"N0CALL   :old form{1", false, "", "", "", K::Text, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.report);
        EXPECT_EQ(is_todays_message(c.report), c.ok);
        auto m = todays_message_of(c.report);
        ASSERT_EQ(bool(m), c.ok);
        if (!m) continue;
        EXPECT_EQ(m->addressee, c.addressee);
        EXPECT_EQ(m->text, c.text);
        EXPECT_EQ(m->id, c.id);
        EXPECT_EQ(m->kind, c.kind);
        EXPECT_EQ(m->bulletin, c.bulletin);
    }
}

TEST(TodaysMessages, ReceptionHandsThemToTheMessageStep) {
    LinkRig rig;
    process_monitor_line(rig.app, "W1AW>APRS::N0CALL   :Hello{3");
    EXPECT_EQ(rig.app.tables.status_tag, kTagMessage);
    EXPECT_EQ(rig.app.tables.posits.count(), 0);
}

// ------------------------------------------------------------ encoders

TEST(StandardReports, EncodersWriteTheStandardForms) {
    std::string own = fit("N0CALL    151200 z151200/3858.84N/07628.99W>090/045/Mobile", kPositsWidth);
    EXPECT_EQ(standard_position(own), "@151200z3858.84N/07628.99W>090/045Mobile");
    std::string local = fit("N0CALL    151200 @151200/3858.84N\\07628.99Wk", kPositsWidth);
    EXPECT_EQ(standard_position(local), "@151200/3858.84N\\07628.99Wk");
    std::string untimed = fit("N0CALL    151200 !******/3858.84NS07628.99W#Digi", kPositsWidth);
    EXPECT_EQ(standard_position(untimed), "!3858.84NS07628.99W#Digi");

    std::string object = fit("FIELDDAY  151200 +111111/3901.50N/07631.25W;Field day", kPositsWidth);
    EXPECT_EQ(standard_object(object, "151200", true), ";FIELDDAY *111111z3901.50N/07631.25W;Field day");
    std::string killed = fit("DOG       151200 +******/4012.34N_10530.12W'", kPositsWidth);
    EXPECT_EQ(standard_object(killed, "151230", false), ";DOG      _151230/4012.34N/10530.12W'");

    EXPECT_EQ(standard_message("w1aw", "Hi", "12"), ":w1aw     :Hi{12");
    EXPECT_EQ(standard_message("N0CALL-123", "Hi", ""), ":N0CALL-12:Hi");
    EXPECT_EQ(todays_ack("W1AW", "AB123"), ":W1AW     :ackAB123");
    EXPECT_EQ(todays_rej("W1AW", "7"), ":W1AW     :rej7");
    EXPECT_EQ(kStandardDestination, "APZKOV");

    // Blank-filled minutes go out with their zeros; grid-square records with
    // the digits their square does not give left out.
    std::string filled = fit("N0CALL    151200 !******/5130   N/00006   W-Home", kPositsWidth);
    EXPECT_EQ(standard_position(filled), "!5130.00N/00006.00W-Home");
    std::string short_minutes = fit("N0CALL    151200 @151200/3805.5 N/07700.0 W-", kPositsWidth);
    EXPECT_EQ(standard_position(short_minutes), "@151200/3805.50N/07700.00W-");
    std::string four = fit("N1ABC     151200 !******/3810   N/07724   WGrid SQ rept (not shown below 128 mi)", kPositsWidth);
    EXPECT_EQ(standard_object(four, "151200", true), ";N1ABC    *151200z38  .  N/077  .  WGrid SQ rept (not shown below 128 mi)");
    std::string six = fit("N1ABC     151200 !******/3810.1 N/07724.3 W?Grid SQ rept (not shown below 8 mi)", kPositsWidth);
    EXPECT_EQ(standard_object(six, "151200", true), ";N1ABC    *151200z3810.  N/07724.  W?Grid SQ rept (not shown below 8 mi)");

    // What we send, we read back as the same position.
    for (const std::string& rec : {own, local, untimed}) {
        auto r = decode_todays_report(standard_position(rec), FormContext{"APZKOV", "15", "N0CALL"});
        ASSERT_TRUE(r) << rec;
        EXPECT_EQ(r->tail.substr(8, 19), std::string(columns(rec, 26, 19)));
    }
}

}  // namespace
}  // namespace kova

// ------------------------------------------------------------ the switch on the air

namespace kova {
namespace {

std::string all_sent(const LinkRig& rig) {
    std::string s;
    for (const std::string& l : rig.sent()) s += l + "\n";
    return s;
}

TEST(StandardReports, TheSwitchSendsPositionObjectsAndMessagesInTodaysForms) {
    for (bool standard : {false, true}) {
        SCOPED_TRACE(standard);
        LinkRig rig;
        App& app = rig.app;
        StationTables& t = app.tables;
        app.settings.standard_reports = standard;
        set_row(t.posits, 0, fit("N0CALL    151200 z151200/3858.84N/07628.99W>Mobile", kPositsWidth));
        set_row(t.posits, 1, fit("FIELDDAY  151200 +151200/3901.50N/07631.25W;Field day", kPositsWidth));
        t.posits.resize(1);
        row(t.posits, 1).send_time = 0;
        app.xmit.next_posit = 0;
        own_position_step(app);
        objects_step(app);
        std::string sent = all_sent(rig);
        if (standard) {
            EXPECT_NE(sent.find("@151200z3858.84N/07628.99W>Mobile\n"), std::string::npos) << sent;
            EXPECT_NE(sent.find(";FIELDDAY *151200z3901.50N/07631.25W;Field day\n"), std::string::npos) << sent;
        } else {
            EXPECT_NE(sent.find("z151200/3858.84N/07628.99W>Mobile\n"), std::string::npos) << sent;
            EXPECT_NE(sent.find("FIELDDAY *151200/3901.50N/07631.25W;Field day\n"), std::string::npos) << sent;
        }
        auto init = initialization_commands("RELAY", false, unproto_destination(app.settings.standard_reports));
        EXPECT_NE(std::find(init.begin(), init.end(), standard ? "UN APZKOV via RELAY" : "UN KOVA via RELAY"),
                  init.end());
    }
    EXPECT_EQ(standard_form_of_message("W1AW     :Hello there{3"), ":W1AW     :Hello there{3");
    EXPECT_EQ(standard_form_of_message("W1AW-12  :unnumbered"), ":W1AW-12  :unnumbered");
}

}  // namespace
}  // namespace kova
