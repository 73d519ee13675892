#include "ui/map_keys.h"

#include <algorithm>
#include <string>

#include "base/app.h"
#include "base/colours.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "map/cursor.h"
#include "map/draw.h"
#include "map/map_state.h"
#include "map/plot.h"
#include "map/select_menu.h"
#include "map/show.h"
#include "ui/symbol_menu.h"
#include "stations/tables.h"
#include "ui/lists.h"

namespace kova {

namespace {

constexpr int kFeaturesRow = 1, kFeaturesColumn = 18, kFeaturesWidth = 32;

bool map_on_screen(const App& app) { return app.screen.mode == DisplayMode::Map; }

// The symbol filter's list screen: the entries of the chosen type.
void show_selected_type_list(App& app) {
    show_posits_list_head(app);
    app.map.type_list_shown = true;
    const StationTables& t = app.tables;
    Framebuffer& s = app.plat.screen();
    const std::string& sym = app.map.plot.selected_symbol;
    for (int i = 0; i <= t.posits.count(); ++i) {
        PositsView rec(t.posits.record(i));
        if (sym.size() != 1 || rec.symbol() != sym[0]) continue;
        char mark = t.posits[i].mark ? '#' : ' ';
        if (i == t.alarm_station) mark = 'A';
        if (i == t.tracked) mark = 'T';
        s.print(pad(rec.key(), kKeyLen) + mark + std::string(rec.from_recv_time()), true);
    }
    write_at(app, kPanelRow, 1, kJustTypesNotice);
    frame_rows(app, kPanelRow, kPanelRow, kYellow);
}

}  // namespace

void select_menu(App& app) {
    open_prompt_box(app);
    app.plat.screen().print(kSelectQuestion);
    std::string k = key_wait(app);
    write_at(app, kFeaturesRow, kFeaturesColumn, std::string(kFeaturesWidth, ' '));
    close_prompt_box(app);
    switch (apply_select_key(app, k)) {
    case SelectRedraw::Show: select_and_draw_map(app); break;
    // Drawing over a list screen would only spoil it; the next show of the
    // map draws with the new flags anyway.
    case SelectRedraw::PlotStations: if (map_on_screen(app)) plot_all_entries(app); break;
    case SelectRedraw::Labels: if (map_on_screen(app)) draw_map_labels(app); break;
    case SelectRedraw::None: break;
    }
}

void symbol_filter(App& app) {
    std::string sym = choose_symbol(app, "");
    if (!sym.empty()) {
        app.map.show_all = false;
        app.map.plot.selected_symbol = sym;
    }
    if (app.screen.mode == DisplayMode::Posits) {
        show_selected_type_list(app);
        return;
    }
    select_and_draw_map(app);
    if (!app.map.show_all) show_filter_caption(app);
}

namespace {
void step_and_ask(App& app, int direction) {
    int k = step_station(app, direction);
    if (k < 0) return;
    banner(app, "*****|  THIS STATION " + call9(app, k) + "IS OFF SCREEN.  REDRAW MAP (CR=N or Y)?  |*****", kLightCyan);
    // The old program polled the keyboard a bounded number of times;
    // here the wait is a few seconds, and no key counts as "N".
    if (key_wait_for(app, kOffScreenAnswerSeconds) == "Y") {
        centre_on_entry(app, k);
    } else {
        write_at(app, kMessageRow, 1, std::string(kTextColumns, ' '));
    }
}
}  // namespace

void station_step_up(App& app) { step_and_ask(app, 1); }
void station_step_down(App& app) { step_and_ask(app, -1); }

}  // namespace kova
