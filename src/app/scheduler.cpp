#include "app/scheduler.h"

#include <cmath>

#include "base/numbers.h"
#include "app/ports.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "map/show.h"
#include "link/transmit.h"
#include "messages/messages.h"
#include "link/tnc.h"
#include "ui/dispatcher.h"
#include "ui/log_notices.h"
#include "ui/talk.h"
#include "base/channels.h"
#include "base/dtg.h"
#include "instruments/df.h"
#include "instruments/gps.h"
#include "instruments/weather.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "link/transmit.h"
#include "map/cursor.h"
#include "map/instrument_show.h"
#include "messages/messages.h"
#include "instruments/instrument_state.h"
#include "app/run_state.h"
#include "stations/tables.h"
#include "link/link_state.h"
#include "link/morse.h"
#include "base/colours.h"
#include "base/screen_layout.h"
#include "files/track_log.h"

namespace kova {

std::string countdown_text(double v) {
    // The digits after the sign's blank of the number's text.
    constexpr int kAfterSign = 2;
    if (v < 99) return std::string(columns(number_to_text(v), kAfterSign, 2));
    if (v < 600) return std::string(columns(number_to_text(int_floor(v / 60)), kAfterSign, 1)) + "m";
    return ">9";
}

void time_box(App& app) {
    double now = app.plat.clock().seconds();
    auto countdown = [&](double t) { return countdown_text(int_floor(t - now)); };
    int at_col = 72;
    if (app.settings.tnc_present) {
        write_at(app, 1, 60, " ToGo:" + std::string(15, ' '));
        std::string f = "B" + countdown(app.xmit.next_beacon) + " P" + countdown(app.xmit.next_posit);
        f += objects_waiting(app) ? " O" + countdown(app.xmit.next_object) : std::string(4, ' ');
        f += messages_waiting(app) ? " M" + countdown(app.xmit.next_message) : std::string(4, ' ');
        write_at(app, 1, 66, f);
        at_col = 52;
    }
    write_at(app, 1, at_col, "At " + std::string(dtg_time_of_day(app.time.dtg)) + (app.settings.utc_offset != 0 ? " " : "z"));
    Framebuffer& s = app.plat.screen();
    s.box(8 * at_col - 12, 0, kRightEdge, app.geo.cell, kLightRed);
    if (app.tables.tracked >= 0) {
        write_at(app, 1, 23, " AUTO-TRACK MODE IS ON ");
        s.box(180, 0, 354, app.geo.cell, kYellow);
    }
    s.locate(1, 60);
}

void hour_rollover(App& app) {
    open_hour_slot(app.tables, int(text_to_number(dtg_hour(app.time.dtg))));
    cancel_old_heading(app);
}

void scheduler(App& app) {
    update_dtg(app);
    tell_station(app);
    StationTables& t = app.tables;
    if (app.time.hour != when_count(t, t.hour_slot, 0)) hour_rollover(app);
    if (t.alarm) {
        for (int i = 0; i < 10; ++i) {
            app.plat.tone(2000, 1);
            delay(app, 0.1);
        }
        // Kept: the alarm station's own report made its row current, so
        // the centring waits for another row to become current.
        if (t.alarm_station >= 0 && t.current_posits != t.alarm_station) {
            t.current_posits = t.alarm_station;
            centre_on_entry(app, t.alarm_station);
        }
    }
    redraw_moved_stations(app);
    time_box(app);
    TransmitPass pass = transmit_step(app);
    if (pass.midnight) restart_messages_at_midnight(app);
    if (pass.opened) {
        message_send_step(app, pass.forced ? 'T' : 0);
        time_box(app);
    }
    if (app.settings.query_repeats > 0 && app.settings.xmt && may_transmit(app)) {
        announce_send(app);
        tnc_send(app, "?KOVA?", true);
        app.settings.query_repeats -= 1;
    }
    app.xmit.band_factor = band_factor(app.settings);
    show_log_notices(app, sync_logs(app, false));
}

namespace {

// Instrument channel, by the first rule that applies. True when a reader
// took something from the channel.
bool poll_instruments(App& app) {
    const Settings& s = app.settings;
    if (!app.channels.inst) return false;
    double now = app.plat.clock().seconds();
    // The GPS readers keep the bytes of a line they have begun.
    int waiting = gps_waiting(app);
    if (s.satnav_present) {
        if (waiting <= 32) return false;
        satnav_step(app);
        show_own_station(app, true);
    } else if (s.gps_present) {
        if (waiting <= 40 || std::fabs(now - app.instruments.last_gps_time) <= s.refresh_period) return false;
        if (gps_poll_step(app)) scheduler(app);
    } else if (s.wx_present || s.df_present) {
        if (waiting <= 1 || std::fabs(now - app.instruments.last_wx_time) <= s.refresh_period) return false;
        app.instruments.last_wx_time = now;
        if (s.wx_present) {
            weather_poll_step(app);
        } else {
            df_poll_step(app);
        }
        show_own_station(app, app.screen.mode == DisplayMode::Map);
    } else {
        return false;
    }
    return gps_waiting(app) != waiting;
}

}  // namespace

bool main_loop_pass(App& app) {
    bool busy = false;
    double now = app.plat.clock().seconds();

    // Once for each new whole second. A test for a reading that is exactly
    // whole would run the scheduler on every pass of one clock step (and
    // send its queries twice) and miss seconds whose step shows a fraction.
    long second = long(std::floor(now));
    if (second != app.run.last_second) {
        app.run.last_second = second;
        scheduler(app);
        busy = true;
    }

    if (app.instruments.pending_fix_time != 0 && now - app.instruments.pending_fix_time > 1) {
        double before = app.instruments.pending_fix_time;
        flush_pending_fix(app);
        busy |= app.instruments.pending_fix_time != before;
    }

    watch_ports(app);
    if (app.settings.tnc_present && app.settings.tnc_kind == "TNC") {
        int waiting = tnc_waiting(app);
        // Lines the command-mode exchange kept wait in the buffer already.
        if (waiting > 9 || app.link.buffer.find('\r') != std::string::npos) {
            ReceivePass r = receive_packet(app);
            if (r.connected) connected_mode(app);
            // Lines read make the pass busy even where the port holds as
            // much as before: a step that gave way to keys and the picture
            // leaves as many waiting as a feed brings in meanwhile.
            busy |= r.lines > 0 || tnc_waiting(app) != waiting;
        }
    }

    morse_step(app);
    busy |= dispatch_key(app);
    if (app.dispatch.loop_held) {
        app.dispatch.loop_held = false;
        scheduler(app);
    }
    busy |= poll_instruments(app);
    return busy;
}

void main_loop(App& app) {
    for (;;) {
        if (main_loop_pass(app)) {
            // A steady feed keeps the loop busy: the picture still comes at
            // the window's rate (a clock reading when it is not yet due).
            app.plat.present();
            continue;
        }
        double now = app.plat.clock().seconds();
        double to_next = std::floor(now) + 1 - now;
        // A cursor read-out waits for the keys to pause 0.1 second.
        if (cursor_readout_pending(app)) to_next = std::min(to_next, 0.11);
        app.plat.present();
        app.plat.wait_event(std::max(to_next, 0.01));
    }
}

}  // namespace kova
