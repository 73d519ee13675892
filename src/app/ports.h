#pragma once
// Opening the serial channels (base/channels.h) from the settings' device
// strings.
#include <string>
#include <string_view>

#include "base/app.h"
#include "base/channels.h"

namespace kova {

constexpr int kTncBuffer = 2048;
constexpr int kInstBuffer = 1024;
constexpr int kSatnavBuffer = 2048;
constexpr const char* kSatnavDevice = "COM2:600,n,8,1,cs0,ds0,cd0";

// Port text + speed text + the fixed line parameters.
std::string device_string(std::string_view port, std::string_view speed);

// Opening under the error trap; a refused device string leaves the channel
// closed and the program goes on without its data. A port that does not
// open is also told on the terminal and on row 25 (port_failure_text).
std::string port_failure_text(std::string_view what, std::string_view port, std::string_view why);
void open_tnc_channel(App& app);
// Tells the TNC's channel the own call and position (an internet server
// filters by them); at the start and at every scheduler pass.
void tell_station(App& app);
void open_instrument_channel(App& app);  // when a GPS, weather station or DF unit is present
void open_satnav_channel(App& app);      // the instrument channel again: both configured is a crash

// The TNC's device went away or came back (a pty closed, an adapter
// pulled, a TCP peer gone): said once on row 25 each time. The platform
// reopens the port by itself; when it is back the TNC is initialized
// again, since the TNC at the other end may have forgotten everything.
void watch_tnc_port(App& app);
// The instrument port going away and coming back, said once each on row 25.
// Each main-loop pass, with the TNC's.
void watch_instrument_port(App& app);
void watch_ports(App& app);

}  // namespace kova
