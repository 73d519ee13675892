#pragma once
// An App for the map drawing tests: the map tests' fixture with keys, and
// maps put straight into the store.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/app.h"
#include "map/map_fixture.h"
#include "map/mapfile.h"

namespace kova::drawtest {

// Keys are queued at once; waits run their full time even with a key
// waiting, and readouts are drawn at once: the last key was long ago.
struct DrawFixture : test::MapFixture {
    void SetUp() override {
        MapFixture::SetUp();
        plat.clk.month = 12;
        plat.clk.day = 23;
        plat.keys_hold_clock = false;
        app->screen.last_key_time = -100;
    }

    void use_mode(ScreenMode mode) {
        plat.set_screen_mode(mode);
        app->geo = geometry_for(mode);
    }

    // List entry n with its map already in store slot s.
    MapSlot& put_map(int n, int s, const std::string& name, double lat, double lon, double range, double ref_lat,
                     double ref_lon, double scale, const std::vector<std::pair<int, int>>& records = {}) {
        MapState& m = app->map;
        m.list[size_t(n)] = MapListEntry{name, lat, lon, range};
        if (n > m.last_map) m.last_map = n;
        MapSlot& slot = m.slots[size_t(s)];
        slot = MapSlot{};
        slot.loaded_name = name;
        slot.holds_map = true;
        slot.ref_lat = ref_lat;
        slot.ref_lon = ref_lon;
        slot.scale = scale;
        slot.record_count = int(records.size());
        for (size_t k = 0; k < records.size(); ++k)
            slot.records[k + 1] = MapRecord{int16_t(records[k].first), int16_t(records[k].second)};
        if (s >= m.next_slot) m.next_slot = s + 1;
        return slot;
    }
    void add_label(MapSlot& slot, const std::string& text, double lat, double lon, double max_range) {
        MapLabel& lb = slot.labels[size_t(++slot.label_count)];
        lb.text = text;
        lb.text.resize(kLabelWidth, ' ');
        lb.lat = lat;
        lb.lon = lon;
        lb.max_range = max_range;
    }
    void window(double lat, double lon, double range) {
        app->settings.map_lat = lat;
        app->settings.map_lon = lon;
        app->settings.map_range = range;
    }
    Framebuffer& scr() { return plat.screen(); }
    int px(int x, int y) { return scr().pixel(x, y); }
    // Pixels of a colour in a rectangle.
    int count(int colour, int x1 = 0, int y1 = 0, int x2 = 639, int y2 = 349) {
        int n = 0;
        for (int y = y1; y <= y2; ++y)
            for (int x = x1; x <= x2; ++x)
                if (scr().pixel(x, y) == colour) ++n;
        return n;
    }
};

}  // namespace kova::drawtest
