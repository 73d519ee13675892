/*
 * Checks how station entries are made and changed, first in the functions that turn typed text
 * into record fields, then in whole dialogues driven by queued keys. The answers must be queued
 * before the command starts, because a single dispatch_key or change_entry call reads them all and
 * returns only when the dialogue is over. Results are then read from the POSITS and LATEST
 * records, the track, the screen rows and the edit history. Tests of an abandoned entry compare a
 * Snapshot from before the command with one from after it.
 */
#include "support/table_rows.h"
#include "ui/entry.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "instruments/coords.h"
#include "map/map_state.h"
#include "stations/tables.h"
#include "support/app_setup.h"
#include "support/fake_platform.h"
#include "ui/dispatcher.h"

namespace kova {
namespace {

TEST(ManualEntryLimit, RefusedWithTheFullTablesNotice) {
    // Either table alone is enough to refuse: 60 rows in posits with latest empty, or 80 in latest
    // with posits empty. 59 and 79 together still pass, so the two counts are not added up.
    struct Case { int posits, latest; bool refused; } cases[] = {
        {59, 79, false}, {60, 0, true}, {0, 80, true}, {61, 81, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.posits) + " / " + std::to_string(c.latest));
        test::StillPlatform plat;
        App app{plat};
        app.tables.posits.resize(c.posits);
        app.tables.latest.resize(c.latest);
        EXPECT_EQ(refuse_when_full(app), c.refused);
        int cell = app.geo.cell;
        if (c.refused) {
            EXPECT_EQ(plat.row(23).substr(0, 79),
                      "***  ARRAYS ARE FULL.  DELETE SOME STATIONS FROM EITHER THE  P  or L  LISTS ***");
            EXPECT_EQ(plat.screen().pixel(0, 22 * cell - 1), 12);  // the prompt box, outlined red
            EXPECT_EQ(plat.screen().pixel(639, 23 * cell), 12);
        } else {
            EXPECT_EQ(plat.row(23), std::string(80, ' '));
            EXPECT_EQ(plat.screen().pixel(0, 22 * cell - 1), 0);
        }
        EXPECT_EQ(app.tables.posits.count(), c.posits);  // nothing added or dropped
        EXPECT_EQ(app.tables.latest.count(), c.latest);
    }
}


// ------------------------------------------------------------ answers

TEST(EntryAnswers, ThreeDigitFields) {
    // Blanks around the digits are dropped, short answers are zero-filled and long ones keep their
    // last three digits, so 1234 gives 234. A sign, point or letter refuses the whole answer. The
    // last case has too many digits for any built-in integer, so the digits must be handled as
    // text.
    const struct { const char* in; std::optional<std::string> out; } cases[] = {
        {"5", "005"}, {"1234", "234"}, {"999", "999"}, {" 7 ", "007"}, {"0", "000"},
        {"abc", std::nullopt}, {"-5", std::nullopt}, {"1.5", std::nullopt}, {"12a", std::nullopt},
        {"", std::nullopt}, {"   ", std::nullopt},
        {"11111111111111111111111111111111111111111111111111111111111111111111111111111123", "123"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(three_digit_answer(c.in), c.out);
    }
}

TEST(EntryAnswers, TimeIsZeroFilledToSixDigits) {
    EXPECT_EQ(time_answer("5"), "000005");
    EXPECT_EQ(time_answer("231530"), "231530");
    // Eight digits keep the last six, by the same rule as the three-digit fields.
    EXPECT_EQ(time_answer("12231530"), "231530");
    EXPECT_EQ(time_answer("23:15"), std::nullopt);
    EXPECT_EQ(time_answer("-1"), std::nullopt);
}

TEST(EntryAnswers, NameBecomesAStationKey) {
    // A key is ten columns wide: at most nine characters of the name, then at least one blank. The
    // case of the letters is kept.
    EXPECT_EQ(entry_name_key("BUOY1"), "BUOY1     ");
    EXPECT_EQ(entry_name_key("  buoy 2  "), "buoy 2    ");
    EXPECT_EQ(entry_name_key("ABCDEFGHIJKL"), "ABCDEFGHI ");  // the key's blank stays a blank
    // A blank name gives an empty string and not ten blanks, so a missing name can be told from a
    // key.
    EXPECT_EQ(entry_name_key("   "), "");
    EXPECT_EQ(entry_name_key(""), "");
    // Bytes outside printable ASCII are dropped and the rest closes up. The literal is split
    // because a B directly after \xc3 would be read as one more hex digit.
    EXPECT_EQ(entry_name_key("A\x7f\xc3" "B"), "AB        ");
}

TEST(EntryAnswers, CommentColumnAndLengthFollowCourseAndSpeed) {
    std::string still = fit("OBJ       231200 +231200/3900.00N/07630.00W/000/000/old", 80);
    std::string moving = still;
    // Only the course is non-zero here, which already makes the record count as moving. The course
    // and speed then keep columns 45 to 52 and the comment starts at 53.
    put_columns(moving, 45, "005/000/");
    std::string long_text(200, 'x');
    std::string a = with_comment(still, long_text);
    EXPECT_EQ(a.size(), 80u);
    EXPECT_EQ(a.substr(0, 44), still.substr(0, 44));
    // With course and speed both 000 the comment takes their place from column 45 and fills 35
    // columns, up to 79. Column 80 stays blank however long the comment is.
    EXPECT_EQ(a.substr(44, 35), std::string(35, 'x'));
    EXPECT_EQ(a.substr(79), " ");
    std::string b = with_comment(moving, long_text);
    EXPECT_EQ(b.substr(0, 52), moving.substr(0, 52));
    EXPECT_EQ(b.substr(52, 27), std::string(27, 'x'));
    EXPECT_EQ(b.substr(79), " ");
}

TEST(EntryHistory, KeepsTheLastTenAndDropsTheLast) {
    EntryState e;
    // Slots are used from 1 to 10. The eleventh and twelfth pushes each move the older entries
    // down by one, so R1 and R2 fall out and R3 ends in slot 1.
    for (int i = 1; i <= 12; ++i) push_edit_history(e, "R" + std::to_string(i));
    EXPECT_EQ(e.history_index, 10);
    EXPECT_EQ(e.history[1], "R3");
    EXPECT_EQ(e.history[10], "R12");
    drop_edit_history(e);
    EXPECT_EQ(e.history_index, 9);
    // Dropping must blank the slot as well as lower the index. On an empty history it leaves the
    // index at 0.
    EXPECT_EQ(e.history[10], "");
    EntryState empty;
    drop_edit_history(empty);
    EXPECT_EQ(empty.history_index, 0);
}

TEST(TypedPosition, OnlyPlacesOnTheEarth) {
    // The layout is fixed, so each digit, point, slash and letter must stand in its own column.
    // Ninety degrees of latitude passes only with zero minutes, as 9000.01N shows, and minutes
    // must stay below 60. Small hemisphere letters are accepted and returned as capitals.
    const struct { const char* in; std::optional<std::string> out; } cases[] = {
        {"/3830.00N/07715.00W", "/3830.00N/07715.00W"},
        {"/3830.00s/07715.00e", "/3830.00S/07715.00E"},
        {"/9000.00N/18000.00W", "/9000.00N/18000.00W"},
        {"/0000.00N/00000.00E", "/0000.00N/00000.00E"},
        {"/9100.00N/07715.00W", std::nullopt},  // latitude 91
        {"/9000.01N/07715.00W", std::nullopt},
        {"/3830.00N/18100.00W", std::nullopt},  // longitude 181
        {"/3860.00N/07715.00W", std::nullopt},  // 60 minutes
        {"/38x0.00N/07715.00W", std::nullopt},
        {"/3830.00X/07715.00W", std::nullopt},
        {"/3830,00N/07715.00W", std::nullopt},
        {"/-830.00N/07715.00W", std::nullopt},
        {"/3830.00N 07715.00W", std::nullopt},
        {"/3830.0N/07715.00W", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(checked_position_text(c.in), c.out);
    }
}

// ------------------------------------------------------------ the dialogue

using test::FakePlatform;

struct EntryTest : ::testing::Test {
    FakePlatform plat;
    App app{plat};
    EntryTest() {
        choose_screen_mode(app);
        test::set_time_group(app, "231200");
        plat.exit_when_idle = 99;  // a question with no key queued ends the test
        app.settings.tnc_kind = "TNC";
        // Row 0 holds the own station and is not included in count(), so W3OLD below lands in row
        // 1 and the count is 1.
        set_row(app.tables.posits, 0, fit("N0CALL    231200 !231200/3858.84N/07628.99W-Home", 80));
        set_row(app.tables.latest, 0, fit("N0CALL    231200 z231200/KOVA 3.08 on line.", 128));
        int k = add_position(app.tables, "W3OLD", "231100 ");
        set_row(app.tables.posits, k, fit("W3OLD     231100 !******/3901.00N/07631.00W>090/045/Old comment", 80));
        // Differs from the 5 that an entry sets, so a test can see that the interval was really
        // replaced.
        row(app.tables.posits, k).send_interval = 8;
        add_beacon_station(app.tables, "W3OLD", "231100 ");
        test::show_screen(app, DisplayMode::Map);
        // One minute away from W3OLD in both latitude and longitude, so a record shows whether its
        // position came from the cursor or was kept.
        app.coords.current_position_text = "/3900.00N/07630.00W";
    }
    // The command key, taken before the answers queued for it.
    void press(const std::string& k) {
        plat.keys.emplace_front(plat.clk.monotonic(), k);
        // The whole dialogue runs inside this call. A failed ASSERT here leaves only press, and
        // the calling test carries on.
        ASSERT_TRUE(dispatch_key(app));
    }
    // The answers of one whole dialogue after the name: symbol key, course,
    // speed, comment, time, confirmation.
    void answer(std::initializer_list<std::string> syms, const std::string& course, const std::string& speed,
                const std::string& comment, const std::string& time, const std::string& yn) {
        // Symbol choices are read as single keys, without Enter after them. Some symbols need two:
        // W and W give the underscore in the add test, while Enter alone keeps the symbol the
        // record has.
        for (const std::string& k : syms) plat.press(k);
        plat.type_line(course);
        plat.type_line(speed);
        plat.type_line(comment);
        plat.type_line(time);
        plat.type_line(yn);
    }
    // Equality compares every field, so a field added here is checked by all the tests that use
    // it. The edit history and the screen are not part of it and need checks of their own.
    struct Snapshot {
        std::vector<std::string> posits, latest;
        std::vector<double> send_time, send_interval;
        int posits_count, latest_count, track_index, hooked;
        bool unset;
        bool operator==(const Snapshot&) const = default;
    };
    Snapshot snap() const {
        const StationTables& t = app.tables;
        // The values follow the order in which the fields are declared. A new field needs its
        // value at the same place here.
        Snapshot s{{}, {}, {}, {}, t.posits.count(), t.latest.count(), t.track_index, t.hooked,
                   app.settings.own_position_unset};
        // Runs up to and including count(), because row 0 lies outside the count.
        for (int i = 0; i <= t.posits.count(); ++i) {
            s.posits.push_back(t.posits.record(i));
            s.send_time.push_back(t.posits[i].send_time);
            s.send_interval.push_back(t.posits[i].send_interval);
        }
        for (int j = 0; j <= t.latest.count(); ++j) s.latest.push_back(t.latest.record(j));
        return s;
    }
};

TEST_F(EntryTest, AddAtTheCursorMakesAnOwnObjectDueNow) {
    // The name is queued apart from answer() because a change to an existing entry does not ask
    // for it.
    plat.type_line("BUOY1");
    answer({"W", "W"}, "5", "1234", "Near the pier", "5", "y");
    press(key::extended(key::alt_scan('A')));
    StationTables& t = app.tables;
    ASSERT_EQ(t.posits.count(), 2);
    EXPECT_EQ(t.latest.count(), 2);
    // Course 5 is stored as 005, speed 1234 as 234 and time 5 as 000005. The 231200 in front is
    // the current time group, not the typed time.
    EXPECT_EQ(rtrim(t.posits.record(2)), "BUOY1     231200 +000005/3900.00N/07630.00W_005/234/Near the pier");
    EXPECT_EQ(rtrim(t.latest.record(2)), "BUOY1     231200 +000005/Near the pier");
    EXPECT_EQ(t.posits[2].send_interval, 5);
    // A send time equal to the present clock makes the new object due at once, without waiting out
    // its interval of 5.
    EXPECT_EQ(t.posits[2].send_time, plat.clk.seconds());
    EXPECT_EQ(t.hooked, 2);
    EXPECT_TRUE(app.screen.hooked);
    EXPECT_EQ(t.track_index, 1);  // stored as moved
    EXPECT_EQ(app.screen.last_command, "ADD");
    EXPECT_EQ(app.entry.history_index, 0);  // a TNC station starts the history again
    // An empty queue shows that the dialogue asked exactly as many questions as were answered.
    EXPECT_TRUE(plat.keys.empty());
}

}  // namespace
}  // namespace kova

namespace kova {
namespace {

TEST_F(EntryTest, NoAtTheConfirmationLeavesTheTablesAsTheyWere) {
    Snapshot before = snap();
    plat.type_line("BUOY1");
    answer({"O"}, "90", "10", "x", "", "n");
    press(key::extended(key::alt_scan('A')));
    EXPECT_TRUE(snap() == before);
    EXPECT_EQ(app.entry.history_index, 0);
    EXPECT_TRUE(plat.keys.empty());
}

TEST_F(EntryTest, OtherAnswersAtTheConfirmationBeepAndAskAgain) {
    plat.type_line("BUOY1");
    answer({"O"}, "", "", "", "", "maybe");
    plat.type_line("");
    plat.type_line("Y");
    press(key::extended(key::alt_scan('A')));
    // One beep is for "maybe" and one for the empty line, so Enter alone does not count as a yes.
    // The capital Y is then accepted.
    EXPECT_EQ(plat.beeps, 2);
    EXPECT_EQ(app.tables.posits.count(), 2);
}

// Esc at each prompt in turn gives up the whole entry.
TEST_F(EntryTest, EscAtAnyPromptChangesNothing) {
    // Each element is what one prompt takes, the symbol having two prompts. In round 3, for
    // example, the name and both symbol keys are answered and Esc comes at the course.
    const std::vector<std::string> steps = {"BUOY1\r", "W", "W", "5\r", "6\r", "note\r", "5\r", "y\r"};
    for (size_t at = 0; at < steps.size(); ++at) {
        SCOPED_TRACE(at);
        Snapshot before = snap();
        for (size_t i = 0; i < at; ++i)
            for (char c : steps[i]) plat.press(std::string(1, c));
        plat.press("\x1b");
        press(key::extended(key::alt_scan('A')));
        EXPECT_TRUE(snap() == before);
        EXPECT_TRUE(plat.keys.empty());
        EXPECT_EQ(app.entry.history_index, 0);
        EXPECT_EQ(plat.row(23), std::string(80, ' '));  // the prompt box closed
    }
}

TEST_F(EntryTest, BadAnswersKeepTheFieldAndSayWhy) {
    // The cases share one record and run in order. The last one really changes the course to 360,
    // so a case that expects 090 must come before it. 999 is a good three-digit answer but is
    // refused as a course above 360. A refused or empty time gives the current time group.
    const struct {
        const char* course;
        const char* speed;
        const char* time;
        const char* record;  // columns 18 on
        const char* notice;
    } cases[] = {
        {"abc", "", "", "+231200/3901.00N/07631.00W>090/045/Old comment", "Not a course (000 to 360): kept 090"},
        {"-5", "", "", "+231200/3901.00N/07631.00W>090/045/Old comment", "Not a course"},
        {"999", "", "", "+231200/3901.00N/07631.00W>090/045/Old comment", "Not a course"},
        {"   ", "", "", "+231200/3901.00N/07631.00W>090/045/Old comment", ""},
        {"", "fast", "", "+231200/3901.00N/07631.00W>090/045/Old comment", "Not a speed (digits): kept 045"},
        {"", "", "noon", "+231200/3901.00N/07631.00W>090/045/Old comment", "Not a DAY-TIME"},
        {"360", "-1", "", "+231200/3901.00N/07631.00W>360/045/Old comment", "Not a speed"},
    };
    // Off the map, so that the hooked display does not take row 22 after it.
    test::show_screen(app, DisplayMode::Other);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.course + std::string("|") + c.speed + "|" + c.time);
        // Clears the notice of the previous case, which could otherwise satisfy the check below.
        write_at(app, 22, 1, std::string(80, ' '));
        answer({"\r"}, c.course, c.speed, "", c.time, "y");
        change_entry(app, 1);
        EXPECT_EQ(rtrim(columns_from(app.tables.posits.record(1), 18)), c.record);
        // Only the length of the expected text is compared, so a case may give just the start of a
        // notice.
        EXPECT_EQ(plat.row(22).substr(0, strlen(c.notice)), c.notice);
    }
}

TEST_F(EntryTest, ChangeKeepsThePositionAndTheTrack) {
    app.coords.current_position_text = "/3800.00N/07700.00W";  // the cursor elsewhere
    app.tables.track_index = 1;
    // The track already ends with the record as it stands. The change must add its new text in
    // slot 2 and leave slot 1 with the old one.
    app.tables.track[1] = app.tables.posits.record(1);
    answer({"\r"}, "", "", "New comment", "", "y");
    change_entry(app, 1);
    EXPECT_EQ(rtrim(app.tables.posits.record(1)), "W3OLD     231200 +231200/3901.00N/07631.00W>090/045/New comment");
    EXPECT_EQ(app.tables.posits.count(), 1);
    EXPECT_EQ(app.tables.track_index, 2);
    EXPECT_EQ(rtrim(app.tables.track[1]), "W3OLD     231100 !******/3901.00N/07631.00W>090/045/Old comment");
    // The change starts the interval again at 5, from the 8 set by the fixture.
    EXPECT_EQ(app.tables.posits[1].send_interval, 5);
}

TEST_F(EntryTest, CourseAndSpeedZeroPutTheCommentAtColumn45) {
    answer({"\r"}, "0", "0", "", "", "y");
    change_entry(app, 1);
    // Two zeros are not stored as 000/000/. The old comment, kept by the empty answer, moves from
    // column 53 to column 45.
    EXPECT_EQ(rtrim(columns_from(app.tables.posits.record(1), 18)), "+231200/3901.00N/07631.00W>Old comment");
}

TEST_F(EntryTest, InsMovesTheHookedEntryToTheCursor) {
    app.screen.hooked = true;
    app.tables.hooked = 1;
    answer({"\r"}, "", "", "", "", "y");
    press(key::extended(key::kIns));
    // Columns 25 to 43 hold the position: a slash, eight characters of latitude, a slash and nine
    // of longitude.
    EXPECT_EQ(columns(app.tables.posits.record(1), 25, 19), app.coords.current_position_text);
    EXPECT_EQ(columns(app.tables.posits.record(1), 18, 1), "+");
    EXPECT_TRUE(app.screen.hooked);
}

TEST_F(EntryTest, ACursorOffTheEarthEntersNothing) {
    // 91 and -95 are bad latitudes beside a good longitude. 0 is a good latitude and selects the
    // bad longitude, 181.
    for (float lat : {91.0f, -95.0f, 0.0f}) {
        SCOPED_TRACE(lat);
        app.coords.cursor_lat = lat;
        app.coords.cursor_lon = lat == 0 ? 181.0f : 76.5f;
        app.screen.hooked = true;
        app.tables.hooked = 1;
        Snapshot before = snap();
        // No answers are queued, so the refusal has to come before the first question.
        press(key::extended(key::kIns));
        press(key::extended(key::alt_scan('A')));
        EXPECT_TRUE(snap() == before);
        EXPECT_EQ(plat.row(22).substr(0, 30), std::string(kCursorOffEarth).substr(0, 30));
    }
}

TEST_F(EntryTest, InsAfterTheFirstRunPlacesTheOwnStation) {
    app.settings.own_position_unset = true;
    // Nothing is hooked here. While the own position is unset, Ins works on row 0.
    answer({"\r"}, "", "", "", "", "y");
    press(key::extended(key::kIns));
    EXPECT_FALSE(app.settings.own_position_unset);
    EXPECT_EQ(columns(app.tables.posits.record(0), 25, 19), app.coords.current_position_text);
    EXPECT_EQ(app.tables.posits.count(), 1);
}

TEST_F(EntryTest, FixTypesTheOwnPosition) {
    app.settings.own_position_unset = true;
    plat.type_line("9100.00N");  // off the earth: asked again
    // The longitude is asked for even after a bad latitude, because the two are judged together.
    // Both are then asked again.
    plat.type_line("07715.00W");
    plat.type_line("3830.00n");
    plat.type_line("07715.00w");
    answer({"\r"}, "", "", "", "", "y");
    // Ctrl-F as its control code: 'F' is 70 and '@' is 64, which gives 6.
    press(std::string(1, char('F' - '@')));
    EXPECT_EQ(rtrim(app.tables.posits.record(0)), "N0CALL    231200 +231200/3830.00N/07715.00W-Home");
    EXPECT_FALSE(app.settings.own_position_unset);
    EXPECT_FALSE(app.screen.hooked);
    EXPECT_EQ(app.screen.last_command, "FIX");
    EXPECT_EQ(app.tables.posits.count(), 1);
}

TEST_F(EntryTest, TypedPositionEscOrTwoEmptyAnswersAddNothing) {
    for (bool esc : {true, false}) {
        Snapshot before = snap();
        if (esc) {
            plat.type_line("3830.00N");
            plat.press("\x1b");
        } else {
            // One empty answer does not end the dialogue. Both lines are read, as the empty queue
            // shows afterwards.
            plat.type_line("");
            plat.type_line("");
        }
        press(key::extended(key::alt_scan('D')));
        EXPECT_TRUE(snap() == before);
        EXPECT_TRUE(plat.keys.empty());
    }
}

TEST_F(EntryTest, FullTablesRefuseAnAddBeforeAnyQuestion) {
    app.tables.posits.resize(kDefaultSize.posits_full());
    press(key::extended(key::alt_scan('A')));
    press(key::extended(key::alt_scan('D')));
    EXPECT_EQ(app.tables.posits.count(), kDefaultSize.posits_full());
    EXPECT_EQ(plat.row(23).substr(0, 22), "***  ARRAYS ARE FULL. ");
}

TEST_F(EntryTest, NetworkModemKeepsTheHistoryAndShowsTheBanner) {
    app.settings.tnc_kind = "NET";
    for (int i = 0; i < 2; ++i) {
        // A longer row-25 text before it leaves nothing behind.
        write_at(app, 25, 1, std::string(80, '*'));
        answer({"\r"}, "", "", "", "", "y");
        change_entry(app, 1);
    }
    // Both changes stay in the history, while with the kind set to TNC the index goes back to 0
    // after an entry.
    EXPECT_EQ(app.entry.history_index, 2);
    EXPECT_EQ(plat.row(25), pad(kNetworkModemBanner, 80));
}

}  // namespace
}  // namespace kova
