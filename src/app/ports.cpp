#include "app/ports.h"

#include "link/tnc.h"

#include "base/numbers.h"
#include "base/trap.h"
#include "files/traffic_record.h"
#include "files/files_state.h"

namespace kova {

namespace {
constexpr int kErrFileAlreadyOpen = 55;
}  // namespace


std::string device_string(std::string_view port, std::string_view speed) {
    return std::string(port) + std::string(speed) + ",N,8,1,CS0,DS0,CD0";
}

void open_tnc_channel(App& app) {
    std::string dev = device_string(app.settings.tnc_port, app.settings.tnc_speed);
    guarded(app, [&] { app.channels.tnc = app.plat.open_serial(dev, kTncBuffer); });
    app.channels.tnc = record_traffic(app.plat, app.files, std::move(app.channels.tnc));
}

void open_instrument_channel(App& app) {
    const Settings& s = app.settings;
    if (!s.gps_present && !s.wx_present && !s.df_present) return;
    std::string dev = device_string(s.inst_port, s.inst_speed);
    guarded(app, [&] { app.channels.inst = app.plat.open_serial(dev, kInstBuffer); });
}

void open_satnav_channel(App& app) {
    guarded(app, [&] {
        if (app.channels.inst) throw PlatformError(kErrFileAlreadyOpen, "instrument channel already open");
        app.channels.inst = app.plat.open_serial(kSatnavDevice, kSatnavBuffer);
    });
}

void watch_instrument_port(App& app) {
    std::string why;
    PortChange c = watch_port(app.channels.inst.get(), app.channels.inst_watch, &why);
    if (c == PortChange::Lost) port_notice(app, port_lost_text("GPS/LORAN/WX/DF", why), true);
    if (c == PortChange::Back) port_notice(app, port_back_text("GPS/LORAN/WX/DF", false), false);
}

void watch_ports(App& app) {
    if (app.settings.tnc_present) watch_tnc_port(app);
    watch_instrument_port(app);
}

}  // namespace kova
