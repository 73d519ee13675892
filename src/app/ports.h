#pragma once
// The serial channels: the TNC, and the instrument channel that a GPS, a
// weather station, a DF unit or the SATNAV receiver uses.
#include <string>
#include <string_view>

#include "app/app.h"

namespace kova {

constexpr int kTncBuffer = 2048;
constexpr int kInstBuffer = 1024;
constexpr int kSatnavBuffer = 2048;
constexpr const char* kSatnavDevice = "COM2:600,n,8,1,cs0,ds0,cd0";

// Port text + speed text + the fixed line parameters.
std::string device_string(std::string_view port, std::string_view speed);

// The open channels; a channel that is not open throws 52 like a closed
// file number would.
SerialChannel& tnc_channel(App& app);
SerialChannel& inst_channel(App& app);

// Opening under the error trap; a refused device string leaves the channel
// closed and the program goes on without its data.
void open_tnc_channel(App& app);
void open_instrument_channel(App& app);  // when a GPS, weather station or DF unit is present
void open_satnav_channel(App& app);      // the instrument channel again: both configured is a crash

// Writes to the TNC under the error trap.
void tnc_send(App& app, std::string_view text, bool cr);
// Characters waiting on a channel, under the trap; 0 for a channel not open.
int tnc_waiting(App& app);
int inst_waiting(App& app);

}  // namespace kova
