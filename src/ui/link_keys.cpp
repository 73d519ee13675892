#include "ui/link_keys.h"

#include <string>

#include "base/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "link/tnc.h"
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

}  // namespace kova
