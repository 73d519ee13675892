// Transmission is not built yet: nothing goes out and no object waits.
#include "link/transmit.h"

namespace kova {

void transmit_step(App&) {}
bool objects_waiting(App&) { return false; }

}  // namespace kova
