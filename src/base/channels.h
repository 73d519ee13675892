#pragma once
// The open serial channels: the TNC, and the instrument channel that a GPS,
// a weather station, a DF unit or the SATNAV receiver uses. They are opened
// from the settings' device strings by the app layer (app/ports.h).
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"

namespace kova {

struct App;

// A port's comings and goings as the logic has seen them. Kept apart from
// the settings: a pulled cable changes neither the TNC-present setting nor
// the XMT switch nor what Alt-C saves. The platform reopens the device by
// itself; the logic only says so and, for the TNC, initializes it again.
struct PortWatch {
    uint64_t losses = 0, returns = 0;  // the channel's counts already acted on
    uint64_t refused = 0;              // traffic lines refused, already told
    uint64_t notices = 0;              // the channel's notices already shown
    bool down = false;                 // lost and not back yet
};
enum class PortChange { None, Lost, Back };

struct Channels {
    std::unique_ptr<SerialChannel> tnc;
    std::unique_ptr<SerialChannel> inst;  // the instrument or the SATNAV receiver
    PortWatch tnc_watch, inst_watch;
};

// What changed since the last look; why tells what ended the connection.
// Lost and back between two looks is Back: the device may be another one.
PortChange watch_port(SerialChannel* channel, PortWatch& w, std::string* why = nullptr);
// True unless the channel's device is gone; writes to a port that is down
// are dropped (the reports go out again on their own schedule).
bool port_up(const std::unique_ptr<SerialChannel>& channel);

// The open channels; a channel that is not open throws 52 like a closed
// file number would.
SerialChannel& tnc_channel(App& app);
SerialChannel& inst_channel(App& app);

// The TNC is configured but its port is not there: it did not open, or
// its device went away (until the port comes back).
bool tnc_port_down(const App& app);

// Writes to the TNC under the error trap, a carriage return after the text
// when cr is set. Control characters in the text (below a blank, and DEL)
// are left out, whatever the caller: only the two below may send them.
void tnc_send(App& app, std::string_view text, bool cr);
// Ctrl-C, the TNC's attention: into its command mode.
void tnc_send_attention(App& app, bool cr);
// A key typed in the talk terminal: one character as typed, control keys
// too; the two-byte codes of special keys are not sent.
void tnc_send_key(App& app, std::string_view key);
// The text without its control characters (below a blank, and DEL).
std::string without_controls(std::string_view text);
// Characters waiting on a channel, under the trap; 0 for a channel not open.
int tnc_waiting(App& app);
int inst_waiting(App& app);

}  // namespace kova
