#pragma once
// The simulated devices of src/sim/ wired in as the platform's "sim:" ports.
#include <memory>

#include "platform/sim_ports.h"

namespace kova {

std::unique_ptr<SimPorts> make_sim_ports();

}  // namespace kova
