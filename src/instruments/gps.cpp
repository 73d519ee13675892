// GPS input is not built yet: each reading is left on the channel and each
// sentence through the TNC is taken without a position.
#include "instruments/gps.h"

namespace kova {

void flush_pending_fix(App&) {}
void satnav_line(App&) {}
void gps_reading(App&) {}

void own_nmea_sentence(App&, Packet&) {}
void lone_vtg_sentence(App&, Packet&) {}
void station_nmea_sentence(App&, Packet&) {}

}  // namespace kova
