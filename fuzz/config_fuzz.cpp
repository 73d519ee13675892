// Random configuration files through the start-up read: every setting that
// is read means what it should (a latitude within 90, a longitude within
// 180, a positive range, periods at their minimums, a UTC offset inside
// -12..12, nothing infinite or NaN), the own row keeps its width, and a
// file read whole gives settings that are saved and read back the same.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "base/numbers.h"
#include "base/trap.h"
#include "files/config.h"
#include "support/fake_platform.h"

namespace {

void check(const kova::Settings& s, const std::string& own_row) {
    auto finite = [](double v) { return std::isfinite(v); };
    if (!finite(s.map_lat) || std::fabs(s.map_lat) > 90) __builtin_trap();
    if (!finite(s.map_lon) || std::fabs(s.map_lon) > 180) __builtin_trap();
    if (!finite(s.map_range) || !(s.map_range > 0)) __builtin_trap();
    if (!finite(s.refresh_period) || s.refresh_period < 4) __builtin_trap();
    if (!finite(s.posit_period) || s.posit_period < 20) __builtin_trap();
    if (!(s.utc_offset > -12 && s.utc_offset < 12)) __builtin_trap();
    if (own_row.size() != size_t(kova::kPositsWidth)) __builtin_trap();
    if (s.own_call.size() != 9) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kova::test::FakePlatform plat;  // one station directory for the run
    plat.keys.clear();  // the notices' delays pass on the test clock
    kova::App app(plat);
    app.plat.screen().set_mode(kova::ScreenMode::Ega640x350, kova::Font{});
    app.geo = kova::geometry_for(kova::ScreenMode::Ega640x350);
    // What start-up holds before the file: the map list's view and the defaults.
    app.settings.map_lat = 38.9;
    app.settings.map_lon = 77;
    app.settings.map_range = 16;
    app.time.dtg = "241200";
    {
        std::ofstream f(plat.file("CFIG308.KOV"), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        kova::read_config(app, "\\CFIG308.KOV");
    } catch (const kova::ProgramExit&) {
        __builtin_trap();  // reading never ends the program
    }
    check(app.settings, app.tables.posits.record(0));

    // A file read whole, saved and read back: the same settings. (A short
    // one is followed by the first-run questions, which fill the rest.)
    if (app.trap.last_error != 0) return 0;
    if (!kova::write_config(app, "\\CFIG308.FUZ")) __builtin_trap();
    kova::App again(plat);
    again.time.dtg = "241200";
    kova::read_config(again, "\\CFIG308.FUZ");
    if (again.trap.last_error != 0) __builtin_trap();
    if (kova::config_lines(again) != kova::config_lines(app)) __builtin_trap();
    return 0;
}
