#pragma once
// Simulated devices behind the serial channel interface.
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace kova::sim {

// Opens the simulated device a port is mapped to; spec is the whole mapping,
// such as "sim:tnc", "sim:tnc:TRAFFIC.TXT", "sim:gps", "sim:wx" or "sim:df".
// Throws PlatformError 52 for a device it does not know.
std::unique_ptr<SerialChannel> open_sim_channel(std::string_view spec, int buffer_size, Clock& clock);

}  // namespace kova::sim
