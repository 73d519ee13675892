/*
 * Feeds monitor lines into the link's receive path and checks what each leaves behind: the status
 * tag, the station tables, the log, the screen rows, the tones and the times of the next own
 * reports. A line is split into source, destination, path and report, the report is given a kind,
 * and the kind decides whether it becomes a text, a query, a message, an object or an NMEA
 * sentence. Tests of single steps build their own App or Packet, while the rest share the
 * ReceiveTest fixture and go through process_monitor_line or, for the serial port, receive_packet.
 * Table rows and screen columns count from 1, and a test that sends several lines depends on their
 * order.
 */
#include <gtest/gtest.h>

#include "support/table_rows.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "link/link_platform.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "link/receive.h"
#include "ui/link_keys.h"
#include "link/tnc.h"
#include "stations/tables.h"
#include "support/app_setup.h"

namespace kova {
namespace {

using test::LinkRig;

// The members below the rig are references into it, so the rig must stay declared first: it has to
// exist before they are bound.
struct ReceiveTest : ::testing::Test {
    LinkRig rig;
    App& app = rig.app;
    StationTables& t = rig.app.tables;

    std::string tag() const { return t.status_tag; }
    // Trailing blanks are trimmed here, so a test that cares about the full width of a record
    // reads it from the table itself.
    std::string latest(int i) const { return rtrim(t.latest.record(i)); }
    // The tables as a whole, to show that a rejected line changed nothing.
    std::string snapshot() const {
        // The slashes keep neighbouring numbers apart: counts of 1 and 12 give "1/12", not the
        // "112" that 11 and 2 would also give.
        std::string s = std::to_string(t.latest.count()) + "/" + std::to_string(t.posits.count()) + "/" +
                        std::to_string(t.all_index) + "/";
        // Rows 0 to 3 are read whatever the counts say, so a record written without raising its
        // count shows up too.
        for (int i = 0; i <= 3; ++i) s += t.latest.record(i) + t.latest[i].raw_header + t.posits.record(i);
        for (int i = 0; i <= 3; ++i) s += std::to_string(when_count(t, 0, i)) + ",";
        // The two send times belong to the snapshot because a query changes them without leaving a
        // text in the tables.
        return s + std::to_string(app.xmit.next_beacon) + std::to_string(app.xmit.next_posit);
    }
};

// ------------------------------------------------------------ header split

TEST(SplitHeader, FindsSourceDestinationAndReport) {
    test::LinkPlatform plat;
    App app(plat);
    // The own call is set blank-padded to nine characters, while the source in a line is not
    // padded; the "My:" case shows that the two still match.
    app.settings.own_call = "N0CALL   ";
    // An empty destination in a row means "not checked". The colon, report and path are compared
    // only for rows with an empty tag, that is for accepted lines.
    struct Case {
        std::string line;
        std::string tag, source, destination;
        int colon;
        std::string report;
        std::string path = "";
    } cases[] = {
        {"W1AW>KOVA,RELAY*,WIDE:hello", "", "W1AW", "KO", 22, "hello", "RELAY*,WIDE"},
        {"ABC>BEACON:xyz", "", "ABC", "BE", 11, "xyz"},
        {"ABCDEFGHI>ID:abc", "", "ABCDEFGHI", "ID", 13, "abc"},
        {"W1AW-15>CQ:abc", "", "W1AW-15", "CQ", 11, "abc"},
        {"ABCDEFGHIJ>KOVA:text", "No>:", "", "", 0, ""},   // 10 characters
        {"AB>KOVA:text", "No>:", "", "", 0, ""},           // 2 characters
        {">KOVA:text", "No>:", "", "", 0, ""},
        {"no header at all", "No>:", "", "", 0, ""},
        {"N0CALL>KOVA,RELAY*:mine", "My:", "N0CALL", "", 0, ""},
        {"W1AW>TEST:hello", "To?:", "W1AW", "TE", 0, ""},
        {"W1AW>KOVA", "Hdr?", "W1AW", "KO", 0, ""},
        {"W1AW>KOVA:ab", "Hdr?", "W1AW", "KO", 10, ""},     // fewer than 3 report characters
        {"W1AW>KOVA:abc", "", "W1AW", "KO", 10, "abc"},
        {"W1AW>K", "To?:", "W1AW", "K", 0, ""},
        {"W1AW>KO", "Hdr?", "W1AW", "KO", 0, ""},
    };
    for (auto& c : cases) {
        // A fresh Packet for each case keeps fields filled by one line from passing the checks of
        // the next.
        Packet p;
        p.line = c.line;
        EXPECT_EQ(std::string(split_header(app, p)), c.tag) << c.line;
        EXPECT_EQ(p.source, c.source) << c.line;
        if (!c.destination.empty()) {
            EXPECT_EQ(p.destination_prefix(), c.destination) << c.line;
        }
        if (c.tag.empty()) {
            // The colon is a column counted from 1. In "W1AW>KOVA:abc" the source takes columns 1
            // to 4, ">" is 5, the destination 6 to 9 and the colon 10, so the report starts at
            // column 11.
            EXPECT_EQ(p.colon, c.colon) << c.line;
            EXPECT_EQ(p.info, c.report) << c.line;
            EXPECT_EQ(p.path, c.path) << c.line;
            // The header includes its colon, which is why a 1-based colon column serves directly
            // as a length: colon 10 gives the ten characters "W1AW>KOVA:".
            EXPECT_EQ(std::string(p.header()), c.line.substr(0, size_t(c.colon))) << c.line;
            // The key is ten characters wide, the call padded to nine and one more blank, so even
            // the nine-character "ABCDEFGHI" ends in a blank.
            EXPECT_EQ(p.key, pad(c.source, 9) + " ");
            EXPECT_EQ(p.type(), c.report[0]);
        }
    }
}

// The header is read once into its parts, and the report's kind with it.
TEST(SplitHeader, ReadsThePartsAndTheReportKind) {
    test::LinkPlatform plat;
    App app(plat);
    app.settings.own_call = "N0CALL   ";
    // The bang field is the column of the "!" within the report, counted from 1: in "Hello
    // !4012.34N" it is 7. It stays 0 for the kinds that do not start a position with "!".
    struct Case {
        std::string line;
        std::string destination, path;
        ReportKind kind;
        int bang = 0;
    } cases[] = {
        {"W1AW>KOVA,RELAY*,WIDE:@011230/4012.34N/10530.12W>Mobile", "KOVA", "RELAY*,WIDE", ReportKind::Timed},
        {"W1AW>BEACON:z011230/4012.34N/10530.12W>", "BEACON", "", ReportKind::Timed},
        {"W1AW>KOVA:!4012.34N/10530.12W-", "KOVA", "", ReportKind::Untimed, 1},
        {"W1AW>KOVA:Hello !4012.34N/10530.12W-", "KOVA", "", ReportKind::Untimed, 7},
        {"W1AW>KOVA:[FN42]hello", "KOVA", "", ReportKind::Grid},
        {"W1AW>KOVA:$GPGGA,123519,4807.038,N", "KOVA", "", ReportKind::Nmea},
        {"W1AW>KOVA:123519,4807.038,N,01131.000,E,1,08", "KOVA", "", ReportKind::BareGga},
        {"W1AW>KOVA,WIDE:N0CALL   :hello{1", "KOVA", "WIDE", ReportKind::Message},
        {"W1AW>APRS::N0CALL   :hello{12", "APRS", "", ReportKind::Message},
        {"W1AW>KOVA:HURRICANE*011230/2530.00N/08000.00W/Storm", "KOVA", "", ReportKind::RelayedObject},
        {"W1AW>KOVA:?KOVA?", "KOVA", "", ReportKind::Text},
        {"W1AW>KOVA:Just a beacon", "KOVA", "", ReportKind::Text},
        // A "!" in the header hides every later one.
        {"W1AW>KO!A:!4012.34N/10530.12W-", "KO!A", "", ReportKind::Text},
    };
    for (auto& c : cases) {
        Packet p;
        p.line = c.line;
        // ASSERT leaves the whole test at the first line that is refused, so the cases after it do
        // not run; the checks below would mean nothing on a half-filled packet.
        ASSERT_EQ(std::string(split_header(app, p)), "") << c.line;
        EXPECT_EQ(p.source, "W1AW") << c.line;
        EXPECT_EQ(p.destination, c.destination) << c.line;
        EXPECT_TRUE(p.destination_ended) << c.line;
        EXPECT_EQ(p.path, c.path) << c.line;
        // The search starts at index 6, past "W1AW>", and stops at the first colon. For
        // "W1AW>APRS::N0CALL" that is index 9, so the report keeps its own leading colon.
        EXPECT_EQ(p.info, c.line.substr(c.line.find(':', 6) + 1)) << c.line;
        EXPECT_EQ(int(p.kind), int(c.kind)) << c.line;
        EXPECT_EQ(p.bang, c.bang) << c.line;
    }
}

// The eight of the old channel and "AP", the destinations of today's
// position-reporting software.
TEST(AcceptedDestinations, AreTheEightPrefixesAndTodaysAP) {
    for (const char* d : {"BE", "KO", "MA", "ID", "CQ", "DF", "SK", "QS", "AP"})
        EXPECT_TRUE(accepted_destination(d)) << d;
    // The match is exact in case and length: "BEA" fails although it begins with "BE", so a caller
    // has to pass the two-character prefix and not the whole destination.
    for (const char* d : {"TE", "ap", "ko", "B", "", "BEA", "A"}) EXPECT_FALSE(accepted_destination(d)) << d;
}

// ------------------------------------------------------------ rejections

struct Rejection {
    // The name becomes part of the test's name, where GoogleTest permits letters, digits and
    // underscores but no blanks or punctuation.
    const char* name;
    std::string line;
    // False stands for a line that the time-out cut off before its line end came; it is refused
    // even if what did arrive would split properly.
    bool ended;
    std::string tag;
};

class Rejections : public ReceiveTest, public ::testing::WithParamInterface<Rejection> {};

// A refused line may leave its tag and nothing more. The snapshot is taken after the fixture is
// set up and compared after the line, so a station, count, log entry or send time added before the
// refusal fails the test.
TEST_P(Rejections, OnlySetTheTag) {
    const auto& c = GetParam();
    std::string before = snapshot();
    process_monitor_line(app, c.line, c.ended);
    EXPECT_EQ(tag(), c.tag);
    EXPECT_EQ(snapshot(), before);
    // A line over 12 characters shows its tag at row 25, column 1.
    if (c.line.size() > 12) {
        EXPECT_EQ(rig.plat.row(25).substr(0, c.tag.size()), c.tag);
    }
}

// Some lines sit right at a limit. "Long" is 10 + 119 = 129 characters, one too many. "NulInside"
// passes its length of 16, since a plain literal would end at the NUL and lose the character under
// test. "ShortAndSilent" has 7 characters, so its tag is checked but not looked for on the screen.
INSTANTIATE_TEST_SUITE_P(
    Cases, Rejections,
    ::testing::Values(
        Rejection{"Long", "W1AW>KOVA:" + std::string(119, 'x'), true, "Long"},
        Rejection{"NoSource", "W1AWKOVA:hello there", true, "No>:"},
        Rejection{"TenCharacterSource", "ABCDEFGHIJ>KOVA:hello", true, "No>:"},
        Rejection{"TwoCharacterSource", "AB>KOVA:hello there", true, "No>:"},
        Rejection{"Own", "N0CALL>KOVA,RELAY*:hello", true, "My:"},
        Rejection{"Destination", "W1AW>TEST:hello there", true, "To?:"},
        Rejection{"NoColon", "W1AW>KOVA,RELAY hello", true, "Hdr?"},
        Rejection{"ShortReport", "W1AW>KOVA,RELAY:ab", true, "Hdr?"},
        Rejection{"ControlInside", "W1AW>KOVA:hello\nthere", true, "Ctl?"},
        Rejection{"NulInside", std::string("W1AW>KOVA:hel\0lo", 16), true, "Ctl?"},
        Rejection{"CutByTheTimeOut", "W1AW>KOVA:@011230/4012.34N/105", false, "Tmo?"},
        Rejection{"ShortAndSilent", "W1AW>KO", true, "Hdr?"},
        Rejection{"KissFrameDropped", "KISS: bad address, frame dropped", true, "Adr?"},
        Rejection{"KissFrameInfoTooBig", "KISS: frame over the AX.25 limits, frame dropped", true, "Big?"}),
    [](const auto& info) { return std::string(info.param.name); });

// A station's raw sentence whose fields lie past the decoder's reach (a
// long path): the complaint is cut at column 80, and the screen does not
// scroll, so the map readout and the control panel keep their rows.
TEST_F(ReceiveTest, ASentenceBeyondReachNeverScrollsTheScreen) {
    choose_screen_mode(app);
    // Row 1 serves as a marker: a single scroll would push it off the screen, and would also move
    // the panel saved from row 24.
    write_at(app, 1, 1, " Rng   8 Miles");
    control_panel(app);
    std::string panel = rig.plat.row(24);
    std::string path = "KOVA";
    // Each of the seven relays adds eight characters, so the path is 4 + 56 = 60 long and the
    // sentence starts only at column 67.
    for (int i = 1; i <= 7; ++i) path += ",WIDE" + std::to_string(i) + "-" + std::to_string(i);
    std::string line = "W1AW>" + path + ":$GPRMC,123519,A,4807.038,N,01131.000,E,022.4,084.4,230394";
    // With 123 characters the line stays under the limit of 128. A longer one would be tagged
    // "Long" and would not get as far as the sentence decoder.
    ASSERT_LE(line.size(), 128u);
    process_monitor_line(app, line);
    EXPECT_EQ(rtrim(rig.plat.row(1)).substr(0, 14), " Rng   8 Miles");
    EXPECT_EQ(rig.plat.row(24), panel);
}

// The limit is 128 characters: 10 of header and 118 of text pass, and one character more is
// refused.
TEST_F(ReceiveTest, ALongLineIsTaggedAtOneHundredAndTwentyNine) {
    std::string at128 = "W1AW>KOVA:" + std::string(118, 'x');
    process_monitor_line(app, at128);
    EXPECT_EQ(tag(), "New:");
    process_monitor_line(app, at128 + "y");
    EXPECT_EQ(tag(), "Long");
}

// The line has exactly 12 characters, the longest that leaves row 25 alone. The tag is still set
// in the tables, so silence concerns the screen only.
TEST_F(ReceiveTest, ALineOfTwelveCharactersIsProcessedSilently) {
    write_at(app, 25, 1, "untouched");
    process_monitor_line(app, "AB>KOVA:text");
    EXPECT_EQ(tag(), "No>:");
    EXPECT_EQ(rig.plat.row(25).substr(0, 9), "untouched");
}

// These bytes are negative where char is signed, so a control-character test made by comparing
// with the blank must treat them as unsigned, or the line would be tagged "Ctl?".
TEST_F(ReceiveTest, HighBytesAreText) {
    process_monitor_line(app, "W1AW>KOVA:caf\xe9 \xfe\xff");
    EXPECT_EQ(tag(), "New:");
    EXPECT_EQ(latest(1), "W1AW      151200 caf\xe9 \xfe\xff");
}

// ------------------------------------------------------------ bookkeeping

TEST_F(ReceiveTest, ANewStationGetsItsTextRawHeaderAndCount) {
    process_monitor_line(app, "W1AW>KOVA,RELAY*,WIDE:Hello there");
    EXPECT_EQ(t.latest.count(), 1);
    // A record holds the call in columns 1 to 10, the time group in 11 to 16, a blank in 17 and
    // the text from 18 on.
    EXPECT_EQ(latest(1), "W1AW      151200 Hello there");
    EXPECT_EQ(rtrim(t.latest[1].raw_header), "W1AW>KOVA,RELAY*,WIDE:");
    EXPECT_EQ(when_count(t, t.hour_slot, 1), 1);
    EXPECT_EQ(t.all_index, 1);
    EXPECT_EQ(rtrim(t.all[1]), "W1AW      151200 Hello there");
    EXPECT_EQ(tag(), "New:");
    EXPECT_EQ(rig.plat.row(25).substr(0, 4), "New:");
    // Row 25 shows the line itself right after the four-character tag: 22 characters of header and
    // the first 8 of the text make the 30 compared.
    EXPECT_EQ(rig.plat.row(25).substr(4, 30), "W1AW>KOVA,RELAY*,WIDE:Hello th");
    EXPECT_EQ(rig.plat.row(24).substr(0, 32), "Bcn:W1AW      151200 Hello there");
    ASSERT_EQ(rig.plat.tones.size(), 1u);
    EXPECT_EQ(rig.plat.tones[0].frequency, 1200);
    EXPECT_EQ(rig.plat.tones[0].ticks, 3);
}

// The TNC's prompt can run straight into the next line. Both prompts are stripped before the
// split, in any number and mixture, so they reach neither the call nor the stored raw header.
TEST_F(ReceiveTest, AGluedPromptIsIgnored) {
    for (const char* prompt : {"cmd:", "pms:"}) {
        process_monitor_line(app, std::string(prompt) + "W1AW>KOVA:Hello there");
        EXPECT_EQ(latest(1), "W1AW      151200 Hello there") << prompt;
        EXPECT_EQ(rtrim(t.latest[1].raw_header), "W1AW>KOVA:");
    }
    EXPECT_EQ(t.latest.count(), 1);
    process_monitor_line(app, "cmd:cmd:pms:cmd:K1ABC>KOVA:After many prompts");
    EXPECT_EQ(latest(2), "K1ABC     151200 After many prompts");
}

TEST_F(ReceiveTest, ARepeatedBeaconUpdatesItsTimeButIsLoggedOnce) {
    process_monitor_line(app, "W1AW>BEACON:Same old text");
    test::set_time_group(app, "151230");
    rig.plat.tones.clear();
    // The row is blanked and the tones are cleared so that anything found there afterwards must
    // come from the second line.
    write_at(app, 24, 1, std::string(80, ' '));
    process_monitor_line(app, "W1AW>BEACON:Same old text");
    EXPECT_EQ(tag(), "BCN:");
    EXPECT_EQ(latest(1), "W1AW      151230 Same old text");
    EXPECT_EQ(t.all_index, 1);
    EXPECT_TRUE(rig.plat.tones.empty());
    EXPECT_EQ(rig.plat.row(24), std::string(80, ' ')) << "not announced again";
    // The count of times heard goes up to 2 although the log stays at 1 entry: a repeat counts as
    // activity but not as news.
    EXPECT_EQ(when_count(t, t.hour_slot, 1), 2);
}

// Records are padded with blanks, so blanks at the end of a text cannot be told from the padding.
// Comparing them would log the same beacon again at each repeat.
TEST_F(ReceiveTest, TrailingBlanksDoNotMakeANewText) {
    process_monitor_line(app, "W1AW>BEACON:Text with blanks   ");
    process_monitor_line(app, "W1AW>BEACON:Text with blanks   ");
    EXPECT_EQ(t.all_index, 1);
}

// The new text is the tail of the stored one, so the comparison has to cover the whole text from
// its start; a search within the record would call it a repeat.
TEST_F(ReceiveTest, ATextThatEndsLikeTheOldOneIsNew) {
    process_monitor_line(app, "W1AW>BEACON:KOVA 3.08 on line.");
    process_monitor_line(app, "W1AW>BEACON:on line.");
    EXPECT_EQ(tag(), "New:");
    EXPECT_EQ(t.all_index, 2);
}

// Of the 115 characters 111 fit, as the record is 17 + 111 = 128 wide. The comparison must allow
// for that cut, or a long beacon would look new each time.
TEST_F(ReceiveTest, ALongRepeatedTextIsLoggedOnce) {
    std::string text(115, 'x');  // more than the 111 columns the record holds
    process_monitor_line(app, "ABC>KO:" + text);
    process_monitor_line(app, "ABC>KO:" + text);
    EXPECT_EQ(t.all_index, 1);
    EXPECT_EQ(t.latest.record(1).size(), 128u);
}

TEST_F(ReceiveTest, TheIdRuleKeepsAKnownText) {
    process_monitor_line(app, "W1AW>ID:First text");  // a new station takes any text
    EXPECT_EQ(latest(1), "W1AW      151200 First text");
    std::string before = snapshot();
    test::set_time_group(app, "151230");
    // A different text sent to ID leaves a known station's record as it was, its time included: it
    // still reads 151200 although the clock is at 151230.
    process_monitor_line(app, "W1AW>ID:W1AW/R RELAY/D");
    EXPECT_EQ(latest(1), "W1AW      151200 First text");
    EXPECT_EQ(t.all_index, 1);
    process_monitor_line(app, "W1AW>ID:First text");  // the same text only refreshes the time
    EXPECT_EQ(latest(1), "W1AW      151230 First text");
    EXPECT_EQ(t.all_index, 1);
    process_monitor_line(app, "W1AW>BEACON:Second text");
    EXPECT_EQ(latest(1), "W1AW      151230 Second text");
}

// One row pairs a destination and a setting of the switch with the tag and the number of log
// entries they should give.
struct BcnsCase {
    std::string destination;
    double bcns;
    std::string tag;
    int logged;
};

class Bcns : public ReceiveTest, public ::testing::WithParamInterface<BcnsCase> {};

TEST_P(Bcns, FiltersDestinationsAndLogging) {
    const auto& c = GetParam();
    app.settings.bcns = c.bcns;
    process_monitor_line(app, "W1AW>" + c.destination + ",RELAY*:A status text");
    EXPECT_EQ(tag(), c.tag);
    EXPECT_EQ(t.all_index, c.logged);
    // Only the refused "To?:" case leaves the station table empty. With the switch at 0 the
    // station is entered even though nothing is logged.
    EXPECT_EQ(t.latest.count(), c.tag == "To?:" ? 0 : 1);
}

// At -1 the destination prefix is checked and new texts are logged, so "QST" passes by its "QS".
// At 0 even "TEST" is taken, with the tag "BCN:" and no log entry.
INSTANTIATE_TEST_SUITE_P(Switch, Bcns,
                         ::testing::Values(BcnsCase{"TEST", -1, "To?:", 0}, BcnsCase{"BEACON", -1, "New:", 1},
                                           BcnsCase{"KOVA", -1, "New:", 1}, BcnsCase{"QST", -1, "New:", 1},
                                           BcnsCase{"TEST", 0, "BCN:", 0}, BcnsCase{"BEACON", 0, "BCN:", 0},
                                           BcnsCase{"APRS", 0, "BCN:", 0}));

// With the LATEST display on, row 24 must not get the "Bcn:" announcement that a new text brings
// on the other screen.
TEST_F(ReceiveTest, OnTheLatestScreenTheStationsLineIsRewrittenInstead) {
    test::show_screen(app, DisplayMode::Latest);
    process_monitor_line(app, "W1AW>BEACON:Hello there");
    EXPECT_EQ(rig.plat.row(24).substr(0, 4), "    ");
}

// ------------------------------------------------------------ queries

TEST_F(ReceiveTest, AKovaQueryInAnyCaseSchedulesEveryOwnReport) {
    t.posits.resize(2);
    for (const char* q : {"?KOVA?", "?kova?", "?KoVa? please"}) {
        // The times go back to 0 for each query, so a spelling that is not recognized cannot pass
        // on the schedule left by the one before.
        app.xmit.next_beacon = app.xmit.next_posit = 0;
        row(t.posits, 1).send_time = row(t.posits, 2).send_time = 0;
        double now = rig.plat.clk.seconds();
        process_monitor_line(app, std::string("W1AW>KOVA:") + q);
        EXPECT_EQ(tag(), "KOV:") << q;
        EXPECT_GE(app.xmit.next_beacon, now + 10) << q;
        // The delay is 10 seconds plus a random part under 120, and one draw serves the beacon,
        // the position and each table entry, as the equalities below show.
        EXPECT_LT(app.xmit.next_beacon, now + 130) << q;
        EXPECT_EQ(app.xmit.next_posit, app.xmit.next_beacon);
        EXPECT_EQ(t.posits[1].send_time, app.xmit.next_beacon);
        EXPECT_EQ(t.posits[2].send_time, app.xmit.next_beacon);
        EXPECT_EQ(t.posits[3].send_time, 0) << "only entries 1..count";
        // "NEW" is what a station's record holds until it has sent a text. The query enters the
        // sender in the table but must not be kept as its text.
        EXPECT_EQ(latest(1), "W1AW      151200 NEW") << "a query is not a text";
    }
}

TEST_F(ReceiveTest, ScheduleRepliesUsesTheTimingFactorAndTheFactor) {
    double now = rig.plat.clk.seconds();
    // A factor of 0 removes the random part and leaves the fixed 10 seconds, which makes the
    // result exact.
    schedule_replies(app, 0);
    EXPECT_EQ(app.xmit.next_beacon, now + 10);
    app.settings.hf = true;
    double latest_seen = 0;
    // One draw proves little about a random spread. If the spread had not doubled, no delay could
    // reach 130; with it doubled, 200 draws all staying that low is next to impossible.
    for (int i = 0; i < 200; ++i) {
        schedule_replies(app, 1);
        double d = app.xmit.next_beacon - now;
        EXPECT_EQ(d, std::floor(d));
        EXPECT_GE(d, 10);
        EXPECT_LT(d, 250);
        latest_seen = std::max(latest_seen, d);
    }
    EXPECT_GT(latest_seen, 130) << "on HF the spread doubles";
}

TEST_F(ReceiveTest, AWeatherQuerySchedulesOnlyTheOwnPosition) {
    app.xmit.next_beacon = 5000;
    double now = rig.plat.clk.seconds();
    process_monitor_line(app, "W1AW>KOVA:?WX? anyone");
    // The beacon time was set to 5000 beforehand to show that this query leaves it alone. The
    // position follows within 10 seconds, without the longer wait of the general query.
    EXPECT_EQ(app.xmit.next_beacon, 5000);
    EXPECT_GE(app.xmit.next_posit, now);
    EXPECT_LT(app.xmit.next_posit, now + 10);
    EXPECT_EQ(latest(1), "W1AW      151200 NEW");
}

TEST_F(ReceiveTest, APingIsIgnored) {
    process_monitor_line(app, "W1AW>KOVA:Ping! (test pkt via RELAY)");
    EXPECT_EQ(tag(), "KOV:");
    EXPECT_EQ(latest(1), "W1AW      151200 NEW");
    EXPECT_EQ(t.all_index, 0);
}

// ------------------------------------------------------------ reports handed on

TEST_F(ReceiveTest, AMessageIsHandedOnWithoutAText) {
    process_monitor_line(app, "W1AW>KOVA:N0CALL   :Hello{3");
    EXPECT_EQ(tag(), "Msg:");
    EXPECT_EQ(latest(1), "W1AW      151200 NEW");
    // Logged as a message, not as the station's text.
    EXPECT_EQ(t.all_index, 1);
    // The log keeps the sender and the message after its colon; the addressee and the "{3" at the
    // end are dropped.
    EXPECT_EQ(rtrim(t.all[1]), "W1AW      :Hello");
}

TEST_F(ReceiveTest, ARelayedObjectKeepsTheLatestEntryOfItsRealSender) {
    // The object is the POSITS station; its comment becomes the text of the
    // sender, which had none yet.
    process_monitor_line(app, "W1AW>KOVA,RELAY*:HURRICANE*011230/2530.00N/08000.00W/Storm");
    EXPECT_EQ(t.latest.count(), 1);
    EXPECT_EQ(columns(t.posits.record(1), 1, 10), "HURRICANE ");
    EXPECT_EQ(columns(t.latest.record(1), 1, 10), "W1AW      ");
    EXPECT_EQ(rtrim(t.latest[1].raw_header), "W1AW>KOVA,RELAY*:");
    // The text of an object is its time group and comment with the position cut out: 13 characters
    // and 21 blanks fill the 34 columns compared.
    EXPECT_EQ(columns(t.latest.record(1), 18, 34), "*011230/Storm" + std::string(21, ' '));
    // The sender is found again under its own call.
    process_monitor_line(app, "W1AW>KOVA:Plain beacon");
    // The count stays at 1 because the entry was filed under W1AW and not under the object's name;
    // otherwise this beacon would add a second station.
    EXPECT_EQ(t.latest.count(), 1);
}

TEST(RelayedObject, TheObjectBecomesTheSourceAndTheRelayIsMarked) {
    Packet p;
    p.line = "W1AW-9>KOVA,RELAY*:HURRICANE*011230/2530.00N/08000.00W/Storm";
    p.source = "W1AW-9";
    // The split is not run here, so its results are set by hand as 1-based columns: "W1AW-9" puts
    // the ">" at 7 and the path ends with the colon at 19.
    p.gt = 7;
    p.colon = 19;
    p.info = std::string(columns_from(p.line, 20));
    rewrite_relayed_object(p);
    EXPECT_EQ(p.kind, ReportKind::Timed);
    EXPECT_EQ(p.key, "HURRICANE ");
    // The ten-character key replaces the six-character call, so the header is 10 + 13 = 23 long
    // and the colon has to move with it.
    EXPECT_EQ(p.colon, 10 + 13);
    EXPECT_EQ(columns(p.line, 1, 24), "HURRICANE >KOVA,RELAY*:*");
    EXPECT_EQ(p.type(), '*');
    EXPECT_EQ(columns(p.info, 1, 33), "*011230/2530.00N/08000.00W/Storm ");
    // The mark holds the last three characters of the real sender's call, "W-9" from "W1AW-9",
    // since the object's name has taken the place of the source.
    EXPECT_EQ(columns(p.info, 59, 5), "<W-9>");
    // Report position 59 is POSITS column 76 once the decoder builds the record.
    EXPECT_EQ(17 + 59, 76);
    // The 32 characters of the report are followed by 80 more, 112 in all, which leaves room for
    // the mark at columns 59 to 63.
    EXPECT_EQ(p.info.size(), size_t(33 - 1 + 80));
}

// The sentence has lost its "$GPGGA," start, so it is known by N or S and E or W after the commas.
// Field widths may vary within bounds: "4807.0380000" puts the latitude's comma at column 20, past
// the limit of 17. Empty and cut reports must give false without reading past their end.
TEST(BareGga, IsRecognizedByItsHemisphereFields) {
    struct Case {
        std::string report;
        bool gga;
    } cases[] = {
        {"123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47", true},
        {"123519,4807.03,S,12131.00,W,1,08", true},
        {"123519,4807.038,X,01131.000,E,1", false},
        {"123519,4807.038,N,01131.000,Q,1", false},
        {"123519,4807.0380000,N,01131.000,E,1", false},  // latitude comma past 17
        {"123519,4807.038,N,0113100000000.000,E,1", false},  // longitude comma past 30
        {"123519,", false},
        {"", false},
    };
    for (auto& c : cases) EXPECT_EQ(bare_gga_body(c.report), c.gga) << c.report;
}

TEST_F(ReceiveTest, NmeaSentencesAreTaggedByTheirType) {
    process_monitor_line(app, "W1AW>KOVA:$GPRMC,123519,A,4807.038,N,01131.000,E");
    EXPECT_EQ(tag(), "RMC:");
    process_monitor_line(app, "W1AW>KOVA:123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M");
    EXPECT_EQ(tag(), "GGA:");
    EXPECT_EQ(latest(1), "W1AW      151200 NEW");
    // This sentence has no header of its own. It is taken as a second line and credited to W1AW,
    // the station heard just before, so the order of the lines matters here.
    process_monitor_line(app, "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K");
    EXPECT_EQ(tag(), "LN2:");
    EXPECT_EQ(app.link.nmea_call, "W1AW      ");
    app.settings.spm = true;
    process_monitor_line(app, "$GPGGA,123519,4807.038,N,01131.000,E,1,08");
    EXPECT_EQ(tag(), "SPM:");
    // With the switch on, sentences without a header get a different tag, and they still add no
    // station.
    EXPECT_EQ(t.latest.count(), 1);
}

// ------------------------------------------------------------ the port

TEST_F(ReceiveTest, EveryLineOfABurstIsTaken) {
    rig.says("W1AW>KOVA:First station\r\nK1ABC>KOVA:Second station\r\n");
    rig.plat.clk.advance(0.01);
    receive_packet(app);
    EXPECT_EQ(t.latest.count(), 2);
    EXPECT_EQ(latest(2), "K1ABC     151200 Second station");
    // A line ends at its CR, so the LF of the last pair waits in the buffer. It has to be skipped
    // before the next line, as the one in the middle of the burst was, or it would count as a
    // control character.
    EXPECT_EQ(app.link.buffer, "\n");
}

// The line stops in the middle of the longitude. After about one second of waiting it is given up
// whole, because storing the part that came would put the station in the wrong place.
TEST_F(ReceiveTest, ALineThatNeverEndsChangesNothing) {
    rig.says("W1AW>KOVA:@011230/4012.34N/105");
    rig.plat.clk.advance(0.01);
    std::string before = snapshot();
    double start = rig.plat.clk.monotonic();
    receive_packet(app);
    EXPECT_NEAR(rig.plat.clk.monotonic() - start, 1, 0.02);
    EXPECT_EQ(tag(), "Tmo?");
    EXPECT_EQ(snapshot(), before);
    EXPECT_EQ(rig.plat.idle_waits, 0);
}

// The raw view shows lines before they are judged: this one goes to a destination that is refused,
// yet it appears on row 24.
TEST_F(ReceiveTest, RawViewShowsEveryLineOnRow24) {
    raw_packet_view(app);
    EXPECT_EQ(rig.plat.row(25), std::string(kViewBanner));
    process_monitor_line(app, "W1AW>TEST:anything at all");
    EXPECT_EQ(rig.plat.row(24).substr(0, 25), "W1AW>TEST:anything at all");
    EXPECT_EQ(rig.plat.row(25), std::string(kViewBanner)) << "row-25 messages wait while the view is on";
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

// Pieces without a line end arrive 0.4 seconds apart for 80 seconds. Each gap is shorter than the
// one-second wait, so a limit that starts afresh with each piece would hold the caller for the
// whole stream; the call has to return within 5 seconds.
TEST_F(ReceiveTest, ANeverEndingStreamLetsTheMainLoopRunAgain) {
    for (int i = 0; i < 200; ++i) rig.says("noise", 0.4 * i);
    rig.plat.clk.advance(0.01);
    double start = rig.plat.clk.monotonic();
    receive_packet(app);
    EXPECT_LT(rig.plat.clk.monotonic() - start, 5);
    EXPECT_EQ(tag(), "Tmo?");
    EXPECT_EQ(t.latest.count(), 0);
}

}  // namespace
}  // namespace kova
