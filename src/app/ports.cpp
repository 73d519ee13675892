#include "app/ports.h"

#include "link/tnc.h"

#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "files/traffic_record.h"
#include "files/files_state.h"
#include "map/plot.h"
#include "stations/tables.h"
#include "ui/notices.h"

namespace kova {

namespace {
constexpr int kErrFileAlreadyOpen = 55;
}  // namespace


std::string device_string(std::string_view port, std::string_view speed) {
    return std::string(port) + std::string(speed) + ",N,8,1,CS0,DS0,CD0";
}

std::string port_failure_text(std::string_view what, std::string_view port, std::string_view why) {
    std::string text = "the " + std::string(what) + " port " + std::string(port) + " did not open: " + std::string(why) +
                       ". KOVA goes on without it";
    if (what == "TNC") text += " (the control panel shows \"tnc\" and \"xmt\" while the port is down)";
    text += ".";
    if (why.find("ermission denied") != std::string_view::npos)
        text += " A serial device needs its user in the dialout group: sudo adduser $USER dialout, then log in again.";
    else if (why.find("port set to none") != std::string_view::npos)
        text += " The port is set to none: name its device with --com1 or --com2.";
    else if (why.find("o such file") != std::string_view::npos)
        text += " Is the device plugged in? Name it with --com1 or --com2 (e.g. --com1 /dev/ttyUSB0).";
    return text;
}

namespace {
// Opens under the error trap as before; a port that does not open is also
// told on the terminal and on row 25, naming the port and why. A device
// that is only missing still fails here, but its channel is kept: it starts
// lost and the platform reopens it every few seconds, so the port comes
// back as after a pulled cable (watch_ports says so).
std::unique_ptr<SerialChannel> open_told(App& app, std::string_view what, std::string_view port,
                                         const std::string& dev, int buffer) {
    std::unique_ptr<SerialChannel> ch;
    std::string why;
    guarded(app, [&] {
        try {
            ch = app.plat.open_serial(dev, buffer);
            std::string failed = ch->status().open_failure;
            if (!failed.empty()) throw PlatformError(kErrBadFileNumber, failed);
        } catch (const PlatformError& e) {
            why = e.what();
            throw;
        }
    });
    if (!why.empty()) {
        std::string text = port_failure_text(what, port, why);
        app.plat.tell_terminal(text);
        std::string line = std::string(what) + " port " + std::string(port) + " did not open: " + why;
        row25_message(app, 1, pad(line.substr(0, 79), 79));
    }
    return ch;
}
}  // namespace

void open_tnc_channel(App& app) {
    std::string dev = device_string(app.settings.tnc_port, app.settings.tnc_speed);
    app.channels.tnc = open_told(app, "TNC", app.settings.tnc_port, dev, kTncBuffer);
    // A KISS port starts with the configured call, so nothing waits for the
    // first command exchange to set it (docs/QUIRKS.md).
    std::string call = app.link.tnc_call.empty() ? rtrim(app.settings.own_call) : app.link.tnc_call;
    app.link.kiss = app.channels.tnc && app.channels.tnc->start_as_tnc(call);
    if (app.channels.tnc) app.channels.tnc = app.plat.add_feed(std::move(app.channels.tnc));
    app.channels.tnc = record_traffic(app.plat, app.files, std::move(app.channels.tnc));
    tell_station(app);
}

void tell_station(App& app) {
    if (!app.channels.tnc) return;
    StationPlace p;
    p.call = rtrim(app.settings.own_call);
    PlotEntry own = unpack_entry(app.tables.posits.record(0), 0);
    p.lat_north = own.lat;
    p.lon_east = -own.lon;  // the program's longitudes are west positive
    app.channels.tnc->set_station(p);
}

void open_instrument_channel(App& app) {
    const Settings& s = app.settings;
    if (!s.gps_present && !s.wx_present && !s.df_present) return;
    std::string dev = device_string(s.inst_port, s.inst_speed);
    const char* what = s.gps_present ? "GPS" : s.wx_present ? "weather station" : "DF unit";
    app.channels.inst = open_told(app, what, s.inst_port, dev, kInstBuffer);
}

void open_satnav_channel(App& app) {
    guarded(app, [&] {
        if (app.channels.inst) throw PlatformError(kErrFileAlreadyOpen, "instrument channel already open");
        app.channels.inst = app.plat.open_serial(kSatnavDevice, kSatnavBuffer);
        // A receiver not plugged in yet: reported as before, retried as a lost port.
        std::string failed = app.channels.inst->status().open_failure;
        if (!failed.empty()) throw PlatformError(kErrBadFileNumber, failed);
    });
}

void watch_tnc_port(App& app) {
    std::string why;
    PortChange c = watch_port(app.channels.tnc.get(), app.channels.tnc_watch, &why);
    // What the device side has to say (a server that takes nothing without
    // a passcode, a feed that went away), once each.
    if (app.channels.tnc) {
        PortStatus st = app.channels.tnc->status();
        if (st.notices != app.channels.tnc_watch.notices) {
            app.channels.tnc_watch.notices = st.notices;
            if (c == PortChange::None) port_notice(app, st.notice, st.notice.find(" lost") != std::string::npos);
        }
    }
    // Mended: a pulled cable went unnoticed until a key wrote to the TNC.
    if (c == PortChange::Lost) {
        // The line in progress is broken; the receive step drops it.
        port_notice(app, port_lost_text("TNC", why, app.channels.tnc->status()), true);
    } else if (c == PortChange::Back) {
        initialize_tnc_shown(app);
        flush(app);  // its answers to the commands, as at start-up
        port_notice(app, port_back_text("TNC", true), false);
    }
    // The panel shows the TNC absent while its port is down.
    if (c != PortChange::None && app.screen.mode == DisplayMode::Map) control_panel(app);
}

// Mended: the one place the instrument port's going and coming is said
// (the GPS reader said it too, and the two texts ran into each other on
// row 25).
void watch_instrument_port(App& app) {
    std::string why;
    PortChange c = watch_port(app.channels.inst.get(), app.channels.inst_watch, &why);
    if (c == PortChange::None) return;
    const Settings& s = app.settings;
    const char* what = s.satnav_present ? "SATNAV" : s.gps_present ? "GPS" : s.wx_present ? "WX" : s.df_present ? "DF" : "GPS/LORAN/WX/DF";
    PortStatus st = app.channels.inst->status();
    if (c == PortChange::Lost) port_notice(app, port_lost_text(what, why, st), true);
    else port_notice(app, port_back_text(what, false), false);
}

namespace {

// A simulated device's traffic file line that was refused: on row 25 and the terminal.
void tell_refused(App& app, SerialChannel* channel, PortWatch& w) {
    if (!channel) return;
    PortStatus st = channel->status();
    if (st.refused == w.refused) return;
    w.refused = st.refused;
    app.plat.tell_terminal(st.refused_note);
    row25_message(app, 1, pad(st.refused_note.substr(0, 79), 79));
}

}  // namespace

void watch_ports(App& app) {
    if (app.settings.tnc_present) watch_tnc_port(app);
    watch_instrument_port(app);
    tell_refused(app, app.channels.tnc.get(), app.channels.tnc_watch);
    tell_refused(app, app.channels.inst.get(), app.channels.inst_watch);
}

}  // namespace kova
