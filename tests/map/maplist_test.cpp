/*
 * Checks reading the map list, choosing the map for a window, and loading the list into an App.
 * The parse and choice tests work on a bare MapState with lines or entries built in memory, while
 * the load tests put a list file into the fixture's station directory and look at settings,
 * notice, screen and waiting time. Entries are numbered from 1, with last_map as the highest
 * number in use, and the choice relies on their order because a later entry that holds the window
 * replaces an earlier one.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "map/maplist.h"
#include "map/map_fixture.h"

namespace kova {
namespace {

using test::MapFixture;

// Puts a valid head before the map lines: three default values, the fourth number line, one line
// of free text and the marker. The first map line that counts therefore becomes entry 1. The
// default range of 100 is no power of two, so a rounded range can be told from the one read.
std::vector<std::string> list_with(std::vector<std::string> map_lines) {
    std::vector<std::string> l = {"38.9   Default centre latitude", "77.0, Default longitude, west positive",
                                  "100 range", "0, instructions follow", "Put your maps below.",
                                  "* BEGIN *"};
    l.insert(l.end(), map_lines.begin(), map_lines.end());
    return l;
}

TEST(MapListParse, ReadsDefaultsAndEntriesWithCommentsAndDisabledLines) {
    MapState m;
    // Six lines give three entries. Blanks around a name are dropped, the name keeps its case, and
    // text after the range is ignored with or without a comma before it.
    MapListRead r = parse_map_list(m, list_with({
                                          "WORLD.MAP, 40, 80, 4000  the whole area",
                                          "*OLD.MAP, 1, 2, 3",
                                          "",
                                          "  BAY.MAP ,39.0,76.5,64,comment",
                                          "*ANOTHER.MAP,1,2,3",
                                          "dc.map,38.9,77.03,8",
                                      }));
    EXPECT_TRUE(r.begin_found);
    EXPECT_FALSE(r.too_many);
    EXPECT_DOUBLE_EQ(m.default_lat, 38.9);
    EXPECT_DOUBLE_EQ(m.default_lon, 77.0);
    EXPECT_DOUBLE_EQ(m.default_range, 100);
    ASSERT_EQ(m.last_map, 3);
    EXPECT_EQ(m.list[1].name, "WORLD.MAP");
    EXPECT_DOUBLE_EQ(m.list[1].range, 4000);
    // The disabled line takes no number: BAY.MAP is entry 2.
    EXPECT_EQ(m.list[2].name, "BAY.MAP");
    EXPECT_DOUBLE_EQ(m.list[2].lat, 39.0);
    EXPECT_DOUBLE_EQ(m.list[2].lon, 76.5);
    EXPECT_DOUBLE_EQ(m.list[2].range, 64);
    EXPECT_EQ(m.list[3].name, "dc.map");
    EXPECT_DOUBLE_EQ(m.list[3].range, 8);
}

TEST(MapListParse, FreeTextBeforeTheMarkerIsSkippedAndTheMarkerMayEndLineFour) {
    MapState m;
    MapListRead r = parse_map_list(m, {"1", "2", "3", "0,* BEGIN *", "A.MAP,1,2,3"});
    EXPECT_TRUE(r.begin_found);
    EXPECT_EQ(m.last_map, 1);
    // A line that only resembles the marker is free text.
    r = parse_map_list(m, {"1", "2", "3", "0", " * BEGIN *", "* BEGIN * ", "* BEGIN *", "B.MAP,1,2,3"});
    EXPECT_TRUE(r.begin_found);
    // The same MapState is parsed twice, so a count of 1 also shows that A.MAP was replaced and
    // not added to.
    ASSERT_EQ(m.last_map, 1);
    EXPECT_EQ(m.list[1].name, "B.MAP");
}

TEST(MapListParse, NoMarkerGivesAnEmptyList) {
    MapState m;
    // Stale values are set first because a parse without a marker must still clear the count and
    // the old names.
    m.last_map = 5;
    m.list[1].name = "STALE.MAP";
    MapListRead r = parse_map_list(m, {"1", "2", "3", "0", "A.MAP,1,2,3", "B.MAP,1,2,3"});
    EXPECT_FALSE(r.begin_found);
    EXPECT_EQ(m.last_map, 0);
    EXPECT_EQ(m.list[1].name, "");
    // Even an empty file.
    r = parse_map_list(m, {});
    EXPECT_FALSE(r.begin_found);
    EXPECT_EQ(m.last_map, 0);
}

// The warning starts while entries still fit: 97 lines are all kept and yet flagged. Of 130 lines
// the first 99 stay, so entry 99 is M99.MAP.
TEST(MapListParse, HoldsAtMost99EntriesAndWarnsFrom97) {
    struct Case {
        int lines;
        int kept;
        bool warn;
    };
    for (Case c : {Case{96, 96, false}, Case{97, 97, true}, Case{99, 99, true}, Case{130, 99, true}}) {
        std::vector<std::string> maps;
        for (int i = 1; i <= c.lines; ++i) maps.push_back("M" + std::to_string(i) + ".MAP,1,2,3");
        MapState m;
        MapListRead r = parse_map_list(m, list_with(maps));
        EXPECT_EQ(m.last_map, c.kept) << c.lines;
        EXPECT_EQ(r.too_many, c.warn) << c.lines;
        EXPECT_EQ(m.list[size_t(c.kept)].name, "M" + std::to_string(c.kept) + ".MAP");
    }
}

TEST(MapListParse, RangeRoundsDownToAPowerOfTwo) {
    struct Case {
        double in, out;
    };
    // A power of two stays as it is, and 127.9 falls to 64 because 128 is above it. Zero and
    // negative ranges end at the lower limit of 0.125.
    for (Case c : {Case{100, 64}, Case{64, 64}, Case{8, 8}, Case{127.9, 64}, Case{1, 1}, Case{0.3, 0.25},
                   Case{0.125, 0.125}, Case{0, 0.125}, Case{-50, 0.125}})
        EXPECT_DOUBLE_EQ(range_down_to_power_of_two(c.in), c.out) << c.in;
}

// Entries: 1 far away (holds nothing near the windows below), 2 a large
// area, 3 elsewhere, 4 a small area inside 2.
struct ChooseCase {
    const char* what;
    // Centre and range of the window to be shown.
    double lat, lon, range;
    // Entry numbers expected after the choice.
    int current, previous;
};

class ChooseMap : public ::testing::TestWithParam<ChooseCase> {};

TEST_P(ChooseMap, LastFittingEntryWins) {
    MapState m;
    m.list[1] = {"FAR.MAP", 10, 10, 30};
    m.list[2] = {"BIG.MAP", 39, 77, 120};
    m.list[3] = {"ELSE.MAP", 45, 90, 60};
    m.list[4] = {"SMALL.MAP", 39, 77, 16};
    m.last_map = 4;
    m.previous_map = 7;  // stands for "unchanged"
    const ChooseCase& c = GetParam();
    choose_map(m, c.lat, c.lon, c.range);
    EXPECT_EQ(m.current_map, c.current);
    EXPECT_EQ(m.previous_map, c.previous);
    // 57.296 is degrees per radian. The cosine belongs to the latitude of the window's centre, not
    // to that of the chosen map.
    EXPECT_NEAR(m.centre_cos, std::cos(c.lat / 57.296), 1e-12);
}

// An entry holds a window when the centre distance in minutes of arc plus the window's range is
// below the entry's range. For "edge", 0 + 16 is not below 16, so entry 2 with 120 is taken. For
// "east", the offset shrinks to 10 minutes and 10 + 5.9 is below 16; without the cosine it would
// be about 12.9 + 5.9 and entry 4 would not fit.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseMap,
    ::testing::Values(
        // 2 and 4 both hold the window: 4 is shown, 2 is the previous map.
        ChooseCase{"both", 39, 77, 8, 4, 2},
        // The window is too big for 4 but fits 2.
        ChooseCase{"only2", 39, 77, 64, 2, 1},
        // Nothing holds it: entry 1, previous map unchanged.
        ChooseCase{"none", 0, 0, 8, 1, 7},
        // The tests are strict: a window reaching exactly to the edge does not fit.
        ChooseCase{"edge", 39, 77, 16, 2, 1},
        // Longitude shrinks with the cosine of the centre latitude.
        ChooseCase{"east", 39, 77 + 10 / (60 * std::cos(39 / 57.296)), 5.9, 4, 2}),
    [](const auto& info) { return std::string(info.param.what); });

// Entry 1 is the fallback although it does not hold the window either. The old value 3 must give
// way, and so must the idea that the previous map is simply the entry before the current one.
TEST(ChooseMapOnly4, PreviousIsEntry1WhenNoEarlierEntryHoldsTheWindow) {
    MapState m;
    m.list[1] = {"FAR.MAP", 10, 10, 30};
    m.list[2] = {"ELSE.MAP", 45, 90, 60};
    m.list[3] = {"ELSE2.MAP", 50, 90, 60};
    m.list[4] = {"SMALL.MAP", 39, 77, 16};
    m.last_map = 4;
    m.previous_map = 3;
    choose_map(m, 39, 77, 8);
    EXPECT_EQ(m.current_map, 4);
    EXPECT_EQ(m.previous_map, 1);
}

using MapListLoad = MapFixture;

TEST_F(MapListLoad, SetsTheWindowAndCursorFromTheDefaultView) {
    put("maplist.MAP", list_with({"A.MAP,39,77,64"}));  // names match without regard to case
    load_map_list(*app);
    EXPECT_DOUBLE_EQ(app->settings.map_lat, 38.9);
    EXPECT_DOUBLE_EQ(app->settings.map_lon, 77.0);
    // The window gets the default range rounded down, 100 to 64.
    EXPECT_DOUBLE_EQ(app->settings.map_range, 64);
    EXPECT_DOUBLE_EQ(app->map.default_range, 100);  // kept as read
    EXPECT_FLOAT_EQ(app->coords.cursor_lat, 38.9f);
    EXPECT_FLOAT_EQ(app->coords.cursor_lon, 77.0f);
    EXPECT_EQ(app->map.last_map, 1);
    EXPECT_EQ(app->map.notice, "");
}

// Unlike a missing file, a list without the marker lets start-up go on with no maps.
TEST_F(MapListLoad, MissingMarkerIsToldOnRow25) {
    put("MAPLIST.map", {"1", "2", "3", "0", "A.MAP,1,2,3"});
    load_map_list(*app);
    EXPECT_EQ(app->map.last_map, 0);
    EXPECT_EQ(app->map.notice, no_begin_text());
    EXPECT_NE(row(25).find("No \"* BEGIN *\" line in MAPLIST.map"), std::string::npos) << row(25);
}

TEST_F(MapListLoad, TooManyMapsWarnsForFiveSeconds) {
    std::vector<std::string> maps;
    for (int i = 1; i <= 120; ++i) maps.push_back("M" + std::to_string(i) + ".MAP,1,2,3");
    put("MAPLIST.map", list_with(maps));
    load_map_list(*app);
    EXPECT_EQ(app->map.last_map, 99);
    // The text is compared at its exact place, counted from 0 in the row.
    EXPECT_EQ(row(12).substr(24, 33), "Too many MAPS in MAPLIST.map file");
    EXPECT_EQ(row(14).substr(15, 53), "Remove mapnames for maps you dont need from the file.");
    // The platform's clock jumps ahead on a wait, so the five seconds are counted without really
    // passing.
    EXPECT_GE(plat.waited, 5);
}

TEST_F(MapListLoad, MissingListEndsStartUpNamingFileAndDirectory) {
    try {
        load_map_list(*app);
        // FAIL leaves the test at once, so the checks below run only after ProgramExit was caught.
        FAIL() << "start-up went on without a map list";
    } catch (const ProgramExit& e) {
        EXPECT_NE(e.code, 0);
    }
    std::string text = screen_text();
    EXPECT_NE(text.find("MAPLIST.map-NotFound"), std::string::npos) << text;
    // The directory may wrap over rows; compare without the line breaks.
    std::string flat;
    for (char ch : text)
        if (ch != '\n') flat += ch;
    EXPECT_NE(flat.find("MAPLIST.map is not in the station directory " + dir.string()), std::string::npos)
        << text;
    EXPECT_EQ(app->trap.last_error, kErrFileNotFound);
}

}  // namespace
}  // namespace kova
