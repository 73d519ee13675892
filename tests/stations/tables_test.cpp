/*
 * Checks the rules of the station tables at their default size: keys, look-ups, adds, stores,
 * deletes, sorting, hour counts, the ALL list and clearing. The fill helpers give each station
 * values worked out from its number, and the expect helpers recompute them, so after a move a test
 * can tell which station a slot holds and whether its companions came along. Slot 0 is the own
 * station and the lists proper start at slot 1. Tests of storing and logging go through an App on
 * a still platform, while the others work on bare tables.
 */
#include "support/table_rows.h"
#include "stations/tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/app.h"
#include "base/numbers.h"
#include "support/fake_platform.h"
#include "files/track_log.h"

namespace kova {
namespace {

namespace pc = posits_col;

// The trailing space is the seventh column of the time field; it parts the time from the text that
// an add writes after it.
constexpr std::string_view kDtg = "151200 ";

// A POSITS record as the decoders build it: key, receive time, kind "@",
// report time, position text, symbol, comment.
std::string posit(std::string_view name, std::string_view dtg = "151200",
                  std::string_view lat = "3830.00N", std::string_view lon = "07715.00W",
                  char symbol = '>', std::string_view comment = "test") {
    // With the default arguments the key takes columns 1 to 10, the receive time 11 to 16, "@" 18,
    // the report time 19 to 24, the latitude 26 to 33, the longitude 35 to 43 and the symbol 44.
    // The same time is used for receipt and report.
    std::string r = station_key(name) + std::string(dtg) + " @" + std::string(dtg) + "/" +
                    std::string(lat) + "/" + std::string(lon) + symbol + std::string(comment);
    // Stored records have the full width, so a test record must be padded or cut to it before the
    // two can be compared as whole strings.
    return fit(r, kPositsWidth);
}

std::string call_of(std::string_view rec) { return rtrim(columns(rec, 1, kKeyLen)); }

// Fills POSITS with stations S1..Sn, each with its own companions, so that
// moves can be traced: send time 100 + i, interval 10 + i, mark on odd i.
// Written directly, as manual entry and backup loading do, so a list can
// stand at its manual limit.
void fill_posits(StationTables& t, int n) {
    // The count is set first so that slots 1 to n are in use when their rows are written. Slot 0
    // is left as the test set it.
    t.posits.resize(n);
    for (int i = 1; i <= n; ++i) {
        int slot = i;
        set_row(t.posits, slot, posit("S" + std::to_string(i)));
        row(t.posits, slot).send_time = 100 + i;
        row(t.posits, slot).send_interval = 10 + i;
        row(t.posits, slot).mark = i % 2;
    }
}

// Slot and station are given apart because they differ after a move. For slot 3 and station 4 it
// expects S4, send time 104, interval 14 and no mark.
void expect_posits_entry(const StationTables& t, int slot, int station) {
    // The helper is called in loops, so a failure needs the slot number to be of use.
    SCOPED_TRACE("slot " + std::to_string(slot));
    EXPECT_EQ(call_of(t.posits.record(slot)), "S" + std::to_string(station));
    EXPECT_EQ(t.posits[slot].send_time, 100 + station);
    EXPECT_EQ(t.posits[slot].send_interval, 10 + station);
    EXPECT_EQ(t.posits[slot].mark, station % 2 == 1);
}

// LATEST stations B1..Bn with a raw header naming them and WHEN counts of
// i in hour slot 0 and 2i in hour slot 3.
void fill_latest(StationTables& t, int n) {
    t.latest.resize(n);
    for (int i = 1; i <= n; ++i) {
        int j = i;
        set_row(t.latest, j, fit(station_key("B" + std::to_string(i)) + "151200 NEW", kLatestWidth));
        row(t.latest, j).raw_header = fit("B" + std::to_string(i) + ">BEACON:", kHeaderWidth);
        // The two hour slots get different values, so counts that land in the wrong hour show up
        // as well as counts in the wrong row. B5 has 5 and 10.
        when_cell(t, 0, j) = int16_t(i);
        when_cell(t, 3, j) = int16_t(2 * i);
    }
}

// A LATEST entry is spread over its record, its raw header and a row of WHEN counts. Checking the
// three against one station number catches a move that leaves one of them behind.
void expect_latest_entry(const StationTables& t, int j, int station) {
    SCOPED_TRACE("LATEST slot " + std::to_string(j));
    EXPECT_EQ(call_of(t.latest.record(j)), "B" + std::to_string(station));
    EXPECT_EQ(rtrim(t.latest[j].raw_header), "B" + std::to_string(station) + ">BEACON:");
    EXPECT_EQ(when_count(t, 0, j), station);
    EXPECT_EQ(when_count(t, 3, j), 2 * station);
}

// ------------------------------------------------------------ keys and find

TEST(StationKey, CutPadAndCompareExactBytes) {
    // Nine characters are kept and the tenth column stays blank, so a key always ends in a space.
    EXPECT_EQ(station_key("W1AW"), "W1AW      ");
    EXPECT_EQ(station_key("ABCDEFGHIJK"), "ABCDEFGHI ");
    struct Case { std::string_view a, b; bool same; };
    const Case cases[] = {
        {"W1AW", "W1AW-5", false},           // an SSID is part of the key
        {"W1AW-5", "W1AW-5", true},
        {"w1aw", "W1AW", false},             // case matters
        {"ABCDEFGHIJ", "ABCDEFGHIK", true},  // only 9 characters count
        {"W1AW      ", "W1AW", true},
        {"W1AW      x", "W1AW", true},       // the 10th column is not compared
    };
    for (const auto& c : cases) EXPECT_EQ(same_key(c.a, c.b), c.same) << c.a << " / " << c.b;
}

TEST(FindPosition, LowestMatchFromSlotZeroUpToCount) {
    StationTables t;
    set_row(t.posits, 0, posit("OWN"));
    fill_posits(t, 3);
    // This replaces S3, so S1 stands in slots 1 and 3 and the look-up must answer 1.
    set_row(t.posits, 3, posit("S1"));         // a duplicate above: the lower one wins

    EXPECT_EQ(find_position(t, "OWN"), 0);
    // A look-up also leaves its answer in current_posits, -1 on a miss included, so code that
    // relies on the current slot must expect a look-up to change it.
    EXPECT_EQ(t.current_posits, 0);
    // An already padded key finds the same entry as the bare name.
    EXPECT_EQ(find_position(t, station_key("S1")), 1);
    EXPECT_EQ(find_position(t, "S2"), 2);
    EXPECT_EQ(find_position(t, "BEYOND"), -1);
    EXPECT_EQ(t.current_posits, -1);
    // S2 is in the list, but a name that merely begins with it is another station.
    EXPECT_EQ(find_position(t, "S2-1"), -1);
}

TEST(FindBeaconStation, SetsCurrentSlot) {
    StationTables t;
    set_row(t.latest, 0, fit("OWN       151200 @151200/KOVA 3.08 on line.", kLatestWidth));
    fill_latest(t, 2);
    // The LATEST look-up follows the same rules as the POSITS one, with its own current slot: the
    // own station answers 0 and a miss sets -1.
    EXPECT_EQ(find_beacon_station(t, "B2"), 2);
    EXPECT_EQ(t.current_latest, 2);
    EXPECT_EQ(find_beacon_station(t, "OWN"), 0);
    EXPECT_EQ(find_beacon_station(t, "B3"), -1);
    EXPECT_EQ(t.current_latest, -1);
}

// ------------------------------------------------------------ add

TEST(StationTables, StartBlank) {
    StationTables t;
    // Past the count every slot reads blank.
    for (int i = 0; i <= kDefaultSize.posits_last(); ++i) {
        EXPECT_EQ(t.posits.record(i), std::string(80, ' ')) << i;
        EXPECT_EQ(t.posits[i].send_time, 0) << i;
        EXPECT_EQ(t.posits[i].send_interval, 0) << i;
        EXPECT_FALSE(t.posits[i].mark) << i;
    }
    // Reading blank slots past the count is allowed and does not add to it.
    EXPECT_EQ(t.posits.count(), 0);
    EXPECT_EQ(t.latest.count(), 0);
}

TEST(AddPosition, WritesPlaceholderRecordAndFreshCompanions) {
    StationTables t;
    // A different tag is put in first so that the change to "Add:" can be seen.
    t.status_tag = "Hrd:";
    // A deleted entry leaves nothing behind for the next one.
    fill_posits(t, 1);
    // S1 had send time 101, interval 11 and a mark. The next station to take slot 1 must start
    // from 0, 8 and no mark instead.
    delete_position(t, 1);
    int slot = add_position(t, "ABCDEFGHIJ", kDtg);
    EXPECT_EQ(slot, 1);
    EXPECT_EQ(t.posits.count(), 1);
    EXPECT_EQ(t.current_posits, 1);
    EXPECT_EQ(t.status_tag, "Add:");
    // Until a report is stored, a new entry holds asterisks for the report time and zeros for the
    // position. The name has been cut to nine characters.
    EXPECT_EQ(t.posits.record(1), fit("ABCDEFGHI 151200 @******/0000.00N/00000.00W/000/000", 80));
    EXPECT_EQ(t.posits.record(1).size(), 80u);
    EXPECT_EQ(t.posits[1].send_time, 0);
    EXPECT_EQ(t.posits[1].send_interval, 8);
    EXPECT_FALSE(t.posits[1].mark);
}

TEST(AddPosition, DropsOldestCarryingCompanions) {
    struct Case { int before; int dropped; };
    // 59 after reception adds: one goes; 60 after manual entry: two go.
    const Case cases[] = {{58, 0}, {59, 1}, {60, 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE("count before " + std::to_string(c.before));
        StationTables t;
        set_row(t.posits, 0, posit("OWN"));
        fill_posits(t, c.before);
        int slot = add_position(t, "NEW", kDtg);
        EXPECT_EQ(slot, c.before + 1 - c.dropped);
        EXPECT_EQ(t.posits.count(), slot);
        EXPECT_EQ(call_of(t.posits.record(0)), "OWN");
        // Survivors move down by the number dropped, so with 60 before the add slot 1 holds S3 and
        // slot 58 holds S60.
        for (int i = 1; i < slot; ++i) expect_posits_entry(t, i, i + c.dropped);
        EXPECT_EQ(call_of(t.posits.record(slot)), "NEW");
        EXPECT_EQ(t.posits[slot].send_interval, 8);
        EXPECT_FALSE(t.posits[slot].mark);
        // Slots vacated at the end must read blank, or a dropped list would leave a second copy of
        // its last entries.
        for (int i = slot + 1; i <= kDefaultSize.posits_last(); ++i) EXPECT_EQ(rtrim(t.posits.record(i)), "") << i;
    }
}

TEST(AddPosition, DropMovesIndexesWithTheirEntries) {
    StationTables t;
    // Starting from the manual limit makes the add drop two entries, so an index that moved by
    // just one would be caught.
    fill_posits(t, 60);
    t.tracked = 10;        // S10 -> slot 8
    t.alarm_station = 2;   // S2 is dropped
    t.alarm = true;
    t.hooked = 0;          // the own station never moves
    add_position(t, "NEW", kDtg);
    EXPECT_EQ(t.tracked, 8);
    EXPECT_EQ(call_of(t.posits.record(t.tracked)), "S10");
    EXPECT_EQ(t.alarm_station, -1);
    EXPECT_FALSE(t.alarm);  // no alarm for a station that is gone
    EXPECT_EQ(t.hooked, 0);
    EXPECT_EQ(t.current_posits, 59);
}

TEST(AddBeaconStation, NewStationStartsWithoutHeaderOrCounts) {
    StationTables t;
    // A deleted entry leaves nothing behind for the next one.
    fill_latest(t, 4);
    // fill_latest writes nothing in hour slot 2, so this 7 shows whether a delete clears hours
    // other than the two it fills.
    when_cell(t, 2, 4) = 7;
    delete_beacon_station(t, 4);
    EXPECT_EQ(add_beacon_station(t, "NEWCALL", kDtg), 4);
    EXPECT_EQ(rtrim(t.latest[4].raw_header), "");
    EXPECT_EQ(when_count(t, 2, 4), 0);
}

TEST(AddBeaconStation, NewEntryAndDropCarryHeadersAndCounts) {
    StationTables t;
    // 79 is the most that reception keeps in LATEST, so this add drops B1 and the rest move down
    // one row.
    fill_latest(t, 79);
    int j = add_beacon_station(t, "NEWCALL", kDtg);
    EXPECT_EQ(j, 79);
    EXPECT_EQ(t.latest.count(), 79);
    EXPECT_EQ(t.current_latest, 79);
    EXPECT_EQ(t.status_tag, "Add:");
    for (int i = 1; i < 79; ++i) expect_latest_entry(t, i, i + 1);
    EXPECT_EQ(t.latest.record(79), fit("NEWCALL   151200 NEW", kLatestWidth));
    EXPECT_TRUE(latest_is_new(t.latest.record(79)));
    // The new station does not inherit what its slot held.
    EXPECT_EQ(rtrim(t.latest[79].raw_header), "");
    // Slot 79 held 79 and 158 for B79. Those counts now belong to row 78, and the new station
    // starts from zero.
    EXPECT_EQ(when_count(t, 0, 79), 0);
    EXPECT_EQ(when_count(t, 3, 79), 0);
}

TEST(AddBeaconStation, FromFullManualLimitDropsTwo) {
    StationTables t;
    fill_latest(t, 80);
    EXPECT_TRUE(tables_full(t));
    // 80 - 2 + 1 = 79, so B3 becomes the first entry and row 80 is vacated along with its counts.
    EXPECT_EQ(add_beacon_station(t, "NEWCALL", kDtg), 79);
    for (int i = 1; i < 79; ++i) expect_latest_entry(t, i, i + 2);
    EXPECT_EQ(when_count(t, 3, 80), 0);
    EXPECT_EQ(rtrim(t.latest.record(80)), "");
}

TEST(MovementTest, FiltersWeatherRuleAndDegreeBoundary) {
    struct Case {
        const char* what;
        std::string_view lat0, lon0, lat1, lon1;
        char symbol;
        bool fine;  // 10-yard filter
        bool moved;
    };
    // Positions are degrees and minutes written together, and a step is the difference between
    // those numbers. The 80-yard filter wants more than 0.04 in latitude or longitude; with the
    // 10-yard filter 0.01 is enough. From 3859.99 to 3900.01 the numbers differ by 40.02, so it
    // counts as moved under either filter. Hemisphere letters are not compared, blank minutes read
    // as zero, and a weather symbol counts as movement with the 10-yard filter alone.
    const Case cases[] = {
        {"0.03 lat, 80 yards", "3830.00N", "07715.00W", "3830.03N", "07715.00W", '>', false, false},
        {"0.03 lat, 10 yards", "3830.00N", "07715.00W", "3830.03N", "07715.00W", '>', true, true},
        {"exactly 0.04, 80 yards", "3830.00N", "07715.00W", "3830.04N", "07715.00W", '>', false, false},
        // 3000.26 - 3000.22 comes out a hair above 0.04 in binary.
        {"exactly 0.04, rounding up", "3000.22N", "07715.00W", "3000.26N", "07715.00W", '>', false, false},
        {"0.05 lat, 80 yards", "3830.00N", "07715.00W", "3830.05N", "07715.00W", '>', false, true},
        {"0.05 lon, 80 yards", "3830.00N", "17959.90W", "3830.00N", "17959.95W", '>', false, true},
        {"0.04 lon, 80 yards", "3830.00N", "17959.90W", "3830.00N", "17959.94W", '>', false, false},
        {"0.01 lon, 10 yards", "3830.00N", "07715.00W", "3830.00N", "07715.01W", '>', true, true},
        {"no change, 10 yards", "3830.00N", "07715.00W", "3830.00N", "07715.00W", '>', true, false},
        {"degree boundary, 80 yards", "3859.99N", "07715.00W", "3900.01N", "07715.00W", '>', false, true},
        {"degree boundary, 10 yards", "3859.99N", "07715.00W", "3900.01N", "07715.00W", '>', true, true},
        {"hemisphere only", "3830.00N", "07715.00W", "3830.00S", "07715.00E", '>', true, false},
        {"weather, 10 yards, still", "3830.00N", "07715.00W", "3830.00N", "07715.00W", '_', true, true},
        {"weather, 80 yards, still", "3830.00N", "07715.00W", "3830.00N", "07715.00W", '_', false, false},
        {"blank-filled minutes", "3830   N", "07715   W", "3830.00N", "07715.00W", '>', true, false},
    };
    for (const auto& c : cases) {
        std::string stored = posit("K1", "151200", c.lat0, c.lon0);
        // The symbol under test is put in the incoming record while the stored one keeps ">". The
        // times differ by a minute in each case, so a new time by itself is not a move.
        std::string incoming = posit("K1", "151201", c.lat1, c.lon1, c.symbol);
        EXPECT_EQ(position_moved(stored, incoming, c.fine), c.moved) << c.what;
    }
}

// ------------------------------------------------------------ store

struct StoreTest : ::testing::Test {
    // Members are built in the order declared: the App needs the platform, and t refers into the
    // App, so this order must stay.
    test::StillPlatform plat;
    App app{plat};
    StationTables& t = app.tables;
    void SetUp() override {
        set_row(t.posits, 0, posit("OWN"));
        for (int i = 1; i <= 3; ++i) {
            // The add leaves a placeholder at position zero. A real record replaces it at once, so
            // that the steps in the tests are measured from 3830.00N.
            int slot = add_position(t, "S" + std::to_string(i), kDtg);
            set_row(t.posits, slot, posit("S" + std::to_string(i)));
        }
    }
    // Takes the name from the slot and keeps the starting longitude, so the latitude alone decides
    // whether the report counts as a move.
    std::string moved_by(int slot, std::string_view lat) {
        return posit(call_of(t.posits.record(slot)), "151205", lat, "07715.00W");
    }
};

TEST_F(StoreTest, OverwritesAlwaysAndAddsTrackPointOnlyWhenMoved) {
    // 0.02 is within the 80-yard filter: the record is replaced, but no track point is added.
    std::string small = moved_by(2, "3830.02N");
    EXPECT_FALSE(store_position(app, 2, small));
    EXPECT_EQ(t.posits.record(2), small);
    EXPECT_EQ(t.track_index, 0);

    // The step is measured from the record stored last, here 3830.02N, and not from the last track
    // point. 0.98 passes the filter, and track points start at row 1.
    std::string big = moved_by(2, "3831.00N");
    EXPECT_TRUE(store_position(app, 2, big));
    EXPECT_EQ(t.posits.record(2), big);
    ASSERT_EQ(t.track_index, 1);
    EXPECT_EQ(t.track[1], big);

    app.settings.posit_filter = true;  // the same small step now counts
    EXPECT_TRUE(store_position(app, 2, moved_by(2, "3831.02N")));
    EXPECT_EQ(t.track_index, 2);
}

TEST_F(StoreTest, RecordIsFittedToItsWidth) {
    // The helper already returns 80 characters, so this makes 110. Both the table and the track
    // must cut it back to 80.
    std::string longer = moved_by(1, "3835.00N") + std::string(30, 'x');
    store_position(app, 1, longer);
    EXPECT_EQ(t.posits.record(1).size(), 80u);
    EXPECT_EQ(t.track[1].size(), 80u);
    store_position(app, 1, "S1        151205 !");
    EXPECT_EQ(t.posits.record(1), fit("S1        151205 !", 80));
}

TEST_F(StoreTest, WeatherReportsEnterTrackEveryTimeWithFineFilter) {
    app.settings.posit_filter = true;
    std::string wx = posit("S3", "151205", "3830.00N", "07715.00W", '_', "WX");
    // The position is the one S3 already has, so it is the weather symbol with the fine filter
    // that adds a point, twice for the same report.
    EXPECT_TRUE(store_position(app, 3, wx));
    EXPECT_TRUE(store_position(app, 3, wx));
    EXPECT_EQ(t.track_index, 2);
}

TEST_F(StoreTest, AlarmOnlyForTheAlarmStationWhenItMoves) {
    t.alarm_station = 2;
    // The alarm takes two conditions. Here the right station makes too small a step, next another
    // station makes a large one, and in the third store both conditions hold.
    store_position(app, 2, moved_by(2, "3830.01N"));
    EXPECT_FALSE(t.alarm);
    store_position(app, 1, moved_by(1, "3840.00N"));
    EXPECT_FALSE(t.alarm);
    store_position(app, 2, moved_by(2, "3840.00N"));
    EXPECT_TRUE(t.alarm);
}

TEST_F(StoreTest, ForcedMoveAddsTrackPoint) {
    // The record is stored over itself, so there is no movement to find and the last argument
    // alone brings the track point.
    EXPECT_TRUE(store_position(app, 1, t.posits.record(1), true));
    EXPECT_EQ(t.track_index, 1);
}

TEST_F(StoreTest, FullTrackIsHandedOverAndReseededBeforeTheNewPoint) {
    // Recognisable old rows make it visible if anything from before the hand-over stays in the
    // buffer.
    for (int i = 1; i <= kTrackFull; ++i) t.track[i] = fit("OLD" + std::to_string(i), 80);
    t.track_index = kTrackFull;
    std::string next = moved_by(3, "3850.00N");
    // The new record goes into the table before the track is reseeded, which is why S3 shows its
    // new place in row 3. The own station is not among the reseeded rows.
    EXPECT_TRUE(store_position(app, 3, next));
    // The three stations as they stand (S3 already at its new place), then the move.
    ASSERT_EQ(t.track_index, 4);
    EXPECT_EQ(call_of(t.track[1]), "S1");
    EXPECT_EQ(call_of(t.track[2]), "S2");
    EXPECT_EQ(t.track[3], next);
    EXPECT_EQ(t.track[4], next);
    EXPECT_EQ(rtrim(t.track[5]), "");
}

TEST_F(StoreTest, TrackNeverRunsPastItsLastRow) {
    for (int n = 0; n < 1000; ++n) {
        // The latitude changes after each round of three stations. Rows start at 3830.00N and the
        // first round sends 3840.00N, so each of the 1000 stores is a move of ten minutes and must
        // add a point.
        std::string lat = ((n / 3) % 2) ? "3830.00N" : "3840.00N";
        ASSERT_TRUE(store_position(app, 1 + n % 3, moved_by(1 + n % 3, lat)));
        ASSERT_GE(t.track_index, 1);
        ASSERT_LE(t.track_index, kTrackLast);
    }
    // A hand-over that did not cut the buffer back (a failed write) still
    // leaves room for the point.
    t.track_index = kTrackLast;
    EXPECT_TRUE(store_position(app, 1, moved_by(1, "3855.00N")));
    EXPECT_LE(t.track_index, kTrackLast);
    // The point just added is the one at track_index, even when the buffer had no free row left.
    EXPECT_EQ(t.track[t.track_index], t.posits.record(1));
}

TEST_F(StoreTest, SlotOutsideTheTableIsIgnored) {
    // One slot below the table and one past its last are tried; both return false and add nothing
    // to the track.
    EXPECT_FALSE(store_position(app, -1, posit("X")));
    EXPECT_FALSE(store_position(app, kDefaultSize.posits_last() + 1, posit("X")));
    EXPECT_EQ(t.track_index, 0);
}

// ------------------------------------------------------------ delete

TEST(DeletePosition, LaterEntriesMoveWithCompanionsAndIndexes) {
    StationTables t;
    fill_posits(t, 6);
    // The indexes cover the possible cases around slot 3: one above the gap, two on the deleted
    // entry and one below it.
    t.tracked = 5;
    t.alarm_station = 3;
    t.alarm = true;
    t.hooked = 2;
    t.current_posits = 3;
    delete_position(t, 3);
    EXPECT_EQ(t.posits.count(), 5);
    expect_posits_entry(t, 1, 1);
    expect_posits_entry(t, 2, 2);
    // The entries above the gap close up by one, so slot 3 now holds S4 and slot 5 holds S6.
    for (int i = 3; i <= 5; ++i) expect_posits_entry(t, i, i + 1);
    EXPECT_EQ(rtrim(t.posits.record(6)), "");
    EXPECT_FALSE(t.posits[6].mark);
    EXPECT_EQ(t.tracked, 4);          // S5 followed
    EXPECT_EQ(t.hooked, 2);           // below the gap: unchanged
    EXPECT_EQ(t.alarm_station, -1);   // its entry went
    EXPECT_FALSE(t.alarm);
    EXPECT_EQ(t.current_posits, -1);
}

TEST(DeletePosition, RefusesOwnStationAndSlotsOutsideTheList) {
    StationTables t;
    set_row(t.posits, 0, posit("OWN"));
    fill_posits(t, 3);
    // These are the own station, a negative slot, the first slot past the count and one far beyond
    // it. None of them may change the count.
    for (int k : {0, -1, 4, 99}) {
        delete_position(t, k);
        EXPECT_EQ(t.posits.count(), 3) << k;
    }
    EXPECT_EQ(call_of(t.posits.record(0)), "OWN");
    // With nothing after it to move down, the last entry just has to leave its slot blank.
    delete_position(t, 3);  // the last one
    EXPECT_EQ(t.posits.count(), 2);
    EXPECT_EQ(rtrim(t.posits.record(3)), "");
}

TEST(DeleteBeaconStation, RemainingEntriesKeepHeadersAndCounts) {
    StationTables t;
    fill_latest(t, 5);
    // B4 is the current entry and stands above the gap, so the index must go to 3 to stay with it.
    t.current_latest = 4;
    delete_beacon_station(t, 2);
    EXPECT_EQ(t.latest.count(), 4);
    expect_latest_entry(t, 1, 1);
    for (int j = 2; j <= 4; ++j) expect_latest_entry(t, j, j + 1);
    EXPECT_EQ(t.current_latest, 3);
    // The vacated slot passes nothing to the next station added there.
    EXPECT_EQ(when_count(t, 3, 5), 0);
    // Row 5 held B5 with counts 5 and 10 before the delete, and it is the row this add takes.
    int j = add_beacon_station(t, "FRESH", kDtg);
    EXPECT_EQ(j, 5);
    EXPECT_EQ(when_count(t, 0, 5), 0);
    EXPECT_EQ(rtrim(t.latest[5].raw_header), "");
}

// ------------------------------------------------------------ order

TEST(OrderByTime, SortsBothListsCarryingEverything) {
    StationTables t;
    const char* times[] = {"151200", "010900", "312359", "151159"};  // text order: 2, 4, 1, 3
    fill_posits(t, 4);
    fill_latest(t, 4);
    for (int i = 1; i <= 4; ++i) {
        // Only the time columns are overwritten. Names and companions still match the station
        // number, so the expect helpers work after the sort.
        put_record(t.posits, i, pc::kRecvTime, times[i - 1]);
        put_record(t.latest, i, latest_col::kRecvTime, times[i - 1]);
    }
    // By these times S4 goes to slot 2, S1 to slot 3 and S3 to slot 4. Tracked must therefore
    // change from 1 to 3, the alarm station from 3 to 4 and hooked from 4 to 2.
    t.tracked = 1;
    t.alarm_station = 3;
    t.hooked = 4;
    t.current_latest = 1;
    // The messages arrive as views, so they are copied into strings here. Their order shows that
    // LATEST is sorted before POSITS.
    std::vector<std::string> shown;
    order_by_time(t, [&](std::string_view s) { shown.emplace_back(s); });

    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0], "Ordering LATEST list with latest last.");
    EXPECT_EQ(shown[1], "Now ordering POSITS list with latest last.");
    const int order[] = {2, 4, 1, 3};
    for (int slot = 1; slot <= 4; ++slot) {
        expect_posits_entry(t, slot, order[slot - 1]);
        expect_latest_entry(t, slot, order[slot - 1]);
    }
    EXPECT_EQ(call_of(t.posits.record(t.tracked)), "S1");
    EXPECT_EQ(call_of(t.posits.record(t.alarm_station)), "S3");
    EXPECT_EQ(call_of(t.posits.record(t.hooked)), "S4");
    EXPECT_EQ(call_of(t.latest.record(t.current_latest)), "B1");
}

TEST(OrderByTime, OwnStationStaysInSlotZero) {
    StationTables t;
    set_row(t.posits, 0, posit("OWN", "010000"));
    fill_posits(t, 2);
    // S1 gets the later time, so the two entries must trade places and S2 comes to slot 1.
    put_record(t.posits, 1, pc::kRecvTime, "200000");
    put_record(t.posits, 2, pc::kRecvTime, "100000");
    order_posits_by_time(t);
    EXPECT_EQ(call_of(t.posits.record(0)), "OWN");
    EXPECT_EQ(call_of(t.posits.record(1)), "S2");
}

// ------------------------------------------------------------ WHEN

TEST(CountPacket, CurrentHourSlotOnlyAndNeverTheOwnSlot) {
    StationTables t;
    t.latest.resize(3);
    t.hour_slot = 4;
    count_packet(t, 3);
    count_packet(t, 3);
    count_packet(t, 0);                    // row 0 holds the hours
    // A row past the table is ignored, so a caller may pass one without checking it first.
    count_packet(t, kDefaultSize.when_last() + 1);  // outside the table
    EXPECT_EQ(when_count(t, 4, 3), 2);
    EXPECT_EQ(t.slot_hour[4], 0);
    EXPECT_EQ(when_count(t, 3, 3), 0);
    // A count at its maximum stays there on the next packet instead of wrapping round.
    when_cell(t, 4, 3) = kWhenCountMax;
    count_packet(t, 3);
    EXPECT_EQ(when_count(t, 4, 3), kWhenCountMax);
}

TEST(OpenHourSlot, TwentyFourthRollOverShiftsAndLaterOnesShiftAgain) {
    StationTables t;
    t.latest.resize(2);
    // Hour h is opened with one packet from station 1 and h + 1 from station 2.
    auto hour_with_packets = [&](int h) {
        open_hour_slot(t, h % 24);
        count_packet(t, 1);
        // Station 2 gets h + 1 packets, so its count tells which hour a column holds even after
        // shifts: 3 means hour 2.
        for (int k = 0; k <= h; ++k) count_packet(t, 2);
    };
    // The first 23 openings use slots 1 to 23 in turn, with no shift yet, so slot and hour number
    // agree.
    for (int h = 1; h <= 23; ++h) {
        hour_with_packets(h);
        ASSERT_EQ(t.hour_slot, h);
    }
    EXPECT_EQ(t.slot_hour[23], 23);
    EXPECT_EQ(t.slot_hour[1], 1);

    // With the slots used up, hour 1 is dropped, hours 2 to 23 move to slots 1 to 22 and the new
    // hour takes slot 23. Hour 23 therefore shows its 24 packets in slot 22.
    hour_with_packets(24);  // the 24th roll-over: first shift
    EXPECT_EQ(t.hour_slot, 23);
    EXPECT_EQ(t.slot_hour[23], 0);   // 24 % 24
    EXPECT_EQ(when_count(t, 23, 1), 1);   // the new slot counted only its own packets
    EXPECT_EQ(when_count(t, 23, 2), 25);
    EXPECT_EQ(t.slot_hour[1], 2);    // hour 1 is gone, hour 2 is the oldest
    EXPECT_EQ(when_count(t, 1, 2), 3);
    EXPECT_EQ(when_count(t, 22, 2), 24);

    // One more shift brings hour 3 to slot 1 and midnight to slot 22. The open slot stays at 23
    // from now on.
    hour_with_packets(25);
    EXPECT_EQ(t.hour_slot, 23);
    EXPECT_EQ(t.slot_hour[1], 3);
    EXPECT_EQ(t.slot_hour[22], 0);
    EXPECT_EQ(t.slot_hour[23], 1);
    EXPECT_EQ(when_count(t, 23, 2), 26);
    EXPECT_EQ(when_count(t, 24, 2), 0);
    EXPECT_EQ(when_count(t, 25, 2), 0);
}

TEST(OpenHourSlot, NewSlotStartsEmpty) {
    StationTables t;
    // The first hour opened goes into slot 1, so a count is left there to show that opening a slot
    // clears it.
    when_cell(t, 1, 5) = 9;  // left over, e.g. from before a Clear all
    open_hour_slot(t, 7);
    EXPECT_EQ(t.hour_slot, 1);
    EXPECT_EQ(t.slot_hour[1], 7);
    EXPECT_EQ(when_count(t, 1, 5), 0);
}

// ------------------------------------------------------------ ALL list

struct LogTest : ::testing::Test {
    // As in the store tests, the platform must be declared before the App that is built on it.
    test::StillPlatform plat;
    App app{plat};
    StationTables& t = app.tables;
};

TEST_F(LogTest, LogBeaconCopiesTheLatestRecord) {
    fill_latest(t, 2);
    // The text is changed from what fill_latest wrote, so the logged line must come from the
    // record as it stands now.
    set_row(t.latest, 2, fit("B2        151200 Hello", kLatestWidth));
    log_beacon(app, 2);
    ASSERT_EQ(t.all_index, 1);
    EXPECT_EQ(t.all[1], t.latest.record(2));
    EXPECT_EQ(t.all[1].size(), 128u);
}

TEST_F(LogTest, NinetyNinthLineKeepsTheLastTen) {
    for (int n = 1; n <= 98; ++n) log_line(app, "line " + std::to_string(n));
    EXPECT_EQ(t.all_index, 98);
    EXPECT_EQ(rtrim(t.all[98]), "line 98");
    log_line(app, "line 99");
    ASSERT_EQ(t.all_index, 10);
    for (int i = 1; i <= 10; ++i) EXPECT_EQ(rtrim(t.all[i]), "line " + std::to_string(89 + i));
    // Rows above the ten that are kept must be blank, and the next line goes into row 11.
    EXPECT_EQ(rtrim(t.all[11]), "");
    log_line(app, std::string(200, 'x'));  // cut at the width
    EXPECT_EQ(t.all_index, 11);
    EXPECT_EQ(t.all[11], std::string(128, 'x'));
}

TEST_F(LogTest, FullListLeftByAFailedHandOverDoesNotOverflow) {
    for (int i = 1; i <= kAllLast; ++i) t.all[i] = fit("old " + std::to_string(i), 128);
    // At the last row there is nowhere further to write, so the index has to stay within kAllLast
    // and still point at the newest line.
    t.all_index = kAllLast;
    EXPECT_FALSE(store_log_line(t, "newest"));
    EXPECT_LE(t.all_index, kAllLast);
    EXPECT_EQ(rtrim(t.all[t.all_index]), "newest");
}

// ------------------------------------------------------------ clear all

TEST(ClearAll, KeepsOwnStationAndEmptiesTheRest) {
    StationTables t;
    set_row(t.posits, 0, posit("OWN"));
    set_row(t.latest, 0, fit("OWN       151200 @151200/KOVA 3.08 on line.", kLatestWidth));
    // Copies are taken before the clear so that the own records can be compared whole afterwards,
    // not just by name.
    std::string own_posit = t.posits.record(0), own_latest = t.latest.record(0);
    fill_posits(t, 5);
    fill_latest(t, 5);
    // From here on each field gets a value unlike its cleared one, so the checks below can tell a
    // reset from a field left alone.
    t.hour_slot = 3;
    t.slot_hour[3] = 14;
    t.all_index = 7;
    t.all[7] = fit("a beacon", 128);
    t.tracked = 2;
    t.alarm_station = 4;
    t.alarm = true;
    t.hooked = 3;
    t.current_posits = 2;
    t.track_index = 12;

    clear_all(t);

    EXPECT_EQ(t.posits.record(0), own_posit);
    EXPECT_EQ(t.latest.record(0), own_latest);
    EXPECT_EQ(t.posits.count(), 0);
    EXPECT_EQ(t.latest.count(), 0);
    for (int i = 1; i <= 5; ++i) {
        EXPECT_EQ(rtrim(t.posits.record(i)), "");
        EXPECT_FALSE(t.posits[i].mark);
        EXPECT_EQ(rtrim(t.latest.record(i)), "");
        EXPECT_EQ(when_count(t, 0, i), 0);
        EXPECT_EQ(when_count(t, 3, i), 0);
    }
    EXPECT_EQ(t.slot_hour[3], 14);  // the hours are not counts
    EXPECT_EQ(t.hour_slot, 0);
    EXPECT_EQ(t.all_index, 0);
    // The entries these indexes pointed at are gone. They must become -1, since 0 would mean the
    // own station.
    EXPECT_EQ(t.tracked, -1);
    EXPECT_EQ(t.alarm_station, -1);
    EXPECT_FALSE(t.alarm);
    EXPECT_EQ(t.hooked, -1);
    EXPECT_EQ(t.current_posits, -1);
    EXPECT_EQ(t.track_index, 12);  // the track history is not part of it

    // The next adds start again at slot 1, and the own station can still be looked up after the
    // lists were emptied.
    EXPECT_EQ(add_position(t, "AFTER", kDtg), 1);
    EXPECT_EQ(add_beacon_station(t, "AFTER", kDtg), 1);
    EXPECT_EQ(find_position(t, "OWN"), 0);
}

// ------------------------------------------------------------ probes

TEST(TableRecord, InUseRowsOnly) {
    StationTables t;
    set_row(t.posits, 0, posit("OWN"));
    fill_posits(t, 2);
    t.track_index = 1;
    t.track[1] = posit("S1");
    // The count leaves out the own station, although slot 0 can be read as a POSITS record.
    EXPECT_EQ(table_count(t, "POSITS"), 2);
    EXPECT_EQ(call_of(*table_record(t, "POSITS", 0)), "OWN");
    // A row not in use gives an empty result, so a caller must test it before dereferencing. ALL
    // starts at row 1, so its row 0 is empty too.
    EXPECT_FALSE(table_record(t, "POSITS", 3));
    EXPECT_FALSE(table_record(t, "ALL", 0));
    EXPECT_EQ(call_of(*table_record(t, "TRACK", 1)), "S1");
    EXPECT_FALSE(table_record(t, "WHEN", 0));
    // WHEN has no text records to give; -1 sets it apart from a table that is merely empty and
    // would count 0.
    EXPECT_EQ(table_count(t, "WHEN"), -1);
}

}  // namespace
}  // namespace kova
