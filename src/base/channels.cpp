#include "base/channels.h"

#include "base/app.h"
#include "base/trap.h"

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

void tnc_send(App& app, std::string_view text, bool cr) {
    // A cable that is out: nothing to repeat or report each time, the
    // notice on row 25 said it once.
    if (!port_up(app.channels.tnc)) return;
    guarded(app, [&] { tnc_channel(app).write(text, cr); });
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
