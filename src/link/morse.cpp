// The Morse readout is not built yet: nothing is sounded.
#include "link/morse.h"

namespace kova {

void morse_readout(App&, int) {}

}  // namespace kova
