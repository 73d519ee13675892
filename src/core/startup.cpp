// Interim start-up: until the configured start-up lands, the program opens
// to a screen that exercises the drawing primitives and echoes keys.
#include "core/startup.h"

#include <cmath>
#include <cstdio>

#include "core/numbers.h"

namespace kova {

namespace {

void choose_mode(App& app) {
    for (ScreenMode m : {ScreenMode::Ega640x350, ScreenMode::Cga640x200x16, ScreenMode::Cga640x200x2}) {
        try {
            app.plat.set_screen_mode(m);
            app.geo = geometry_for(m);
            return;
        } catch (const PlatformError& e) {
            if (e.number != kErrIllegalFunctionCall || m == ScreenMode::Cga640x200x2) throw;
        }
    }
}

void draw_primitives(App& app) {
    Framebuffer& s = app.plat.screen();
    int c = app.geo.cell;
    s.clear(0);
    s.box(0, 0, 639, s.height() - 1, 11);
    s.fill_box(20, 3 * c, 120, 6 * c, 1);
    s.circle(320, app.geo.map_centre_y, 100, 14);
    s.arc(320, app.geo.map_centre_y, 60, 12, 5.5, 0.8);  // through 0
    s.line(40, 8 * c, 600, 8 * c, 10, 0x00FF);
    s.line(40, 9 * c, 600, 16 * c, 13, 0xFFFF);
    s.circle(520, 5 * c, 30, 15);
    s.flood_fill(520, 5 * c, 4, 15);
    s.set_colour(15, 0);
    s.locate(1, 3);
    s.print(" KOVA  primitives  ");
    s.locate(2, 3);
    s.print("Lines, boxes, circles, arcs, fills, text \xf8 over graphics");
    s.set_colour(14, 1);
    s.locate(25, 1);
    s.print(" Press keys; Esc ends. ");
    s.set_colour(15, 0);
}

}  // namespace

int run_program(App& app, const std::vector<std::string>& args) {
    choose_mode(app);
    draw_primitives(app);
    Framebuffer& s = app.plat.screen();
    for (;;) {
        app.plat.present();
        std::string k = app.plat.read_key();
        if (k.empty()) {
            app.plat.wait_event(1.0);
            char t[16];
            std::snprintf(t, sizeof t, "%s", app.plat.clock().time_text().c_str());
            s.locate(1, 70);
            s.print(t);
            continue;
        }
        if (k == "\x1b") return 0;
        char buf[40];
        if (k[0] == 0 && k.size() > 1)
            std::snprintf(buf, sizeof buf, "Key: extended %3d   ", (unsigned char)k[1]);
        else
            std::snprintf(buf, sizeof buf, "Key: %3d           ", (unsigned char)k[0]);
        s.locate(23, 3);
        s.print(buf);
    }
}

}  // namespace kova
