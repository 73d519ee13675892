/*
 * Compares look-ups through the station key index with plain scans, and checks the limits of the
 * tables at several sizes. A random run mixes adds, drops, deletes, renames, swaps and sorts, then
 * asks for each possible name. The sized tests fill the POSITS and LATEST lists to their limits,
 * then look at what was dropped, where WHEN counts went, what a backup brings back and how a sort
 * orders equal times. Records come from one helper that builds them in fixed columns, so a name
 * can be read back from the record.
 */
#include "stations/station_list.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>

#include "app/app.h"
#include "base/numbers.h"
#include "files/backup.h"
#include "files/backup_format.h"
#include "stations/tables.h"
#include "support/fake_platform.h"
#include "support/table_rows.h"

namespace kova {
namespace {

// The padded key fills ten columns, so the receive time starts at offset 10, where the sort test
// below reads it.
std::string posit(std::string_view name, std::string_view dtg = "151200") {
    return fit(station_key(name) + std::string(dtg) + " @" + std::string(dtg) + "/3830.00N/07715.00W>x", kPositsWidth);
}

std::string call_of(std::string_view rec) { return rtrim(columns(rec, 1, kKeyLen)); }

// ------------------------------------------------------------ the index

// Random adds (with repeated keys, as manual entry can make), drops of the
// oldest, deletes, renames, swaps and sorts: after each, every look-up
// through the index gives the slot a scan from slot 0 gives.
TEST(StationIndex, AgreesWithTheScanAfterRandomOperations) {
    // The seed is fixed, so a failing step number comes up again when the same build is rerun.
    std::mt19937 rng(2024);
    // Reception adds can fill 199 slots from 150 names, so a list near its limit must hold
    // repeated keys.
    StationTables t(200);
    t.posits.set_record(0, posit("K0OWN"));
    auto name = [&] { return "S" + std::to_string(rng() % 150); };  // keys repeat
    for (int step = 0; step < 20000; ++step) {
        int n = t.posits.count();
        // Four cases in ten add and one deletes, so the list climbs to its limit and adds start to
        // drop the oldest. The guards on n also keep rng() % n from dividing by zero.
        switch (rng() % 10) {
        case 0: case 1: case 2: case 3:
            add_position(t, name(), std::to_string(100000 + rng() % 900000) + " ");
            break;
        case 4:  // manual entry: a second entry with a key already held
            if (n > 0 && n < t.size.posits_full()) t.posits.push_back(PositsRow(t.posits.record(1 + int(rng() % n))));
            break;
        case 5:
            if (n > 0) delete_position(t, 1 + int(rng() % n));
            break;
        case 6:  // a record rewritten under another key
            // The index has to forget the old key as well as learn the new one, or a look-up for
            // the old name would still land here.
            if (n > 0) t.posits.set_record(1 + int(rng() % n), posit(name()));
            break;
        case 7:
            if (n > 1) t.posits.swap(1 + int(rng() % n), 1 + int(rng() % n));
            break;
        case 8:
            // About one step in 500 sorts, some 40 sorts in the run, because the sort is
            // quadratic.
            if (rng() % 50 == 0) order_posits_by_time(t);
            break;
        case 9:
            // Here the key changes inside the callback, so the index must take it from the edited
            // record.
            if (n > 0) t.posits.edit_record(1 + int(rng() % n), [&](std::string& r) { put_columns(r, 1, station_key(name())); });
            break;
        }
        // A check makes 150 scans, so it runs each 97th step and then after each of the last 99.
        if (step % 97 == 0 || step > 19900) {
            ASSERT_TRUE(t.posits.index_agrees()) << "after step " << step;
            for (int k = 0; k < 150; ++k) {
                std::string key = "S" + std::to_string(k);
                ASSERT_EQ(t.posits.find(key), t.posits.scan(key)) << key << " after step " << step;
            }
            ASSERT_EQ(t.posits.find("K0OWN"), 0);
        }
    }
}

TEST(StationIndex, LowestOfTwoEntriesWithOneKeyAndAfterTheLowerGoes) {
    StationTables t;
    for (const char* c : {"A", "B", "A", "C", "A"}) t.posits.push_back(PositsRow(posit(c)));
    EXPECT_EQ(find_position(t, "A"), 1);
    delete_position(t, 1);
    EXPECT_EQ(find_position(t, "A"), 2);  // B A C A
    // B A C A loses its first two, so the remaining A moves from slot 4 to slot 2.
    t.posits.drop_oldest(2);
    EXPECT_EQ(find_position(t, "A"), 2);  // C A
    EXPECT_EQ(find_position(t, "B"), -1);
    t.posits.set_record(1, posit("A"));
    EXPECT_EQ(find_position(t, "A"), 1);
    EXPECT_EQ(find_position(t, "C"), -1);
}

// ------------------------------------------------------------ the rules at any size

struct Sized : ::testing::TestWithParam<int> {};

// Of n + 50 stations n - 1 stay, so 51 go: with n = 60, 110 are added and S52 to S110 are left.
TEST_P(Sized, ReceptionKeepsNMinusOneDroppingTheOldest) {
    const int n = GetParam();
    StationTables t(n);
    for (int i = 1; i <= n + 50; ++i) add_position(t, "S" + std::to_string(i), "151200 ");
    EXPECT_EQ(t.posits.count(), n - 1);
    // The oldest went: the first left is the one heard after them.
    EXPECT_EQ(call_of(t.posits.record(1)), "S" + std::to_string(52));
    EXPECT_EQ(call_of(t.posits.record(n - 1)), "S" + std::to_string(n + 50));
    EXPECT_EQ(find_position(t, "S" + std::to_string(n + 50)), n - 1);
    EXPECT_EQ(find_position(t, "S51"), -1);
    EXPECT_FALSE(tables_full(t));

    for (int i = 1; i <= n + 50; ++i) add_beacon_station(t, "B" + std::to_string(i), "151200 ");
    EXPECT_EQ(t.latest.count(), n + 19);
    // LATEST holds n + 19, so 31 of the n + 50 go and B32 comes first at any size.
    EXPECT_EQ(call_of(t.latest.record(1)), "B" + std::to_string(n + 50 - (n + 19) + 1));
    EXPECT_TRUE(t.posits.index_agrees());
    EXPECT_TRUE(t.latest.index_agrees());
}

TEST_P(Sized, ManualEntryRefusedAtNAndAtNPlus20) {
    const int n = GetParam();
    StationTables t(n);
    // Only the counts matter here, so the lists are resized without entries; either list at its
    // limit is enough to refuse.
    t.posits.resize(n - 1);
    t.latest.resize(n + 19);
    EXPECT_FALSE(tables_full(t));
    t.posits.resize(n);
    EXPECT_TRUE(tables_full(t));
    t.posits.resize(n - 1);
    t.latest.resize(n + 20);
    EXPECT_TRUE(tables_full(t));
    // From a full manual list, a reception add drops two to keep N - 1.
    t.posits.resize(n);
    add_position(t, "NEW", "151200 ");
    EXPECT_EQ(t.posits.count(), n - 1);
}

TEST_P(Sized, WhenCountsFollowTheirStationUpToNPlus20) {
    const int n = GetParam();
    StationTables t(n);
    t.hour_slot = 1;
    for (int i = 1; i <= n + 19; ++i) add_beacon_station(t, "B" + std::to_string(i), "151200 ");
    for (int k = 0; k < 3; ++k) count_packet(t, n + 19);
    count_packet(t, n + 21);  // past the WHEN table's columns
    // With n = 60, B79 moves from row 79 to row 78, and its three packets must go with it.
    add_beacon_station(t, "LAST", "151200 ");  // one dropped: every row moves down
    EXPECT_EQ(when_count(t, 1, n + 18), 3);
    EXPECT_EQ(call_of(t.latest.record(n + 18)), "B" + std::to_string(n + 19));
}

TEST_P(Sized, BackupHoldsAndLoadsEveryEntryAndAppendsCutToNMinusOne) {
    const int n = GetParam();
    test::FakePlatform plat;
    App app(plat);
    set_table_size(app.tables, n);
    StationTables& t = app.tables;
    t.hour_slot = 1;
    for (int i = 1; i <= n - 1; ++i) add_position(t, "S" + std::to_string(i), "151200 ");
    for (int i = 1; i <= n + 19; ++i) add_beacon_station(t, "S" + std::to_string(i), "151200 ");
    count_packet(t, n + 19);
    std::string text = format_backup(t, MapWindow{39, 77, 64}, nullptr);
    // Binary mode keeps the bytes as formatted. The temporary stream closes at the end of this
    // statement, so the file is complete before it is loaded.
    std::ofstream(plat.file("BIG.BK"), std::ios::binary) << text;

    App fresh(plat);
    set_table_size(fresh.tables, n);
    ASSERT_TRUE(load_backup_file(fresh, "BIG.BK", LoadMode::Replace).loaded);
    EXPECT_EQ(fresh.tables.posits.count(), n - 1);
    EXPECT_EQ(fresh.tables.latest.count(), n + 19);
    EXPECT_EQ(call_of(fresh.tables.posits.record(n - 1)), "S" + std::to_string(n - 1));
    EXPECT_EQ(when_count(fresh.tables, 1, n + 19), 1);
    EXPECT_EQ(find_position(fresh.tables, "S" + std::to_string(n / 2)), n / 2);

    // Appending into lists that hold one entry each: cut to N - 1 and N + 19.
    App small(plat);
    set_table_size(small.tables, n);
    add_position(small.tables, "OLD", "151200 ");
    add_beacon_station(small.tables, "OLD", "151200 ");
    // One held entry plus n - 1 loaded ones makes n, one too many. OLD staying in slot 1 shows
    // that the cut falls on the end of the list.
    ASSERT_TRUE(load_backup_file(small, "BIG.BK", LoadMode::Append).loaded);
    EXPECT_EQ(small.tables.posits.count(), n - 1);
    EXPECT_EQ(small.tables.latest.count(), n + 19);
    EXPECT_EQ(find_position(small.tables, "OLD"), 1);
    EXPECT_TRUE(small.tables.posits.index_agrees());
}

TEST_P(Sized, OrderByTimeAsTheExchangeSort) {
    const int n = std::min(GetParam(), 2000);  // the sort is quadratic, as it always was
    StationTables t(n);
    std::mt19937 rng(7);
    std::vector<std::string> recs;
    // Only 40 different times are used, so many records tie. An exchange sort is not stable, so
    // matching the order of ties takes the same sequence of exchanges.
    for (int i = 1; i < n; ++i) recs.push_back(posit("S" + std::to_string(i), std::to_string(150000 + rng() % 40)));
    for (const auto& r : recs) t.posits.push_back(PositsRow(r));
    t.tracked = n / 3;
    std::string tracked = t.posits.record(t.tracked);
    // The same exchange sort over plain records.
    for (size_t i = 0; i < recs.size(); ++i)
        for (size_t j = i + 1; j < recs.size(); ++j)
            if (recs[j].substr(10, 6) < recs[i].substr(10, 6)) std::swap(recs[i], recs[j]);
    order_posits_by_time(t);
    for (int i = 1; i < n; ++i) ASSERT_EQ(t.posits.record(i), recs[size_t(i - 1)]) << i;
    EXPECT_EQ(t.posits.record(t.tracked), tracked);
    EXPECT_TRUE(t.posits.index_agrees());
}

INSTANTIATE_TEST_SUITE_P(Stations, Sized, ::testing::Values(60, 1000, 20000));

}  // namespace
}  // namespace kova
