#include "ui/log_notices.h"

#include "base/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

// A failure notice stays on row 25 this long before reception may write
// over it.
constexpr double kNoticeHoldSeconds = 10;

void show_failure(App& app, const std::string& text) {
    app.screen.notice_held_until = 0;
    write_at(app, kMessageRow, 1, pad(text, 79));
    app.screen.notice_held_until = app.plat.clock().monotonic() + kNoticeHoldSeconds;
}

// The panel's LOG mark follows whether lines wait; off the map the panel
// is drawn again when the map comes back.
void show_waiting(App& app, bool waiting) {
    if (waiting == app.screen.log_waiting) return;
    app.screen.log_waiting = waiting;
    if (map_is_shown(app.screen)) control_panel(app);
    else app.screen.panel_refresh = true;
}

}  // namespace

void show_log_notices(App& app, const LogNotices& notices) {
    for (const LogNotice& n : notices) {
        switch (n.kind) {
        case LogNotice::Kind::Named: print_at_cursor(app, n.text); break;
        case LogNotice::Kind::Failed: show_failure(app, n.text); break;
        case LogNotice::Kind::Waiting: show_waiting(app, n.waiting); break;
        case LogNotice::Kind::Beep: app.plat.beep(); break;
        }
    }
}

}  // namespace kova
