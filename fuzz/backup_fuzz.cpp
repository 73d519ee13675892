// Random backup files through the load: the first byte chooses the mode
// (replace or append) and how full the tables are before; the rest is the
// file. After the load every record keeps its width, every count and index
// its bounds, and saving what was loaded and loading that again gives the
// same file: what a load leaves behind is always a situation the program
// can save and read back exactly.
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "base/numbers.h"
#include "base/trap.h"
#include "files/backup.h"
#include "messages/messages.h"
#include "support/fake_platform.h"

namespace {

void check(const kova::StationTables& t) {
    using namespace kova;
    for (int j = 0; j <= t.latest.count(); ++j) {
        if (t.latest.record(j).size() != size_t(kLatestWidth)) __builtin_trap();
        if (t.latest[j].raw_header.size() != size_t(kHeaderWidth)) __builtin_trap();
    }
    for (int i = 0; i <= t.posits.count(); ++i)
        if (t.posits.record(i).size() != size_t(kPositsWidth)) __builtin_trap();
    for (const auto& r : t.all)
        if (r.size() != size_t(kAllWidth)) __builtin_trap();
    if (t.latest.count() < 0 || t.latest.count() > kova::kDefaultStations + 20) __builtin_trap();
    if (t.posits.count() < 0 || t.posits.count() > kova::kDefaultStations) __builtin_trap();
    if (t.all_index < 0 || t.all_index >= kAllLast) __builtin_trap();
    if (t.hour_slot < 0 || t.hour_slot > kHourSlotsKept) __builtin_trap();
    for (int i = 1; i <= t.posits.count(); ++i)
        if (t.posits.record(i)[17] == '+') __builtin_trap();  // never sent again unasked
    for (int idx : {t.tracked, t.alarm_station, t.hooked, t.current_posits})
        if (idx < -1 || idx > t.posits.count()) __builtin_trap();
}

void prefill(kova::StationTables& t, int latest, int posits) {
    for (int j = 1; j <= latest; ++j) t.latest.push_back(kova::LatestRow(kova::fit("L" + std::to_string(j) + "        241200 /x", 128)));
    for (int i = 1; i <= posits; ++i)
        t.posits.push_back(kova::PositsRow(kova::fit(kova::pad("P" + std::to_string(i), 10) + "241200 !241200/4000.00N/07400.00W-", 80)));
    if (posits > 0) t.tracked = posits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static kova::test::FakePlatform plat;  // one station directory for the run
    plat.exit_when_idle = 9;
    kova::App app(plat);
    app.plat.screen().set_mode(kova::ScreenMode::Ega640x350, kova::Font{});
    app.geo = kova::geometry_for(kova::ScreenMode::Ega640x350);
    // Start-up always leaves a window on the map.
    app.settings.map_lat = 40;
    app.settings.map_lon = 74;
    app.settings.map_range = 2;
    uint8_t sw = data[0];
    kova::LoadMode mode = sw & 1 ? kova::LoadMode::Append : kova::LoadMode::Replace;
    prefill(app.tables, (sw >> 1) & 1 ? 78 : (sw >> 2) & 7, (sw >> 5) & 1 ? 58 : (sw >> 6) & 3);

    {
        std::ofstream f(plat.file("FUZZ.BK"), std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data + 1), std::streamsize(size - 1));
    }
    kova::LoadResult r = kova::load_backup_file(app, "FUZZ.BK", mode);
    if (!r.loaded) __builtin_trap();
    if (r.notice.size() > 79) __builtin_trap();
    check(app.tables);

    // What was loaded saves and reloads exactly.
    std::string saved = kova::format_backup(app.tables, kova::current_window(app), &app.messages);
    {
        std::ofstream f(plat.file("AGAIN.BK"), std::ios::binary | std::ios::trunc);
        f << saved;
    }
    kova::App again(plat);
    kova::LoadResult r2 = kova::load_backup_file(again, "AGAIN.BK", kova::LoadMode::Replace);
    if (!r2.loaded || !r2.notice.empty()) __builtin_trap();
    check(again.tables);
    if (kova::format_backup(again.tables, kova::current_window(again), &again.messages) != saved) __builtin_trap();
    return 0;
}
