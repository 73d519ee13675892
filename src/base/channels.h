#pragma once
// The open serial channels: the TNC, and the instrument channel that a GPS,
// a weather station, a DF unit or the SATNAV receiver uses. They are opened
// from the settings' device strings by the app layer (app/ports.h).
#include <memory>
#include <string_view>

#include "platform/platform.h"

namespace kova {

struct App;

struct Channels {
    std::unique_ptr<SerialChannel> tnc;
    std::unique_ptr<SerialChannel> inst;  // the instrument or the SATNAV receiver
};

// The open channels; a channel that is not open throws 52 like a closed
// file number would.
SerialChannel& tnc_channel(App& app);
SerialChannel& inst_channel(App& app);

// The TNC is configured but its port is not there: it did not open, or
// its device went away (until the port comes back).
bool tnc_port_down(const App& app);

// Writes to the TNC under the error trap.
void tnc_send(App& app, std::string_view text, bool cr);
// Characters waiting on a channel, under the trap; 0 for a channel not open.
int tnc_waiting(App& app);
int inst_waiting(App& app);

}  // namespace kova
