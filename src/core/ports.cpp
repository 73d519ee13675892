/*
 * Opens the serial channels of the TNC and the instruments and gives other code access to them.
 * Both are owned by app.core and stay null until an open succeeds; the SATNAV receiver uses the
 * instrument slot too. Opens, writes and waiting counts run under guarded, so the trap decides
 * whether a failure is repeated, skipped or ends the program.
 */
#include "core/ports.h"

#include "core/numbers.h"
#include "core/trap.h"
#include "files/traffic_record.h"

namespace kova {

namespace {
constexpr int kErrFileAlreadyOpen = 55;

int waiting_on(App& app, std::unique_ptr<SerialChannel>& ch) {
    int n = 0;
    if (!ch) return 0;  // never opened: nothing to read, and nothing to report each pass
    guarded(app, [&] { n = ch->waiting(); });
    return n;
}
}  // namespace

// The port brings its own colon: "COM1:" and "9600" give "COM1:9600,N,8,1,CS0,DS0,CD0".
std::string device_string(std::string_view port, std::string_view speed) {
    return std::string(port) + std::string(speed) + ",N,8,1,CS0,DS0,CD0";
}

SerialChannel& tnc_channel(App& app) {
    if (!app.core.tnc) throw PlatformError(kErrBadFileNumber, "TNC channel not open");
    return *app.core.tnc;
}

SerialChannel& inst_channel(App& app) {
    if (!app.core.inst) throw PlatformError(kErrBadFileNumber, "instrument channel not open");
    return *app.core.inst;
}

void open_tnc_channel(App& app) {
    std::string dev = device_string(app.settings.tnc_port, app.settings.tnc_speed);
    guarded(app, [&] { app.core.tnc = app.plat.open_serial(dev, kTncBuffer); });
    app.core.tnc = record_traffic(app.plat, app.files, std::move(app.core.tnc));
}

void open_instrument_channel(App& app) {
    const Settings& s = app.settings;
    if (!truth(s.gps_present) && !truth(s.wx_present) && !truth(s.df_present)) return;
    std::string dev = device_string(s.inst_port, s.inst_speed);
    guarded(app, [&] { app.core.inst = app.plat.open_serial(dev, kInstBuffer); });
}

void open_satnav_channel(App& app) {
    guarded(app, [&] {
        // Thrown inside guarded so the trap settles it like a device error; the channel already
        // open is kept, not replaced.
        if (app.core.inst) throw PlatformError(kErrFileAlreadyOpen, "instrument channel already open");
        app.core.inst = app.plat.open_serial(kSatnavDevice, kSatnavBuffer);
    });
}

void tnc_send(App& app, std::string_view text, bool cr) {
    guarded(app, [&] { tnc_channel(app).write(text, cr); });
}

int tnc_waiting(App& app) { return waiting_on(app, app.core.tnc); }
int inst_waiting(App& app) { return waiting_on(app, app.core.inst); }

}  // namespace kova
