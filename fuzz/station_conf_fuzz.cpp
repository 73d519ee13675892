// Random KOVA.CONF texts: every file is either taken whole or refused with
// the number of a line it has, and what is taken stays within the bounds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/station_conf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    kova::Options o;
    try {
        kova::apply_station_conf(o, text, "KOVA.CONF");
    } catch (const kova::StationConfError& e) {
        if (e.line < 1) __builtin_trap();
        return 0;
    }
    if (o.stations < kova::kMinStations || o.stations > kova::kMaxStations) __builtin_trap();
    if (!(o.filter_range_km >= 1 && o.filter_range_km <= 20000)) __builtin_trap();
    if (o.passcode != "-1") __builtin_trap();
    return 0;
}
