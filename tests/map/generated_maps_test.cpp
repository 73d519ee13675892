// Loads every map of a generated map set with the program's own reader.
// The map generator's shell test runs this with KOVA_MAP_DIR set to its
// output; without the variable there is nothing to check.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "map/mapfile.h"
#include "map/maplist.h"
#include "map/map_fixture.h"

namespace kova {
namespace {

using GeneratedMaps = test::MapFixture;

TEST_F(GeneratedMaps, EveryListedMapLoadsWholeAndStaysInItsArea) {
    const char* d = std::getenv("KOVA_MAP_DIR");
    if (!d || !*d) GTEST_SKIP() << "KOVA_MAP_DIR not set";
    plat.set_station_dir(d);
    App& a = *app;
    load_map_list(a);
    MapState& m = a.map;
    ASSERT_GT(m.last_map, 0);
    EXPECT_EQ(m.notice, "");

    double smallest = 1e9;
    for (int i = 1; i <= m.last_map; ++i) {
        const MapListEntry& e = m.list[size_t(i)];
        smallest = std::min(smallest, e.range);
        m.current_map = i;
        int s = bring_in_current_map(a);
        ASSERT_GE(s, 0) << e.name;
        const MapSlot& slot = m.slots[size_t(s)];
        ASSERT_EQ(slot.loaded_name, e.name);
        ASSERT_TRUE(slot_drawable(slot)) << e.name;
        EXPECT_EQ(m.notice, "") << e.name;  // nothing cut
        ASSERT_GE(slot.record_count, 1) << e.name;
        // The section ends with its end record.
        EXPECT_EQ(slot.records[size_t(slot.record_count)].x, 0) << e.name;

        // Every point lies in the area the list gives for the map.
        double c = std::cos(e.lat / 57.296);
        double half_lat = e.range / 60 * 1.001, half_lon = e.range / (60 * c) * 1.001;
        int points = 0;
        for (int k = 1; k <= slot.record_count; ++k) {
            const MapRecord& r = slot.records[size_t(k)];
            if (r.x == 0) {
                if (k < slot.record_count) {
                    // Water, borders, the three road colours and railways.
                    EXPECT_TRUE(r.y == 11 || r.y == 6 || r.y == 12 || r.y == 4 || r.y == 7 || r.y == 13)
                        << e.name << " colour " << r.y;
                }
                continue;
            }
            ++points;
            double lat = slot.ref_lat - r.y / slot.scale;
            double lon = slot.ref_lon - r.x / slot.scale;
            ASSERT_LE(std::fabs(lat - e.lat), half_lat) << e.name << " record " << k;
            ASSERT_LE(std::fabs(lon - e.lon), half_lon) << e.name << " record " << k;
        }
        // Only the map of the whole area may be empty (open sea).
        if (i > 1) {
            EXPECT_GT(points, 0) << e.name;
        }
        for (int k = 1; k <= slot.label_count; ++k) {
            const MapLabel& lb = slot.labels[size_t(k)];
            EXPECT_LE(std::fabs(lb.lat - e.lat), half_lat) << e.name << " label " << lb.text;
            EXPECT_LE(std::fabs(lb.lon - e.lon), half_lon) << e.name << " label " << lb.text;
            EXPECT_GT(lb.max_range, 0) << e.name;
        }
    }

    // Listed from large areas to small ones, so that the choice finds the
    // most detailed map: at the centre a small window gets a map of the
    // smallest range that holds it.
    for (int i = 2; i <= m.last_map; ++i)
        EXPECT_LE(m.list[size_t(i)].range, m.list[size_t(i - 1)].range) << m.list[size_t(i)].name;
    double window = smallest / 4;
    choose_map(m, m.default_lat, m.default_lon, window);
    double best = 1e9;
    for (int i = 1; i <= m.last_map; ++i) {
        const MapListEntry& e = m.list[size_t(i)];
        if (std::fabs(m.default_lon - e.lon) * 60 * m.centre_cos + window < e.range &&
            std::fabs(m.default_lat - e.lat) * 60 + window < e.range)
            best = std::min(best, e.range);
    }
    EXPECT_DOUBLE_EQ(m.list[size_t(m.current_map)].range, best);
    // The default window itself is held by a listed map.
    choose_map(m, a.settings.map_lat, a.settings.map_lon, a.settings.map_range);
    const MapListEntry& shown = m.list[size_t(m.current_map)];
    EXPECT_LT(std::fabs(a.settings.map_lat - shown.lat) * 60 + a.settings.map_range, shown.range);
}

}  // namespace
}  // namespace kova
