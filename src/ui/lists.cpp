#include "ui/lists.h"

#include "base/app.h"
#include "base/colours.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "stations/tables.h"
#include "ui/dispatcher.h"
#include "base/screen_layout.h"

namespace kova {

// The list screens are not built yet: no list is drawn and no row moves.
void show_list(App&, char) {}
void move_list_pointer(App&, int) {}
void latest_screen_line(App&, int) {}

void after_load_screen_state(App& app) {
    app.screen.last_command = "L";
    app.lists.first_latest = app.tables.latest_count - app.lists.rows_per_page;
}

void show_posits_list_head(App& app) {
    Framebuffer& s = app.plat.screen();
    s.clear(app.screen.text_bg);
    app.screen.mode = DisplayMode::Posits;
    bool ten_yards = app.settings.posit_filter;
    s.fill_box(0, 0, kRightEdge, int(round_even(32 * app.geo.cell_factor)), ten_yards ? kBlue : kCyan);
    write_at(app, 2, 4,
             ten_yards ? " PosFilter = 10 yds & all WX data will be saved "
                       : " POSITIONS!  (80 yard Pos filter is on) ");
    write_at(app, 2, 54, " Hook with cursr & Enter ");
    write_at(app, 4, 1, "UNIT      RECVED ENTERED   LAT      LONG    CSE SPD Comments ");
    write_at(app, 5, 1, "--------- ------ ------- --------k---------$--- --- ----------------------------");
    s.newline();
}

}  // namespace kova
