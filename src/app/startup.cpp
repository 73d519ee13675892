// From launch to the first pass of the main loop.
#include "app/startup.h"

#include "files/config.h"
#include "files/track_log.h"
#include "base/numbers.h"
#include "app/ports.h"
#include "stations/probe.h"
#include "app/scheduler.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "link/transmit.h"
#include "map/maplist.h"
#include "stations/tables.h"
#include "ui/config_dialogs.h"
#include "ui/make_maps.h"
#include "ui/notices.h"
#include "ui/title.h"
#include "base/channels.h"
#include "base/dtg.h"
#include "link/tnc.h"
#include "map/show.h"
#include "link/link_state.h"
#include "map/map_state.h"
#include "link/transmit.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

constexpr const char* kSuspendedBanner =
    " ***|  Packet Processing is SUSPENDED while blue-boxed PROMPTS are visible |***";

// The screen mode, the maps made where missing, the title and the banner.
void open_start_screen(App& app) {
    // The settings, switches and tables start at their defaults with App.
    app.settings.version = "3.08";
    app.screen.mode = DisplayMode::Other;

    choose_screen_mode(app);
    clear_screen(app, kBlack);
    // Beyond the original (docs/QUIRKS.md): from the desktop, the missing
    // maps are made before anything else of the start.
    if (app.plat.asks_before_start() && !app.plat.file_exists(kMapListName)) make_maps_first(app);
    // From here on every failure goes to the error trap (guarded).

    update_dtg(app);
    title_screen(app);
    double now = app.plat.clock().seconds();
    app.xmit.next_beacon = now + 2;
    app.xmit.next_posit = now + 2;
    write_at(app, kMessageRow, 1, kSuspendedBanner);
}

// The map list and the configuration, or the first-run dialogue without one.
void read_station_files(App& app, const std::vector<std::string>& args) {
    Settings& s = app.settings;
    app.screen.text_fg = 15;
    app.screen.text_bg = 0;
    s.unproto_path = "RELAY";
    load_map_list(app);
    tidy_station_files(app);

    s.config_name = config_name_from_args(args);

    frame_rows(app, kMessageRow, kMessageRow, kLightCyan);
    s.tnc_kind = "TNC";
    app.trap.last_error = 0;
    app.plat.screen().locate(22, 3);
    s.refresh_period = 60;
    s.posit_period = 300;
    s.default_tail = " " + app.time.dtg_blank + app.time.dtg_stamped + "/0000.00N/00000.00W/Default Posit";

    app.trap.last_error = 0;
    app.trap.current_file = s.config_name;
    read_config(app, s.config_name);
    show_config_notes(app);
    if (app.trap.last_error != 0) {
        app.trap.last_error = 0;
        first_run_dialogue(app);
    } else {
        select_and_draw_map(app);
    }
}

// What the configuration gave the own station: its position, its call on
// the TNC, its "on line" beacon and the map's home.
void take_own_station(App& app) {
    Settings& s = app.settings;
    std::string& own = app.tables.posits.own_record();
    s.own_position = rtrim(PositsView(own).tail());
    app.xmit.last_report = s.own_position;
    if (call_unset(s)) s.xmt = false;
    if (s.tnc_kind == "TNC") app.link.tnc_call = rtrim(PositsView(own).key());

    app.tables.latest.set_record(0, fit(pad(s.own_call, kKeyLen) + " " + app.time.dtg_blank + app.time.dtg_stamped + "/KOVA " +
                                   s.version + " on line.",
                               kLatestWidth));

    app.map.home_lat = s.map_lat;
    app.map.home_lon = s.map_lon;
    app.map.home_range = s.map_range;
}

// The TNC, instrument and SATNAV ports; what the TNC had waiting is dropped.
void open_ports(App& app) {
    Settings& s = app.settings;
    if (s.tnc_present) open_tnc_channel(app);
    open_instrument_channel(app);
    initialize_tnc_shown(app);
    s.query_repeats = 2;
    if (s.satnav_present) open_satnav_channel(app);

    if (s.tnc_present && app.channels.tnc) {
        int n = tnc_waiting(app);
        if (n > 0) guarded(app, [&] { app.channels.tnc->take(n); });
    }
}

// The control panel, or the hint to set the own position; the notices of
// a missing call and of a UTC offset that does not fit the machine.
void show_start_panel(App& app) {
    Settings& s = app.settings;
    if (app.geo.marker == ScreenMarker::Ega) {
        app.screen.text_fg = 15;
        app.screen.text_bg = 0;
        app.plat.screen().set_colour(kWhite, kBlack);
    }

    if (s.own_position_unset) {
        write_at(app, kPromptRow, 1,
                 "** MAP is defaulted to Lat/Long/Rng given on 1st 3 lines of MAPLIST.map file **"
                 "** Use text  editor to customize these lines to your prefered area and range **");
        frame_rows(app, kPromptRow, kPanelRow, kYellow);
    } else {
        control_panel(app);
    }
    no_call_notice(app);
    // A configuration read from its file: its UTC offset against the
    // machine's time zone (the first run took the zone as its default).
    if (!s.own_position_unset) warn_utc_offset(app);
}

void start_up(App& app, const std::vector<std::string>& args) {
    open_start_screen(app);
    read_station_files(app, args);
    take_own_station(app);
    open_ports(app);
    show_start_panel(app);
    app.trap.current_file = "COMM";
}

// The tables, and what the link counts: BROKEN, the monitor lines turned
// away as broken.
class AppProbe : public TableProbe {
public:
    explicit AppProbe(App& app) : TableProbe(app), app_(app) {}
    // Names other than BROKEN, compared in upper case, go on to the table probe.
    int count(std::string_view list) override {
        if (upper(list) == "BROKEN") return int(app_.link.broken_lines);
        return TableProbe::count(list);
    }

private:
    App& app_;
};

}  // namespace

// main_loop() does not return, so a ProgramExit thrown somewhere below is what ends the run and
// carries the exit code.
int run_program(App& app, const std::vector<std::string>& args) {
    AppProbe probe(app);
    app.plat.attach_probe(&probe);
    try {
        start_up(app, args);
        main_loop(app);
    } catch (const ProgramExit& e) {
        // The probe is a local of this function, so the platform must let go of its address before
        // the return.
        app.plat.attach_probe(nullptr);
        return e.code;
    }
}

}  // namespace kova
