// From launch to the first pass of the main loop.
#include "core/startup.h"

#include "core/config.h"
#include "core/handoffs.h"
#include "core/numbers.h"
#include "core/ports.h"
#include "core/probe.h"
#include "core/scheduler.h"
#include "core/screen_areas.h"
#include "core/trap.h"
#include "link/transmit.h"
#include "map/maplist.h"
#include "stations/tables.h"
#include "ui/title.h"

namespace kova {

namespace {

constexpr const char* kSuspendedBanner =
    " ***|  Packet Processing is SUSPENDED while blue-boxed PROMPTS are visible |***";

void start_up(App& app, const std::vector<std::string>& args) {
    Settings& s = app.settings;
    CoreState& c = app.core;
    Framebuffer& scr = app.plat.screen();

    // The settings, switches and tables start at their defaults with App.
    s.version = "3.08";
    c.display_mode = "OTHR";

    // Comes before anything is drawn, because it also takes the geometry of the chosen mode. If
    // the last fall-back is refused too, the error leaves start_up.
    choose_screen_mode(app);
    scr.clear(0);
    // From here on every failure goes to the error trap (guarded).

    update_dtg(app);
    title_screen(app);
    double now = app.plat.clock().seconds();
    c.next_beacon = now + 2;
    c.next_posit = now + 2;
    write_at(app, 25, 1, kSuspendedBanner);

    c.text_fg = 15;
    c.text_bg = 0;
    s.unproto_path = "RELAY";
    load_map_list(app);

    c.config_name = config_name_from_args(args);

    frame_rows(app, 25, 25, 11);
    s.tnc_kind = "TNC";
    c.last_error = 0;
    scr.locate(22, 3);
    s.refresh_period = 60;
    s.posit_period = 300;
    c.default_tail = " " + c.dtg_blank + c.dtg_stamped + "/0000.00N/00000.00W/Default Posit";

    // last_error doubles as the result of read_config: it is cleared here, and a nonzero value
    // afterwards means the configuration could not be read, so the first-run dialogue runs instead
    // of the map being drawn.
    c.last_error = 0;
    c.current_file = c.config_name;
    read_config(app, c.config_name);
    if (c.last_error != 0) {
        c.last_error = 0;
        first_run_dialogue(app);
    } else {
        select_and_draw_map(app);
    }

    // POSITS row 0 is the own station. Its tail is copied only now, after the configuration or the
    // dialogue has had its turn at the settings and tables.
    std::string& own = app.tables.posits[0];
    c.own_position = rtrim(columns_from(own, posits_col::kTail));
    app.xmit.last_report = c.own_position;
    if (call_unset(s)) s.xmt = kFalse;
    if (s.tnc_kind == "TNC") c.tnc_call = rtrim(columns(own, 1, kKeyLen));

    // The call is padded to the key length, so the text after it starts in the same column
    // whatever the call's length.
    app.tables.latest[0] = fit(pad(s.own_call, kKeyLen) + " " + c.dtg_blank + c.dtg_stamped + "/KOVA " +
                                   s.version + " on line.",
                               kLatestWidth);

    // Home is the map window as it stands at this point; later changes to the map settings do not
    // reach these copies.
    c.home_lat = s.map_lat;
    c.home_lon = s.map_lon;
    c.home_range = s.map_range;

    // The order matters: the TNC channel is opened before its initialization, and the instrument
    // channel before the SATNAV one. Both of the latter use the same slot, so with an instrument
    // channel open the SATNAV open reports error 55.
    if (truth(s.tnc_present)) open_tnc_channel(app);
    open_instrument_channel(app);
    initialize_tnc(app);
    s.query_repeats = 2;
    if (truth(s.satnav_present)) open_satnav_channel(app);

    // The open may have been skipped by the trap, so the pointer is tested as well as the setting.
    // Whatever the TNC had waiting is then taken and thrown away, so the main loop does not start
    // on old input.
    if (truth(s.tnc_present) && c.tnc) {
        int n = tnc_waiting(app);
        if (n > 0) guarded(app, [&] { c.tnc->take(n); });
    }

    if (app.geo.marker == "EGA") {
        c.text_fg = 15;
        c.text_bg = 0;
        scr.set_colour(15, 0);
    }

    if (truth(s.own_position_unset)) {
        write_at(app, 23, 1,
                 "** MAP is defaulted to Lat/Long/Rng given on 1st 3 lines of MAPLIST.map file **"
                 "** Use text  editor to customize these lines to your prefered area and range **");
        frame_rows(app, 23, 24, 14);
    } else {
        control_panel(app);
    }
    if (call_unset(s)) no_call_notice(app);
    c.current_file = "COMM";
}

}  // namespace

int run_program(App& app, const std::vector<std::string>& args) {
    TableProbe probe(app);
    app.plat.attach_probe(&probe);
    try {
        start_up(app, args);
        main_loop(app);
    } catch (const ProgramExit& e) {
        // The probe is a local of this function, so the platform must let go of it before it is
        // destroyed.
        app.plat.attach_probe(nullptr);
        return e.code;
    }
}

}  // namespace kova
