// Random map files through the platform's line reading, the parser and the
// drawing of the window: the store keeps its record and label limits, and
// drawing whatever was read stays on the screen's memory. The first byte
// chooses the screen (EGA or CGA) and the window's range.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "base/trap.h"
#include "map/draw.h"
#include "map/mapfile.h"
#include "map/maplist.h"
#include "support/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static kova::test::FakePlatform plat;
    plat.exit_when_idle = 9;
    kova::App app(plat);
    uint8_t sw = data[0];
    kova::ScreenMode mode = sw & 1 ? kova::ScreenMode::Cga640x200x16 : kova::ScreenMode::Ega640x350;
    app.plat.screen().set_mode(mode, kova::Font{});
    app.geo = kova::geometry_for(mode);
    {
        std::ofstream f(plat.file("FUZZ.MAP"), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    std::unique_ptr<kova::InFile> in = plat.open_read("FUZZ.MAP");
    std::vector<std::string> lines = kova::read_file_lines(app, in);
    for (const auto& l : lines)
        if (l.size() > kova::kMaxFileLine) __builtin_trap();
    kova::MapSlot& slot = app.map.slots[0];
    kova::parse_map_file(slot, lines, app.geo.vscale);
    if (slot.record_count < 0 || slot.record_count > kova::kMaxRecords) __builtin_trap();
    if (slot.label_count < 0 || slot.label_count > kova::kMaxLabels) __builtin_trap();
    if (!kova::slot_drawable(slot)) return 0;
    slot.holds_map = true;
    slot.loaded_name = "FUZZ.MAP";
    app.map.list[1].name = "FUZZ.MAP";
    app.map.last_map = 1;
    app.map.current_map = 1;
    app.map.current_slot = 0;
    app.settings.map_lat = slot.ref_lat;
    app.settings.map_lon = slot.ref_lon;
    static const double ranges[] = {0.125, 2, 64, 8192};
    app.settings.map_range = ranges[(sw >> 1) & 3];
    kova::redraw_map_window(app);
    return 0;
}
