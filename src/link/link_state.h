#pragma once
// State of this subsystem, one member of App.

namespace kova {

struct LinkState {
};

}  // namespace kova
