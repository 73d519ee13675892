#include "base/channels.h"

#include <algorithm>

#include "base/app.h"
#include "base/trap.h"
#include "platform/text.h"

namespace kova {

namespace {
int waiting_on(App& app, std::unique_ptr<SerialChannel>& ch) {
    int n = 0;
    if (!ch) return 0;  // never opened: nothing to read, and nothing to report each pass
    guarded(app, [&] { n = ch->waiting(); });
    return n;
}
}  // namespace

bool tnc_port_down(const App& app) {
    if (!app.settings.tnc_present) return false;
    return !app.channels.tnc || !app.channels.tnc->status().up;
}

SerialChannel& tnc_channel(App& app) {
    if (!app.channels.tnc) throw PlatformError(kErrBadFileNumber, "TNC channel not open");
    return *app.channels.tnc;
}

SerialChannel& inst_channel(App& app) {
    if (!app.channels.inst) throw PlatformError(kErrBadFileNumber, "instrument channel not open");
    return *app.channels.inst;
}

namespace {
// Every write to the TNC goes through here. A cable that is out: nothing to
// repeat or report each time, the notice on row 25 said it once.
void write_tnc(App& app, std::string_view bytes, bool cr) {
    if (!port_up(app.channels.tnc)) return;
    guarded(app, [&] { tnc_channel(app).write(bytes, cr); });
}
}  // namespace

std::string without_controls(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text)
        if (!is_control_char(c)) out += c;
    return out;
}

void tnc_send(App& app, std::string_view text, bool cr) {
    // Mended: whatever a caller passes on from the configuration or the
    // operator, no control character of it reaches the TNC: a CR inside
    // would start a command of its own, a Ctrl-C its command mode, an
    // escape sequence whatever the TNC makes of it.
    if (std::none_of(text.begin(), text.end(), is_control_char)) write_tnc(app, text, cr);
    else write_tnc(app, without_controls(text), cr);
}

void tnc_send_attention(App& app, bool cr) { write_tnc(app, std::string_view("\x03", 1), cr); }

void tnc_send_key(App& app, std::string_view key) {
    // A key of one character goes as typed, control keys too: the operator
    // speaks to the TNC's own command interpreter. Mended: the two-byte
    // codes of the arrows, function and Alt keys (a NUL and a scan code)
    // went out too; they mean nothing to a TNC.
    if (key.size() == 1) write_tnc(app, key, false);
}

bool port_up(const std::unique_ptr<SerialChannel>& channel) { return !channel || channel->status().up; }

PortChange watch_port(SerialChannel* channel, PortWatch& w, std::string* why) {
    if (!channel) return PortChange::None;
    PortStatus st = channel->status();
    if (why) *why = st.why;
    if (st.losses == w.losses && st.returns == w.returns) return PortChange::None;
    w.losses = st.losses;
    w.returns = st.returns;
    w.down = !st.up;
    return st.up ? PortChange::Back : PortChange::Lost;
}

int tnc_waiting(App& app) { return waiting_on(app, app.channels.tnc); }
int inst_waiting(App& app) { return waiting_on(app, app.channels.inst); }

}  // namespace kova
