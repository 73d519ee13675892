#pragma once
// GPS, LORAN and SATNAV input: the instrument channel's sentences and the
// NMEA sentences that come through the TNC.
namespace kova {

struct App;
struct Packet;

// Stores a GPS fix that has waited more than a second for its VTG sentence.
void flush_pending_fix(App& app);
// Reads one line of the SATNAV receiver and decodes it.
void satnav_line(App& app);
// Reads and decodes the GPS or Loran sentences waiting on the instrument channel.
void gps_reading(App& app);

// The own GPS sentence passed through the TNC (SPM switch on), the whole line.
void own_nmea_sentence(App& app, Packet& p);
// A lone $GPVTG line: course and speed for the station of the last packet
// (p.key).
void lone_vtg_sentence(App& app, Packet& p);
// A station's GPS sentence sent raw through its TNC: its position.
void station_nmea_sentence(App& app, Packet& p);

}  // namespace kova
