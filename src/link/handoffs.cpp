// The Parts behind these call points are not built yet: nothing is taken.
#include "link/handoffs.h"

#include "link/receive.h"

namespace kova {

void own_nmea_sentence(App&, Packet&) {}
void lone_vtg_sentence(App&, Packet&) {}
void station_nmea_sentence(App&, Packet&) {}

void morse_readout(App&, int) {}

void latest_screen_line(App&, int) {}
void path_notes(App&) {}

}  // namespace kova
