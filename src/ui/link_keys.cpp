#include "ui/link_keys.h"

#include <string>

#include "base/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/colours.h"
#include "base/screen_layout.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "link/transmit.h"
#include "ui/help.h"

namespace kova {

void change_path(App& app) {
    Framebuffer& scr = app.plat.screen();
    path_notes(app);
    bool in_command_mode = read_path_from_tnc(app);
    scr.locate(21, 1);
    scr.print("Your current path is via " + app.settings.unproto_path, true);
    scr.print(kPathQuestion);
    std::string answer = trim(app.plat.input_line());
    set_unproto_path(app, answer, in_command_mode);
    control_panel(app);
}

void new_beacon_text(App& app) {
    show_beacon_text(app);
    open_prompt_box(app);
    app.plat.screen().print(kBeaconQuestion);
    // Mended: the answer stopped at column 80, 54 characters; it runs on to
    // row 24 up to what the record holds.
    std::string text = app.plat.input_long_line(kBeaconTextLimit);
    close_prompt_box(app);
    if (text.empty()) return;
    set_beacon_text(app, text);
    show_beacon_text(app);
}

void talk_command(App& app) {
    open_prompt_box(app);
    app.plat.screen().print(kTalkPortQuestion);
    std::string answer = key_wait(app);
    close_prompt_box(app);
    if (answer != "G") {
        talk_to_tnc(app, "");
        return;
    }
    talk_to_instrument(app);
}

void raw_packet_view(App& app) {
    clear_screen(app, kBlack);
    app.screen.packet_view = true;
    app.screen.mode = DisplayMode::Other;
    write_at(app, kMessageRow, 1, kViewBanner);
    frame_rows(app, kMessageRow, kMessageRow, kLightRed);
}

}  // namespace kova
