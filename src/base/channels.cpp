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
    guarded(app, [&] { tnc_channel(app).write(text, cr); });
}

int tnc_waiting(App& app) { return waiting_on(app, app.channels.tnc); }
int inst_waiting(App& app) { return waiting_on(app, app.channels.inst); }

}  // namespace kova
