// Making the App: every subsystem's state, and the upcalls wired to their
// owners.
#include "app/app.h"

#include "app/scheduler.h"
#include "files/track_log.h"
#include "link/transmit.h"
#include "map/cursor.h"
#include "map/instrument_show.h"
#include "map/plot.h"
#include "messages/messages.h"
#include "ui/help.h"
#include "ui/log_notices.h"
#include "ui/entry.h"
#include "ui/lists.h"
#include "ui/message_window.h"
#include "ui/notices.h"

namespace kova {

namespace {

// Upcalls (base/upcalls.h) forwarded to the subsystems that own them.
class Wiring : public Upcalls {
public:
    void entry_changed(App& app, int slot, EntryChange why) override {
        // A change marked Sent never moves the map. A negative tracked means no station is
        // followed, so with tracked = 4 only a change to slot 4 gets through.
        if (why != EntryChange::Sent && app.tables.tracked >= 0 && slot == app.tables.tracked)
            follow_tracked_station(app, slot);
        plot_entry(app, slot);
        if (why == EntryChange::Decoded) refresh_weather_display(app, slot);
    }
    void table_full(App& app, FullTable which) override {
        // The argument runs first: the full table is written to its log, and the result of that
        // write is what the notice shows.
        show_log_notices(app, which == FullTable::Track ? write_track_history(app) : write_beacon_log(app));
    }
    void message_received(App& app, Packet& p) override { message_arrived(app, p); }
    void messages_due_at(App& app, double when) override { reschedule_messages(app, when); }
    void latest_row_changed(App& app, int slot) override { latest_screen_line(app, slot); }
    void link_notice(App& app, LinkNotice what, std::string_view text) override {
        show_link_notice(app, what, text);
    }
};

}  // namespace

// Members are built from top to bottom and destroyed in reverse, so one that comes to need another
// must stand below it.
struct App::Parts {
    Wiring wiring;
    StationTables tables;
    CoordState coords;
    InstrumentState instruments;
    MapState map;
    LinkState link;
    TransmitState transmit;
    MessageState messages;
    FilesState files;
    ListState lists;
    HelpState help;
    DispatchState dispatch;
    EntryState entry;
    RunState run;
};

// parts_ must be declared in App ahead of the members set from it: C++ initialises in declaration
// order, whatever the order of this list.
App::App(Platform& p)
    : plat(p),
      parts_(std::make_unique<Parts>()),
      up(parts_->wiring),
      tables(parts_->tables),
      coords(parts_->coords),
      instruments(parts_->instruments),
      map(parts_->map),
      link(parts_->link),
      xmit(parts_->transmit),
      messages(parts_->messages),
      files(parts_->files),
      lists(parts_->lists),
      help(parts_->help),
      dispatch(parts_->dispatch),
      entry(parts_->entry),
      run(parts_->run) {
    // Addresses, not copies, so the values read through them are current; they hold only as long
    // as parts_ does.
    trap.crash.current_latest = &tables.current_latest;
    trap.crash.current_posits = &tables.current_posits;
}

// Defined here because unique_ptr can delete Parts only where the type is complete.
App::~App() = default;

}  // namespace kova
