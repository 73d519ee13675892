#include "support/table_rows.h"
#include "link/decode.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>
#include <vector>

#include "app/app.h"
#include "base/numbers.h"
#include "support/fake_platform.h"
#include "stations/tables.h"
#include "support/app_setup.h"

namespace kova {
namespace {

namespace pc = posits_col;

constexpr std::string_view kDtg = "151200 ";
constexpr std::string_view kOwn = "W9OWN";

// An App as reception leaves it before a decoder runs: the own station in
// slot 0 of both lists, the sender found or added in LATEST.
struct DecodeTest : ::testing::Test {
    test::StillPlatform plat;
    App app{plat};

    void SetUp() override { reset(); }
    void reset() {
        app.tables = StationTables();
        test::set_time_group(app, "151200");
        set_row(app.tables.posits, 0, fit(station_key(kOwn) + "140900 z140900/3830.00N/07715.00W>Home", kPositsWidth));
        set_row(app.tables.latest, 0, fit(station_key(kOwn) + "140900 z140900/KOVA 3.08 on line.", kLatestWidth));
    }

    // The LATEST bookkeeping of reception for the sender; text, when given,
    // is what the station has said before.
    int hear(std::string_view call, std::string_view text = {}) {
        StationTables& t = app.tables;
        std::string key = station_key(call);
        int j = find_beacon_station(t, key);
        if (j < 0) j = add_beacon_station(t, key, "140800 ");
        if (!text.empty()) set_row(t.latest, j, fit(key + "140800 " + std::string(text), kLatestWidth));
        t.current_latest = j;
        return j;
    }

    // The decoder the report's form calls for, as reception picks it; the
    // untimed one gets the first "!". taken tells whether it took the report.
    DecodeResult decode(std::string_view call, std::string_view report, bool* taken = nullptr) {
        keys.push_back(station_key(call));
        Report r{report, keys.back(), hear(call)};
        DecodeResult result;
        result.report = std::string(report);
        bool took = false;
        char type = report.empty() ? 0 : report[0];
        if (type == '@' || type == '*' || type == 'z') {
            took = decode_timed(app, r, result);
        } else if (type == '[') {
            took = decode_grid(app, r, result);
        } else if (size_t bang = report.find('!'); bang != std::string_view::npos) {
            took = decode_untimed(app, r, int(bang) + 1, result);
        }
        if (taken) *taken = took;
        return result;
    }
    std::deque<std::string> keys;  // the views in Report live as long as the fixture

    std::string posits_of(std::string_view call) {
        int slot = find_position(app.tables, station_key(call));
        return slot < 0 ? std::string() : app.tables.posits.record(slot);
    }
};

std::string rec(std::string_view call, std::string_view tail) {
    return fit(station_key(call) + std::string(kDtg) + std::string(tail), kPositsWidth);
}

// ---------------------------------------------------------------- the forms

struct FormCase {
    const char* name;
    const char* report;
    const char* tail;     // record from column 18; nullptr: not a position; "": refused
    const char* comment;  // comment text, what a new station's LATEST text becomes
};

class DecodeForms : public DecodeTest, public ::testing::WithParamInterface<FormCase> {};

TEST_P(DecodeForms, RecordAndCommentText) {
    const FormCase& c = GetParam();
    bool taken = false;
    DecodeResult r = decode("N1ABC", c.report, &taken);
    if (!c.tail) {
        EXPECT_FALSE(taken);
        EXPECT_EQ(r.report, c.report);  // reception keeps the report as a status text
        EXPECT_TRUE(r.new_record.empty());
        EXPECT_EQ(app.tables.posits.count(), 0);
        return;
    }
    ASSERT_TRUE(taken);
    if (!*c.tail) {
        // The layout of a position, but no place on the earth.
        EXPECT_EQ(r.report, c.report);
        EXPECT_TRUE(r.new_record.empty());
        EXPECT_EQ(app.tables.posits.count(), 0);
        return;
    }
    EXPECT_EQ(posits_of("N1ABC"), rec("N1ABC", c.tail));
    // The station was new: the comment is handed back as its text.
    EXPECT_TRUE(r.new_record.empty());
    EXPECT_EQ(r.report, c.comment);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, DecodeForms,
    ::testing::Values(
        // Course and speed right after the symbol: the comment from 36.
        FormCase{"TimedCourseSpeed", "@011230/4012.34N/10530.12W>045/030/Mobile",
                 "@011230/4012.34N/10530.12W>045/030/Mobile", "@011230/Mobile"},
        // The sample with a "/" before the course: position 31 is no "/",
        // so the comment runs from 28; the record still holds it all.
        FormCase{"TimedSlashBeforeCourse", "@011230/4012.34N/10530.12W>/045/030/Mobile",
                 "@011230/4012.34N/10530.12W>/045/030/Mobile", "@011230//045/030/Mobile"},
        FormCase{"TimedUtc", "z011230/4012.34S/10530.12E-Home", "z011230/4012.34S/10530.12E-Home",
                 "z011230/Home"},
        FormCase{"Object", "*011230/4012.34N/10530.12W'Lost dog", "*011230/4012.34N/10530.12W'Lost dog",
                 "*011230/Lost dog"},
        FormCase{"KilledObject", "*011230/4012.34N_10530.12W'Found", "*011230/4012.34N_10530.12W'Found",
                 "*011230/Found"},
        FormCase{"TimedNoSymbol", "@011230/4012.34N/10530.12W", "@011230/4012.34N/10530.12W", "@011230/"},
        // Bad digits and a blank latitude hemisphere are stored as received;
        // ranges off the earth and a blank where the longitude ends are not.
        FormCase{"LettersInDigits", "@011230/40AB.34N/105X0.12W>x", "@011230/40AB.34N/105X0.12W>x", "@011230/x"},
        FormCase{"OutOfRange", "@011230/9975.99N/19999.99W>", "", nullptr},
        FormCase{"MinutesOf60", "@011230/4060.00N/10530.12W>", "", nullptr},
        FormCase{"BlankLatitudeHemisphere", "@011230/4012.34 /10530.12W>", "@011230/4012.34 /10530.12W>", "@011230/"},
        FormCase{"BlankLongitudeHemisphere", "@011230/4012.34N/10530.12 >", "", nullptr},
        FormCase{"TimedNoSlashAt8", "@0112304012.34N/10530.12W>x", nullptr, nullptr},
        FormCase{"TimedBadMarkAt17", "@011230/4012.34N-10530.12W>x", nullptr, nullptr},
        // A hemisphere letter left out shifts the "/" to 16.
        FormCase{"TimedHemisphereMissing", "@011230/4012.34/10530.12W>x", nullptr, nullptr},
        FormCase{"StatusText", "Hello world", nullptr, nullptr},
        FormCase{"Untimed", "!4012.34N/10530.12W-Home", "!******/4012.34N/10530.12W-Home", "Home"},
        FormCase{"UntimedAfterText", "Hello !4012.34N/10530.12W-", "!******/4012.34N/10530.12W-",
                 "Hello !4012.34N/10530.12W-"},
        // The untimed form is recognized only with "/" after the latitude.
        FormCase{"UntimedKilledNotRecognized", "!4012.34N_10530.12W-", nullptr, nullptr},
        FormCase{"Grid4", "[FM18]Hello", "!******/3810   N/07728   WGrid SQ rept (not shown below 128 mi)", ""},
        FormCase{"Grid6", "[FM18sx]", "!******/3858.5 N/07629.4 W?Grid SQ rept (not shown below 8 mi)", ""},
        FormCase{"GridNoBracket", "[FM1", nullptr, nullptr},
        FormCase{"GridBracketAt7", "[FM18s]", nullptr, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DecodeTest, TimedSampleColumns) {
    decode("N1ABC", "@011230/4012.34N/10530.12W>045/030/Mobile");
    std::string r = posits_of("N1ABC");
    EXPECT_EQ(columns(r, pc::kRecvTime, pc::kRecvTimeLen), "151200");
    EXPECT_EQ(columns(r, pc::kKind, 1), "@");
    EXPECT_EQ(columns(r, pc::kReportTime, pc::kReportTimeLen), "011230");
    EXPECT_EQ(columns(r, pc::kLatField, pc::kLatFieldLen), "4012.34N");
    EXPECT_EQ(columns(r, pc::kLiveMark, 1), "/");
    EXPECT_EQ(columns(r, pc::kLonField, pc::kLonFieldLen), "10530.12W");
    EXPECT_EQ(columns(r, pc::kSymbol, 1), ">");
    EXPECT_EQ(columns(r, pc::kCourse, pc::kCourseLen), "045");
    EXPECT_EQ(columns(r, pc::kSpeed, pc::kSpeedLen), "030");
    EXPECT_EQ(rtrim(columns_from(r, pc::kCommentAfterCourse)), "Mobile");
    EXPECT_EQ(r.size(), size_t(kPositsWidth));
}

TEST_F(DecodeTest, GridSpreadUsesTheStationsCall) {
    // The spread of the sample: 38.1667 N, 77.40625 W from N0CALL's call.
    bool taken = false;
    decode("N0CALL", "[FM18]", &taken);
    ASSERT_TRUE(taken);
    EXPECT_EQ(columns(posits_of("N0CALL"), pc::kPosition, pc::kPositionLen), "/3810   N/07724   W");
    EXPECT_EQ(columns(posits_of("N0CALL"), pc::kSymbol, 1), "G");
}

TEST_F(DecodeTest, LongReportIsCutAtTheRecordWidth) {
    std::string comment(100, 'x');
    decode("N1ABC", "@011230/4012.34N/10530.12W>" + comment);
    std::string r = posits_of("N1ABC");
    EXPECT_EQ(r.size(), size_t(kPositsWidth));
    EXPECT_EQ(columns_from(r, pc::kCommentPlain), std::string(36, 'x'));
}

// ---------------------------------------------------------------- the store

TEST_F(DecodeTest, FirstReportAddsPositsAndHandsTheCommentToLatest) {
    DecodeResult r = decode("N1ABC", "@011230/4012.34N/10530.12W>045/030/Mobile");
    EXPECT_EQ(app.tables.posits.count(), 1);
    EXPECT_EQ(app.tables.status_tag, "Add:");
    EXPECT_TRUE(r.new_record.empty());
    EXPECT_EQ(r.report, "@011230/Mobile");
    // The LATEST text is reception's to store; here it still reads NEW.
    EXPECT_TRUE(latest_is_new(app.tables.latest.record(1)));
}

TEST_F(DecodeTest, KnownStationWithSameCommentIsHeardNow) {
    decode("N1ABC", "@011230/4012.34N/10530.12W>045/030/Mobile");
    int j = hear("N1ABC", "@011230/Mobile");
    test::set_time_group(app, "151215");
    DecodeResult r = decode("N1ABC", "@011245/4012.34N/10530.12W>045/030/Mobile");
    EXPECT_EQ(app.tables.status_tag, "Pos:");
    EXPECT_EQ(r.new_record, posits_of("N1ABC"));
    EXPECT_EQ(r.report, "@011245/4012.34N/10530.12W>045/030/Mobile");
    const std::string& l = app.tables.latest.record(j);
    EXPECT_EQ(columns(l, latest_col::kRecvTime, latest_col::kRecvTimeLen), "151215");
    EXPECT_EQ(rtrim(columns_from(l, latest_col::kText)), "@011230/Mobile");  // text unchanged
}

TEST_F(DecodeTest, KnownStationWithOtherTextKeepsItsTime) {
    int j = hear("N1ABC", "Beacon text");
    DecodeResult r = decode("N1ABC", "!4012.34N/10530.12W-Mobile");
    EXPECT_FALSE(r.new_record.empty());
    EXPECT_EQ(app.tables.latest.record(j), fit(station_key("N1ABC") + "140800 Beacon text", kLatestWidth));
}

TEST_F(DecodeTest, GridReportFromKnownStationCountsAsHeard) {
    int j = hear("N1ABC", "Beacon text");
    bool taken = false;
    DecodeResult r = decode("N1ABC", "[FM18]", &taken);
    EXPECT_TRUE(taken);
    EXPECT_FALSE(r.new_record.empty());
    EXPECT_EQ(columns(app.tables.latest.record(j), latest_col::kRecvTime, latest_col::kRecvTimeLen), "151200");
}

TEST_F(DecodeTest, SmallMoveOverwritesWithoutTrackPoint) {
    hear("N1ABC", "Mobile");
    decode("N1ABC", "@011230/4012.34N/10530.12W>Mobile");
    int points = app.tables.track_index;
    decode("N1ABC", "@011240/4012.37N/10530.10W>Mobile");
    EXPECT_EQ(app.tables.track_index, points);
    EXPECT_EQ(posits_of("N1ABC"), rec("N1ABC", "@011240/4012.37N/10530.10W>Mobile"));
    decode("N1ABC", "@011250/4012.45N/10530.10W>Mobile");
    EXPECT_EQ(app.tables.track_index, points + 1);
    EXPECT_EQ(app.tables.track[points + 1], posits_of("N1ABC"));
    EXPECT_EQ(app.tables.posits.count(), 1);
}

TEST_F(DecodeTest, ObjectNamedAsOwnStationLeavesSlotZero) {
    std::string own = app.tables.posits.record(0);
    // A relayed object "W9OWN" as reception hands it over: the object's key,
    // the real sender's LATEST slot.
    std::string key = station_key(kOwn);
    std::string report = "*011230/4012.34N/10530.12W>x";
    DecodeResult r;
    r.report = report;
    EXPECT_TRUE(decode_timed(app, Report{report, key, hear("N1ABC")}, r));
    EXPECT_TRUE(r.new_record.empty());
    EXPECT_EQ(r.report, report);  // the sender's text, nothing more
    EXPECT_EQ(app.tables.posits.record(0), own);
    EXPECT_EQ(app.tables.posits.count(), 0);
}

TEST_F(DecodeTest, NoLatestSlotStillStoresThePosition) {
    std::string report = "!4012.34N/10530.12W-Home";
    std::string key = station_key("N1ABC");
    DecodeResult r;
    EXPECT_TRUE(decode_untimed(app, Report{report, key, -1}, 1, r));
    EXPECT_EQ(r.new_record, posits_of("N1ABC"));
}

TEST_F(DecodeTest, UntimedWithoutItsLayoutIsRefused) {
    std::string key = station_key("N1ABC");
    DecodeResult r;
    for (std::string report : {"!4012.34N", "x4012.34N/10530.12W-", "!4012,34N/10530.12W-"}) {
        EXPECT_FALSE(decode_untimed(app, Report{report, key, hear("N1ABC")}, 1, r)) << report;
    }
    EXPECT_FALSE(decode_untimed(app, Report{"!4012.34N/1", key, hear("N1ABC")}, 40, r));
    EXPECT_FALSE(decode_untimed(app, Report{"!4012.34N/1", key, hear("N1ABC")}, -3, r));
    EXPECT_EQ(app.tables.posits.count(), 0);
}

// ---------------------------------------------------------------- relayed objects

TEST_F(DecodeTest, RelayedObjectRecordCarriesTheRelayMark) {
    // The report as reception rewrites it: from the "*" on, 80 blanks added,
    // "<" + last 3 of the sender + ">" over positions 59-63.
    std::string report = "*011230/4012.34N/10530.12W'Lost dog" + std::string(80, ' ');
    report.replace(58, 5, "<ABC>");
    std::string key = station_key("DOG");
    int sender = hear("N0ABC", "Beacon text");
    DecodeResult r;
    r.report = report;
    ASSERT_TRUE(decode_timed(app, Report{report, key, sender}, r));
    std::string p = posits_of("DOG");
    EXPECT_EQ(r.new_record, p);
    EXPECT_EQ(p, rec("DOG", "*011230/4012.34N/10530.12W'Lost dog" + std::string(23, ' ') + "<ABC>"));
    EXPECT_EQ(columns(p, kRelayMarkColumn, 5), "<ABC>");
    EXPECT_EQ(find_position(app.tables, station_key("N0ABC")), -1);  // the sender has no position
}

// ---------------------------------------------------------------- cut short

// Every prefix of a valid report decodes without reading past it: it has
// the layout once the required characters are there, and it is stored once
// its position is whole; the record is then the key, time and report as far
// as it goes. A report cut inside its position stays the sender's text.
TEST_F(DecodeTest, ReportsCutAtEveryLength) {
    struct Full {
        std::string report;
        size_t layout;    // shortest prefix with the layout of a position
        size_t whole;     // shortest prefix whose position is whole
        std::string head; // what goes in front of the prefix in the record
        size_t skip;      // leading report characters not copied
    };
    std::vector<Full> reports = {
        {"@011230/4012.34N/10530.12W>045/030/Mobile home", 17, 26, "", 0},
        {"*011230/4012.34N_10530.12W'Killed object", 17, 26, "", 0},
        {"!4012.34N/10530.12W-Home", 10, 19, "!******/", 1},
        {"Hi !4012.34N/10530.12W-", 13, 22, "!******/", 4},
    };
    for (const Full& f : reports) {
        for (size_t n = 0; n <= f.report.size(); ++n) {
            SCOPED_TRACE(f.report.substr(0, n));
            reset();
            std::string cut = f.report.substr(0, n);
            bool taken = false;
            DecodeResult r = decode("N1ABC", cut, &taken);
            EXPECT_EQ(taken, n >= f.layout);
            if (n >= f.whole) {
                EXPECT_EQ(posits_of("N1ABC"), rec("N1ABC", f.head + cut.substr(f.skip)));
            } else {
                EXPECT_EQ(posits_of("N1ABC"), "");
                EXPECT_EQ(r.report, cut);
            }
        }
    }
    std::string grid = "[FM18sx]Comment";
    for (size_t n = 0; n <= grid.size(); ++n) {
        reset();
        bool taken = false;
        decode("N1ABC", grid.substr(0, n), &taken);
        EXPECT_EQ(taken, n >= 8) << n;
    }
}

}  // namespace
}  // namespace kova
