// Random map lists through the start-up read and the map choice: the list
// and its default view stay in their bounds, and choosing a map for the
// default window (and for a few others) picks a listed one or none.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "base/trap.h"
#include "map/maplist.h"
#include "support/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kova::test::FakePlatform plat;
    plat.exit_when_idle = 9;
    kova::App app(plat);
    app.plat.screen().set_mode(kova::ScreenMode::Ega640x350, kova::Font{});
    app.geo = kova::geometry_for(kova::ScreenMode::Ega640x350);
    {
        std::ofstream f(plat.file(kova::kMapListName), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        kova::load_map_list(app);
    } catch (const kova::ProgramExit&) {
        return 0;  // a list the program cannot start with ends it, with its message
    }
    kova::MapState& m = app.map;
    if (m.last_map < 0 || m.last_map > kova::kMaxMaps) __builtin_trap();
    for (double range : {m.default_range, 1.0, 8192.0, 0.125}) {
        kova::choose_map(m, m.default_lat, m.default_lon, range);
        if (m.current_map < 0 || m.current_map > std::max(m.last_map, 1)) __builtin_trap();
        if (m.previous_map < 0 || m.previous_map > std::max(m.last_map, 1)) __builtin_trap();
    }
    return 0;
}
