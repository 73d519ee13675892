#pragma once
// State of the instruments (GPS, weather station, DF unit), one member of
// App: when each last gave a reading.
namespace kova {

struct InstrumentState {
    // Clock readings in seconds since midnight.
    double last_gps_time = 0;
    double last_wx_time = 0;      // last weather or DF reading
    double pending_fix_time = 0;  // 0 when no fix is waiting for its VTG
    double beam_time = 0;         // when a beam heading was set, 0 for none
    // The POSITS index of the weather station Alt-W last stepped to; -1
    // after a search that found none (the next one starts again at 0).
    int weather_step = 0;
};

}  // namespace kova
