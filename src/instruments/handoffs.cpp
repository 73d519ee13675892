#include "instruments/handoffs.h"

namespace kova {

// Call point for the map projection: nothing is projected before the map
// module provides it, so the cursor marker is not drawn.
bool project_to_screen(const App&, float, float, double&, double&) { return false; }

}  // namespace kova
