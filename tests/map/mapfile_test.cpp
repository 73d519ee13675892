#include <gtest/gtest.h>

#include <fstream>
#include <random>

#include "base/numbers.h"
#include "map/mapfile.h"
#include "map/maplist.h"
#include "map/map_fixture.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

using test::MapFixture;

std::vector<std::string> header() {
    return {"39.5  reference latitude", "77.5, reference longitude", "1000 units per degree",
            "1", "2", "3", "42 spare", "  X     Y   title line"};
}

std::vector<std::string> with_header(std::vector<std::string> body) {
    std::vector<std::string> l = header();
    l.insert(l.end(), body.begin(), body.end());
    return l;
}

MapFileRead parse(MapSlot& s, const std::vector<std::string>& body, double vf = 1) {
    return parse_map_file(s, with_header(body), vf);
}

void expect_record(const MapSlot& s, int k, int x, int y) {
    ASSERT_LE(k, s.record_count);
    EXPECT_EQ(s.records[size_t(k)].x, x) << "record " << k;
    EXPECT_EQ(s.records[size_t(k)].y, y) << "record " << k;
}

TEST(MapFileParse, HeaderRecordsEndAndLabels) {
    MapSlot s;
    MapFileRead r = parse(s, {"0,1,11 water follows", "10,20", "30,40, 50,60", "0,2,6", "70,80",
                              "0,-1,0", "Baltimore, 39.29, 76.61, 16", "A very long label name,39,77,64"});
    EXPECT_TRUE(r.header_complete);
    EXPECT_TRUE(r.ended);
    EXPECT_FALSE(r.cut());
    EXPECT_DOUBLE_EQ(s.ref_lat, 39.5);
    EXPECT_DOUBLE_EQ(s.ref_lon, 77.5);
    EXPECT_DOUBLE_EQ(s.scale, 1000);
    EXPECT_DOUBLE_EQ(s.spare, 42);
    // The end record is stored and counted.
    ASSERT_EQ(s.record_count, 7);
    expect_record(s, 1, 0, 11);
    expect_record(s, 2, 10, 20);
    expect_record(s, 3, 30, 40);
    expect_record(s, 4, 50, 60);
    expect_record(s, 5, 0, 6);
    expect_record(s, 6, 70, 80);
    expect_record(s, 7, 0, 0);
    ASSERT_EQ(s.label_count, 2);
    EXPECT_EQ(s.labels[1].text, "Baltimore   ");
    EXPECT_DOUBLE_EQ(s.labels[1].lat, 39.29);
    EXPECT_DOUBLE_EQ(s.labels[1].lon, 76.61);
    EXPECT_DOUBLE_EQ(s.labels[1].max_range, 16);
    EXPECT_EQ(s.labels[2].text, "A very long ");
    EXPECT_DOUBLE_EQ(s.labels[2].max_range, 64);
    EXPECT_EQ(s.records[0].x, 0);
    EXPECT_EQ(s.records[0].y, 0);
}

TEST(MapFileParse, RestOfAnAttributeLineIsSkipped) {
    MapSlot s;
    parse(s, {"0,1,11,99,99", "5,6"});
    ASSERT_EQ(s.record_count, 2);
    expect_record(s, 1, 0, 11);
    expect_record(s, 2, 5, 6);
}

TEST(MapFileParse, VerticalFactorRoundsHalvesToEvenAndLeavesColoursAlone) {
    MapSlot s;
    parse(s, {"0,1,13", "1,3", "2,5", "3,-3", "4,7", "0,-1,15"}, 0.5);
    expect_record(s, 1, 0, 13);
    expect_record(s, 2, 1, 2);   // 1.5
    expect_record(s, 3, 2, 2);   // 2.5
    expect_record(s, 4, 3, -2);  // -1.5
    expect_record(s, 5, 4, 4);   // 3.5
    expect_record(s, 6, 0, 15);
    EXPECT_EQ(s.record_count, 6);
}

TEST(MapFileParse, OneLabelAfterTheEndRecord) {
    MapSlot s;
    parse(s, {"0,1,14", "100,100", "0,-1,0", "Annapolis,38.98,76.49,16"});
    EXPECT_EQ(s.label_count, 1);
    EXPECT_DOUBLE_EQ(s.labels[1].max_range, 16);
}

TEST(MapFileParse, MoreThanTheStoreHoldsIsCutButTheLabelsAreStillRead) {
    std::vector<std::string> body = {"0,1,11"};
    for (int i = 1; i <= 1200; ++i) body.push_back(std::to_string(i) + "," + std::to_string(i));
    body.push_back("0,-1,0");
    for (int i = 1; i <= 120; ++i) body.push_back("L" + std::to_string(i) + ",39,77,8");
    MapSlot s;
    MapFileRead r = parse(s, body);
    EXPECT_TRUE(r.ended);
    EXPECT_TRUE(r.cut());
    EXPECT_EQ(s.record_count, kMaxRecords);
    EXPECT_EQ(r.records_dropped, 1202 - kMaxRecords);
    expect_record(s, 1000, 999, 999);
    EXPECT_EQ(s.label_count, kMaxLabels);
    EXPECT_EQ(r.labels_dropped, 21);
    EXPECT_EQ(s.labels[99].text, pad("L99", 12));

    // Exactly the store's room is no cut.
    body.assign({"0,1,11"});
    for (int i = 1; i <= 998; ++i) body.push_back("1,1");
    body.push_back("0,-1,0");
    for (int i = 1; i <= 99; ++i) body.push_back("L,39,77,8");
    r = parse(s, body);
    EXPECT_FALSE(r.cut());
    EXPECT_EQ(s.record_count, 1000);
    EXPECT_EQ(s.label_count, 99);
}

struct BadCase {
    const char* what;
    std::vector<std::string> body;
    int records;
    std::vector<std::pair<int, int>> expect;  // records from 1
};

class MapFileBadInput : public ::testing::TestWithParam<BadCase> {};

TEST_P(MapFileBadInput, ReadsWhatTheFormatSays) {
    const BadCase& c = GetParam();
    MapSlot s;
    MapFileRead r = parse(s, c.body);
    EXPECT_TRUE(r.header_complete);
    ASSERT_EQ(s.record_count, c.records);
    for (size_t i = 0; i < c.expect.size(); ++i)
        expect_record(s, int(i) + 1, c.expect[i].first, c.expect[i].second);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MapFileBadInput,
    ::testing::Values(
        // Text reads as 0, so "abc" starts an attribute record: 0, 12, colour 13.
        BadCase{"non_numeric", {"abc,12,13", "5,6"}, 2, {{0, 13}, {5, 6}}},
        BadCase{"non_numeric_y", {"7,zz", "5,6"}, 2, {{7, 0}, {5, 6}}},
        // A point with x = 0 is an attribute record: its next number is the
        // colour and the rest of its line goes.
        BadCase{"x_zero_point", {"3,4", "0,5,6,7", "8,9"}, 3, {{3, 4}, {0, 6}, {8, 9}}},
        // An attribute record at the very end without its colour is not stored.
        BadCase{"attribute_at_end", {"3,4", "0,1"}, 1, {{3, 4}}},
        BadCase{"end_code_at_end", {"3,4", "0,-1"}, 1, {{3, 4}}},
        // A record cut short keeps what was whole.
        BadCase{"truncated", {"0,1,11", "3,4", "5"}, 2, {{0, 11}, {3, 4}}},
        // Values beyond 16 bits are held at the ends of the range.
        BadCase{"huge", {"40000,-40000", "1e30,5", "-70000,1e99"},
                3, {{32767, -32768}, {32767, 5}, {-32768, 32767}}},
        // A fraction below a half is x = 0 as stored, so it is an attribute record.
        BadCase{"fraction", {"0.4,1,9", "2.5,3.5"}, 2, {{0, 9}, {2, 4}}},
        // Blank lines, blanks and stray commas at the end are no data.
        BadCase{"trailing_separators", {"3,4", "", "  ", ",,", ""}, 1, {{3, 4}}},
        BadCase{"empty_section", {}, 0, {}},
        // The separators of the stream: blanks, commas and line ends.
        BadCase{"separators", {"1 2 3", "4,5 ,6", ",7,8"}, 4, {{1, 2}, {3, 4}, {5, 6}, {0, 8}}}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(MapFileParse, MissingHeaderLinesGiveNoRecords) {
    for (size_t n = 0; n < size_t(kMapHeaderLines); ++n) {
        std::vector<std::string> lines = header();
        lines.resize(n);
        MapSlot s;
        s.record_count = 5;
        s.label_count = 3;
        MapFileRead r = parse_map_file(s, lines, 1);
        EXPECT_FALSE(r.header_complete);
        EXPECT_EQ(s.record_count, 0) << n;
        EXPECT_EQ(s.label_count, 0) << n;
        EXPECT_DOUBLE_EQ(s.scale, n >= 3 ? 1000 : 0);
    }
}

TEST(MapFileParse, GarbageNeverOverrunsTheStore) {
    std::mt19937 rng(20261223);
    const std::string alphabet = "0123456789-+.,eE \t abc*";
    for (int round = 0; round < 300; ++round) {
        std::vector<std::string> lines;
        int n = int(rng() % 2500);
        for (int i = 0; i < n; ++i) {
            std::string l;
            int len = int(rng() % 20);
            for (int j = 0; j < len; ++j) l += alphabet[rng() % alphabet.size()];
            if (rng() % 50 == 0) l = "0,-1,3";
            lines.push_back(l);
        }
        MapSlot s;
        parse_map_file(s, lines, 0.5);
        ASSERT_GE(s.record_count, 0);
        ASSERT_LE(s.record_count, kMaxRecords);
        ASSERT_GE(s.label_count, 0);
        ASSERT_LE(s.label_count, kMaxLabels);
        for (int k = 1; k <= s.label_count; ++k) ASSERT_EQ(s.labels[size_t(k)].text.size(), 12u);
    }
}

TEST(MapStore, WindowRangeClamp) {
    EXPECT_DOUBLE_EQ(clamp_window_range(20000), 8192);
    EXPECT_DOUBLE_EQ(clamp_window_range(0.01), 0.125);
    EXPECT_DOUBLE_EQ(clamp_window_range(64), 64);
    EXPECT_DOUBLE_EQ(clamp_window_range(8192), 8192);
}

TEST(MapStore, FindSlotComparesExactlyAndPrefersTheHigherSlot) {
    MapState m;
    m.slots[1].loaded_name = "A.MAP";
    m.slots[1].holds_map = true;
    m.slots[3].loaded_name = "A.MAP";
    m.slots[3].holds_map = true;
    EXPECT_EQ(find_slot(m, "A.MAP"), 3);
    EXPECT_EQ(find_slot(m, "a.map"), -1);
    // Empty slots hold no map, not even one without a name.
    EXPECT_EQ(find_slot(m, ""), -1);
}

struct StoreFixture : MapFixture {
    // Lists maps M1..M8 and writes their files (M7 is listed but missing).
    void SetUp() override {
        MapFixture::SetUp();
        std::vector<std::string> list = {"39", "77", "64", "0", "* BEGIN *"};
        for (int i = 1; i <= 8; ++i) {
            std::string name = "M" + std::to_string(i) + ".MAP";
            list.push_back(name + ",39,77," + std::to_string(1024 >> i));
            if (i == 7) continue;
            std::vector<std::string> f = header();
            f.push_back("0,1,11");
            f.push_back(std::to_string(i) + ",3");
            f.push_back("0,-1,0");
            put(name, f);
        }
        put("MAPLIST.map", list);
        load_map_list(*app);
        ASSERT_EQ(app->map.last_map, 8);
    }
    // Shows map i: makes it current and brings it into the store, then
    // counts a redraw of its slot as the drawing does.
    int show(int i, int redraws = 0) {
        app->map.current_map = i;
        int s = bring_in_current_map(*app);
        if (s >= 0) app->map.slots[size_t(s)].usage += redraws;
        return s;
    }
    std::string names() {
        std::string out;
        for (const auto& s : app->map.slots) out += (s.loaded_name.empty() ? "-" : s.loaded_name) + " ";
        return out;
    }
};

TEST_F(StoreFixture, FillsInTurnThenEvictsTheLeastUsed) {
    EXPECT_EQ(show(1, 3), 0);
    EXPECT_NE(row(25).find("LOADING  NEW  MAP  (M1.MAP)  INTO  ON-LINE  MEMORY"), std::string::npos);
    EXPECT_EQ(show(2, 1), 1);
    EXPECT_EQ(show(3, 2), 2);
    EXPECT_EQ(show(4, 1), 3);
    EXPECT_EQ(app->map.next_slot, 4);
    EXPECT_EQ(names(), "M1.MAP M2.MAP M3.MAP M4.MAP ");

    // The fifth map replaces the least used slot, the lowest of equals.
    EXPECT_EQ(show(5), 1);
    EXPECT_EQ(names(), "M1.MAP M5.MAP M3.MAP M4.MAP ");
    for (const auto& s : app->map.slots) EXPECT_DOUBLE_EQ(s.usage, 1);
    EXPECT_EQ(app->map.next_slot, 2);
    app->map.slots[0].usage = 5;

    // The sixth goes into the following slot without a new search.
    EXPECT_EQ(show(6), 2);
    EXPECT_EQ(names(), "M1.MAP M5.MAP M6.MAP M4.MAP ");
    EXPECT_DOUBLE_EQ(app->map.slots[0].usage, 5);
    EXPECT_EQ(show(8), 3);
    // Past slot 3 the search runs again: slot 0 is the most used now.
    app->map.slots[1].usage = 4;
    app->map.slots[2].usage = 2;
    app->map.slots[3].usage = 3;
    EXPECT_EQ(show(2), 2);
    EXPECT_EQ(names(), "M1.MAP M5.MAP M2.MAP M8.MAP ");
    EXPECT_EQ(app->map.slots[2].records[2].x, 2);
}

TEST_F(StoreFixture, AMapInTheStoreIsShownWithoutLoading) {
    show(1);
    show(2);
    app->plat.screen().clear();
    EXPECT_EQ(show(1), 0);
    EXPECT_EQ(row(25).find("LOADING"), std::string::npos);
    EXPECT_EQ(app->map.next_slot, 2);
}

TEST_F(StoreFixture, AMissingMapFileFallsBackToSlot0AndIsTriedAgain) {
    // Nothing was ever loaded: slot 0 cannot be drawn.
    EXPECT_EQ(show(7), 0);
    EXPECT_FALSE(slot_drawable(app->map.slots[0]));
    EXPECT_NE(screen_text().find("M7.MAP-NotFound"), std::string::npos);
    EXPECT_EQ(app->map.next_slot, 0);
    EXPECT_GE(plat.waited, 1);

    show(1);
    show(2);
    EXPECT_EQ(show(7), 0);
    EXPECT_TRUE(slot_drawable(app->map.slots[0]));
    EXPECT_EQ(names(), "M1.MAP M2.MAP - - ");
    EXPECT_EQ(app->map.next_slot, 2);
    // The file turns up: the next show loads it.
    put("m7.map", with_header({"0,1,11", "9,9"}));
    EXPECT_EQ(show(7), 2);
}

TEST_F(StoreFixture, PointsTakeTheVerticalFactorOfTheScreen) {
    app->geo = geometry_for(ScreenMode::Cga640x200x16);
    put("M3.MAP", with_header({"0,1,11", "4,3", "4,5", "0,-1,0"}));
    int s = show(3);
    expect_record(app->map.slots[size_t(s)], 2, 4, 2);
    expect_record(app->map.slots[size_t(s)], 3, 4, 2);
}

TEST_F(StoreFixture, ACutMapAndAMapWithoutScaleAreTold) {
    std::vector<std::string> big = with_header({"0,1,11"});
    for (int i = 0; i < 1100; ++i) big.push_back("5,5");
    put("M1.MAP", big);
    show(1);
    EXPECT_NE(app->map.notice.find("M1.MAP cut to fit memory: 101 vector records and 0 labels"),
              std::string::npos)
        << app->map.notice;
    EXPECT_NE(row(25).find("cut to fit memory"), std::string::npos);

    put("M2.MAP", {"39", "77", "no scale", "0", "0", "0", "0", "title", "0,1,11", "5,5"});
    int s = show(2);
    EXPECT_FALSE(slot_drawable(app->map.slots[size_t(s)]));
    EXPECT_EQ(app->map.notice, no_scale_text("M2.MAP"));
}

TEST_F(MapFixture, AnEmptyListLoadsNothing) {
    put("MAPLIST.map", {"39", "77", "64", "0"});
    load_map_list(*app);
    choose_map(app->map, 39, 77, 64);
    EXPECT_EQ(bring_in_current_map(*app), 0);
    EXPECT_FALSE(slot_drawable(app->map.slots[0]));
    EXPECT_EQ(row(25).find("LOADING"), std::string::npos);
}

// No map file can make the reader hold more than a few MB: a line is cut at
// the platform's cap and the rest skipped, and the whole stops at 4 MB.
TEST(MapFileRead, HugeFilesAreReadOnlyUpToTheCaps) {
    test::FakePlatform plat;
    App app(plat);
    {
        std::ofstream f(plat.file("ONELINE.MAP"), std::ios::binary);
        f << std::string(8 << 20, '7');  // one 8 MB line without a line end
    }
    auto in = plat.open_read("ONELINE.MAP");
    std::vector<std::string> lines = read_file_lines(app, in);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].size(), kMaxFileLine);
    {
        std::ofstream f(plat.file("LONG.MAP"), std::ios::binary);
        std::string row(200, '1');
        for (int i = 0; i < 40000; ++i) f << row << "\r\n";  // 8 MB of lines
    }
    in = plat.open_read("LONG.MAP");
    lines = read_file_lines(app, in);
    size_t held = 0;
    for (const auto& l : lines) held += l.size() + sizeof(std::string);
    EXPECT_LT(lines.size(), 40000u);
    EXPECT_LE(held, size_t(5) << 20);
}

}  // namespace
}  // namespace kova
