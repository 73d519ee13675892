#include "map/select_menu.h"

#include <string>

#include "base/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "map/draw.h"
#include "map/plot.h"
#include "stations/tables.h"
#include "map/show.h"
#include "map/map_state.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

bool map_on_screen(const App& app) { return app.screen.mode == DisplayMode::Map; }

// Turns a flag over; true when it is now on.
bool toggle(bool& flag) {
    flag = !flag;
    return flag;
}

// Keeps the colour pair in app.screen and sets the same pair on the screen: 8 on 15 with the tint,
// 15 on 0 without.
void set_tint(App& app, bool on) {
    app.screen.text_fg = on ? 8 : 15;
    app.screen.text_bg = on ? 15 : 0;
    app.plat.screen().set_colour(app.screen.text_fg, app.screen.text_bg);
}

}  // namespace

SelectRedraw apply_select_key(App& app, std::string_view key) {
    DisplayFlags& f = app.map.flags;
    // Every answer starts as a full show, so an unknown or extended key redraws the map with no
    // flag changed.
    SelectRedraw r = key.empty() ? SelectRedraw::None : SelectRedraw::Show;
    if (key.size() != 1) return r;
    switch (key[0]) {
    case 'D': toggle(f.dim); break;
    case 'M': break;  // the message trace does not touch the map
    case 'W': toggle(f.water); break;
    case 'R': toggle(f.road); break;
    case 'B': toggle(f.boarder); break;
    // The flag turns over either way. Turned on, calls can be added to the present picture; turned
    // off, the result stays Show, because calls already drawn go only with a fresh map.
    case 'C': if (toggle(f.call)) r = SelectRedraw::PlotStations; break;
    case 'L': if (toggle(f.label)) r = SelectRedraw::Labels; break;
    case 'H': if (toggle(f.heading)) r = SelectRedraw::PlotStations; break;
    case 'T': set_tint(app, toggle(app.map.plot.tint)); break;
    // The other flags follow the new value of all, not their own. With all true and water off, the
    // first A hides everything and the second brings everything back, water included.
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

// Leaves selected_symbol alone, so a type chosen earlier with symbol_filter stays selected.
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
