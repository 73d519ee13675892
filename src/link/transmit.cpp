/*
 * Decides when the own beacon, position and object reports are due and sends them. transmit_step
 * handles a midnight wrap, checks that sending is allowed, then runs the beacon, position and
 * object steps in that order. They share app.xmit, where due times are clock readings in seconds
 * and each interval is updated at a send. The forced flag makes the steps send early; it must stay
 * set until all three have read it, so transmit_step clears it last. The remaining functions only
 * change that state for the next step, or send a single line at once.
 */
#include "link/transmit.h"

#include <algorithm>

#include "base/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/settings.h"
#include "base/upcalls.h"
#include "link/tnc.h"
#include "link/todays_forms.h"
#include "stations/tables.h"
#include "link/link_state.h"

namespace kova {

namespace {

constexpr std::string_view kUnsetLatitude = "0000.00";

// Sets the own report's interval to the instrument's period.
bool instrument_supplies_position(const Settings& s) {
    return s.gps_present || s.satnav_present || s.spm;
}

// A GPS or the SPM switch writes the own record's time fields with each
// fix. The SATNAV receiver only sets the position when a fix comes: until
// then each own report carries the current time (mended, see docs/QUIRKS.md).
bool instrument_stamps_position(const Settings& s) { return s.gps_present || s.spm; }

bool instrument_in_use(const Settings& s) {
    // Differs from instrument_supplies_position: a SATNAV receiver alone does not count here,
    // while weather and direction-finding equipment does. own_position_step uses this test to hold
    // the interval at posit_period.
    return s.gps_present || s.spm || s.wx_present || s.df_present;
}

// The own report goes out only once a position has been set.
bool position_set(std::string_view own) {
    return PositsView(own).latitude_number() != kUnsetLatitude;
}

bool object_qualifies(const App& app, int i) {
    // With this switch off no row qualifies, not even an own object. With it on, netcon lets every
    // row through.
    if (!app.settings.up) return false;
    return PositsView(app.tables.posits.record(i)).own_object() || app.link.netcon;
}

// One line on the air in converse mode, after the announcement.
void send_report(App& app, std::string_view report) { send_line(app, report); }

}  // namespace

double next_beacon_interval(double interval) { return std::min(2 + 2 * interval, kBeaconCap); }
double next_posit_interval(double interval) { return std::min(2 + 2 * interval, kPositCap); }
double next_object_interval(double interval) { return std::min(interval * 1.5 + 2, kObjectCap); }

bool may_transmit(App& app) { return tnc_usable(app) && !call_unset(app.settings); }

std::string object_report(std::string_view record) {
    PositsView r(record);
    return std::string(r.key()) + "*" + rtrim(r.from_report_time());
}

void refresh_own_time_fields(App& app) {
    std::string& own = app.tables.posits.own_record();
    // Blanks are trimmed first, so that padding after the mark does not hide it.
    if (rtrim(own).ends_with(kManualMark) || instrument_stamps_position(app.settings)) return;
    PositsRecord r(own);
    r.set_recv_time(app.time.dtg);
    r.set_stamp(app.time.dtg_stamped);
}

void restart_schedules_at_midnight(App& app) {
    TransmitState& x = app.xmit;
    // The clock starts again from 0, so an interval serves directly as the new due time: 750 means
    // 00:12:30. Without this, a beacon due at 86300 + 900 = 87200 would never come, as a day ends
    // at 86400.
    app.xmit.next_beacon = x.beacon_interval;
    app.xmit.next_posit = x.posit_interval;
    StationTables& t = app.tables;
    // Row 0 is the own record, scheduled by next_posit, so the objects start at row 1; count() is
    // itself a valid row.
    for (int i = 1; i <= t.posits.count(); ++i) t.posits[i].send_time = t.posits[i].send_interval;
}

void beacon_step(App& app) {
    TransmitState& x = app.xmit;
    double now = app.plat.clock().seconds();
    bool forced = x.forced;
    if (!(now >= app.xmit.next_beacon || forced)) return;
    command_mode_exchange(app);
    send_report(app, rtrim(LatestView(app.tables.latest.record(0)).text_field()));
    // A forced beacon leaves both interval and due time alone, so the regular one still follows on
    // schedule. Otherwise the interval grows 60, 122, 246, 494, then stops at 900.
    if (!forced) {
        x.beacon_interval = next_beacon_interval(x.beacon_interval);
        // The clock is read again because the exchange and the sending may have taken time; the
        // interval counts from their end.
        app.xmit.next_beacon = app.plat.clock().seconds() + x.beacon_interval;
    }
}

void own_position_step(App& app) {
    TransmitState& x = app.xmit;
    const Settings& s = app.settings;
    double now = app.plat.clock().seconds();
    bool forced = x.forced;
    if (!(now >= app.xmit.next_posit || forced)) return;
    // Must come before the report is built, which takes its time fields from this record.
    refresh_own_time_fields(app);
    const std::string& own = app.tables.posits.own_record();
    // --standard-reports: today's position form, understood by today's stations.
    std::string report = s.standard_reports ? standard_position(own) : rtrim(PositsView(own).tail());
    app.settings.own_position = report;
    announce_send(app);
    // Without a position the schedule still advances.
    if (position_set(own)) send_report(app, report);
    // The time field is left out of the comparison; otherwise each refreshed time would count as a
    // change and the interval would never grow. A real change resets the interval even when
    // forced.
    if (columns_from(report, kChangeFrom) != columns_from(x.last_report, kChangeFrom)) {
        x.posit_interval = instrument_supplies_position(s) ? s.posit_period : kNewTextInterval;
        // The TNC's own beacon carries the last position should the program stop.
        app.link.pending_command = "BT " + std::string(first_chars(report, kTncBeaconReport)) + std::string(kTncOnlyNote);
    } else if (!forced) {
        x.posit_interval = next_posit_interval(x.posit_interval);
    }
    // Overrides the choice above, so with these instruments the interval stays at posit_period
    // instead of growing. With only a SATNAV receiver, an unchanged report still slows down.
    if (instrument_in_use(s)) x.posit_interval = s.posit_period;
    x.last_report = report;
    // Forced or not: "T" keeps the interval, not the next time.
    app.xmit.next_posit = app.plat.clock().seconds() + x.posit_interval;
}

void objects_step(App& app) {
    TransmitState& x = app.xmit;
    StationTables& t = app.tables;
    bool forced = x.forced;
    double now = app.plat.clock().seconds();
    // Starts at the latest reading worth waiting for; the loop lowers it to the earliest row still
    // to come. At 1000 with rows due at 1100 and 1300 it goes from 1600 to 1100.
    app.xmit.next_object = now + kObjectCap;
    for (int i = 1; i <= t.posits.count(); ++i) {
        if (!object_qualifies(app, i)) continue;
        double& when = t.posits[i].send_time;
        double& interval = t.posits[i].send_interval;
        // Read again for each row, since the waits before earlier objects move the clock on.
        now = app.plat.clock().seconds();
        bool due = (when <= now && app.settings.xmt) || forced;
        if (due) {
            if (map_is_shown(app.screen)) app.up.entry_changed(app, i, EntryChange::Sent);
            announce_send(app);
            delay(app, kObjectWait * band_factor(app.settings));
            const std::string& rec = t.posits.record(i);
            send_report(app, app.settings.standard_reports
                                 ? standard_object(rec, app.time.dtg, app.settings.utc_offset == 0)
                                 : object_report(rec));
            // A row forced out ahead of its time keeps that time and goes out then as well.
            if (!forced) {
                interval = next_object_interval(interval);
                when = app.plat.clock().seconds() + interval;
            }
        }
        // Only times still ahead count; a row whose time has passed does not pull next_object
        // back.
        if (when > app.plat.clock().seconds()) app.xmit.next_object = std::min(app.xmit.next_object, when);
    }
}

bool objects_waiting(App& app) {
    for (int i = 1; i <= app.tables.posits.count(); ++i)
        if (object_qualifies(app, i)) return true;
    return false;
}

TransmitPass transmit_step(App& app) {
    TransmitState& x = app.xmit;
    TransmitPass pass;
    double now = app.plat.clock().seconds();
    // last_clock begins at -1, so the first step is never taken for midnight. After that, a
    // smaller reading, such as 5 after 86398, means the day has changed.
    pass.midnight = x.last_clock >= 0 && now < x.last_clock;
    if (pass.midnight) restart_schedules_at_midnight(app);
    // Keeps the reading from before the sending, so a midnight that passes while reports go out is
    // noticed at the next step.
    x.last_clock = now;
    // "T" opens the step with XMT off too; NOCALL never.
    pass.opened = (app.settings.xmt || x.forced) && may_transmit(app);
    pass.forced = x.forced;
    if (pass.opened) {
        beacon_step(app);
        own_position_step(app);
        objects_step(app);
    }
    // Cleared even when nothing could be sent, so that a "T" pressed without a usable TNC does not
    // go off later.
    x.forced = false;
    return pass;
}

void set_beacon_text(App& app, std::string_view text) {
    app.tables.latest.set_record(0, fit(pad(app.settings.own_call, kKeyLen) + " " + app.time.dtg_blank + app.time.dtg_stamped +
                                   "/" + std::string(text),
                               kLatestWidth));
    log_beacon(app, 0);
    app.xmit.beacon_interval = kNewTextInterval;
    // Due at once, but beacon_step grows the interval before using it: unforced, the second beacon
    // follows the first after 2 + 2 x 8 = 18 seconds, the third after 38.
    app.xmit.next_beacon = app.plat.clock().seconds();
}

void own_position_due_now(App& app, double interval) {
    app.xmit.next_posit = app.plat.clock().seconds();
    // Only a starting value: own_position_step grows it if the report is unchanged and replaces it
    // if the report differs or an instrument sets the period.
    app.xmit.posit_interval = interval;
}

void transmit_now(App& app) { app.xmit.forced = true; }

void ping(App& app) {
    if (!may_transmit(app)) return;
    announce_send(app);
    if (app.settings.xmt) send_line(app, "Ping! (test pkt via " + app.settings.unproto_path + ")");
}

void weather_query(App& app) {
    if (!may_transmit(app)) return;
    announce_send(app);
    send_line(app, "?WX?");
}

}  // namespace kova
