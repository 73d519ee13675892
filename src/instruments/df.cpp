// DF input is not built yet: nothing is read and no beam heading is ever set.
#include "instruments/df.h"

namespace kova {

void df_reading(App&) {}
void beam_heading_cancel(App&) {}

}  // namespace kova
