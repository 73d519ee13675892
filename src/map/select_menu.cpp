#include "map/select_menu.h"

#include <string>

#include "base/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "map/draw.h"
#include "map/plot.h"
#include "map/symbol_menu.h"
#include "stations/tables.h"
#include "map/show.h"
#include "base/upcalls.h"
#include "map/map_state.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

constexpr int kFeaturesRow = 1, kFeaturesColumn = 18, kFeaturesWidth = 32;

bool map_on_screen(const App& app) { return app.screen.mode == DisplayMode::Map; }

// Turns a flag over; true when it is now on.
bool toggle(bool& flag) {
    flag = !flag;
    return flag;
}

void set_tint(App& app, bool on) {
    app.screen.text_fg = on ? 8 : 15;
    app.screen.text_bg = on ? 15 : 0;
    app.plat.screen().set_colour(app.screen.text_fg, app.screen.text_bg);
}

// The symbol filter's list screen: the entries of the chosen type.
void show_selected_type_list(App& app) {
    app.up.posits_list_head(app);
    app.map.type_list_shown = true;
    const StationTables& t = app.tables;
    Framebuffer& s = app.plat.screen();
    const std::string& sym = app.map.plot.selected_symbol;
    for (int i = 0; i <= t.posits.count(); ++i) {
        const std::string& rec = t.posits.record(i);
        if (columns(rec, posits_col::kSymbol, 1) != sym) continue;
        char mark = t.posits[i].mark ? '#' : ' ';
        if (i == t.alarm_station) mark = 'A';
        if (i == t.tracked) mark = 'T';
        s.print(pad(columns(rec, posits_col::kKey, kKeyLen), kKeyLen) + mark +
                    std::string(columns(rec, posits_col::kRecvTime, kPositsWidth - posits_col::kRecvTime + 1)),
                true);
    }
    write_at(app, kPanelRow, 1, kJustTypesNotice);
    frame_rows(app, kPanelRow, kPanelRow, kYellow);
}

}  // namespace

SelectRedraw apply_select_key(App& app, std::string_view key) {
    DisplayFlags& f = app.map.flags;
    SelectRedraw r = key.empty() ? SelectRedraw::None : SelectRedraw::Show;
    if (key.size() != 1) return r;
    switch (key[0]) {
    case 'D': toggle(f.dim); break;
    case 'M': break;  // the message trace does not touch the map
    case 'W': toggle(f.water); break;
    case 'R': toggle(f.road); break;
    case 'B': toggle(f.boarder); break;
    case 'C': if (toggle(f.call)) r = SelectRedraw::PlotStations; break;
    case 'L': if (toggle(f.label)) r = SelectRedraw::Labels; break;
    case 'H': if (toggle(f.heading)) r = SelectRedraw::PlotStations; break;
    case 'T': set_tint(app, toggle(app.map.plot.tint)); break;
    case 'A': {
        bool v = toggle(f.all);
        f.water = f.road = f.boarder = f.call = f.label = f.heading = v;
        if (v) f.dim = false;
        break;
    }
    default: break;
    }
    return r;
}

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

void mark_filter(App& app) {
    app.map.show_all = false;
    select_and_draw_map(app);
}

// Turned on over a list screen, the switches only take effect at the next
// show of the map: drawing stations there would spoil the list.
void df_lines_switch(App& app) {
    app.settings.df = !app.settings.df;
    app.screen.panel_refresh = true;
    if (app.settings.df && map_on_screen(app)) plot_all_entries(app);
}

void dead_reckoning_switch(App& app) {
    app.settings.dr = !app.settings.dr;
    app.screen.panel_refresh = true;
    if (app.settings.dr && map_on_screen(app)) plot_all_entries(app);
}

}  // namespace kova
