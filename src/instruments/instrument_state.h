#pragma once
// State of the instruments (GPS, weather station, DF unit), one member of
// App: when each last gave a reading, and what the GPS sentences leave
// from one to the next.
#include <cstdint>
#include <string>

namespace kova {

// The GPS, Loran and SATNAV input between sentences.
struct GpsState {
    // A GGA or GLL record waiting for its VTG, and the station key it
    // belongs to (found again by key: slots move when stations go).
    std::string pending_record;
    std::string pending_key;
    // Per poll.
    bool fix_received = false;  // a GGA, GLL or RMC was handled
    bool fix_complete = false;  // an RMC, or a VTG after a fix
    // Record pieces, kept from sentence to sentence.
    std::string stamp = "z000000";
    std::string course_speed = "GGA/NUL";
    std::string extra;    // the altitude text, kept only for the aircraft symbol
    std::string comment;
    // The SATNAV receiver's last latitude and longitude fields.
    std::string satnav_lat = "/0000.00N";
    std::string satnav_lon = "/00000.00W";
    // The instrument channel's bytes not yet split into lines.
    std::string buffer;
    bool resync = false;         // dropping up to the next line end
    uint64_t breaks_seen = 0;    // the channel's gaps already acted on
};

struct InstrumentState {
    // Clock readings in seconds since midnight.
    double last_gps_time = 0;     // last poll that produced a fix
    double last_wx_time = 0;      // last weather or DF reading
    double pending_fix_time = 0;  // 0 when no fix is waiting for its VTG
    double beam_time = 0;         // when a beam heading was set, 0 for none
    // The POSITS index of the weather station Alt-W last stepped to; -1
    // after a search that found none (the next one starts again at 0).
    int weather_step = 0;
    GpsState gps;
};

}  // namespace kova
