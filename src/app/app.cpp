// Making the App: every subsystem's state, and the upcalls wired to their
// owners.
#include "app/app.h"

#include "app/scheduler.h"
#include "files/track_log.h"
#include "link/transmit.h"
#include "map/cursor.h"
#include "map/plot.h"
#include "messages/messages.h"
#include "ui/help.h"
#include "ui/entry.h"
#include "ui/lists.h"

namespace kova {

namespace {

// Upcalls (base/upcalls.h) forwarded to the subsystems that own them.
class Wiring : public Upcalls {
public:
    std::pair<double, double> crash_rows(const App& app) override {
        return {double(app.tables.current_latest), double(app.tables.current_posits)};
    }
    // Unlike map_overlaid, open help does not count here.
    bool message_line_held(const App& app) override {
        return app.map.borders || app.link.view || app.map.hooked;
    }
    bool map_overlaid(const App& app) override {
        return app.map.borders || app.map.hooked || app.help.position != 0 || app.link.view;
    }
    // Following comes before plotting, so the station is drawn after any change that following
    // makes. A negative tracked means no station is followed, and the new position is just
    // plotted.
    void position_stored(App& app, int slot) override {
        if (app.tables.tracked >= 0 && slot == app.tables.tracked) follow_tracked_station(app, slot);
        plot_entry(app, slot);
    }
    void track_buffer_full(App& app) override { write_track_history(app); }
    void log_list_full(App& app) override { write_beacon_log(app); }
    void posits_list_head(App& app) override { show_posits_list_head(app); }
    void message_received(App& app, Packet& p) override { receive_message(app, p); }
    void messages_due_at(App& app, double when) override { reschedule_messages(app, when); }
    void latest_row_changed(App& app, int slot) override { latest_screen_line(app, slot); }
    // The kova:: is needed: inside the class the bare name finds this member first, and the call
    // would recurse without end. The same holds for message_send_step and time_box below.
    void path_notes(App& app) override { kova::path_notes(app); }
    void log_line(App& app, std::string_view line) override { add_log_line(app, line); }
    void plot_slot(App& app, int slot) override { plot_entry(app, slot); }
    void message_send_step(App& app, char force) override { kova::message_send_step(app, force); }
    void messages_at_midnight(App& app) override { restart_messages_at_midnight(app); }
    void time_box(App& app) override { kova::time_box(app); }
    void own_position_due(App& app, double interval) override { own_position_due_now(app, interval); }
    void scheduler_pass(App& app) override { scheduler(app); }
    // A fix runs the same full scheduler pass as scheduler_pass, not a shorter step of its own.
    void instrument_fix(App& app) override { scheduler(app); }
};

}  // namespace

// Owns the state that App exposes by reference. Being one heap block, it keeps its addresses for
// as long as the App lives, and the state types need to be complete only here, not where App is
// declared.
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

// Each reference is bound to a member of *parts_, so parts_ has to be initialized before them. C++
// follows the declaration order in the class, not the order of this list, so moving parts_ below
// the references there would bind them through a null pointer.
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
      run(parts_->run) {}

// Defaulted here, where Parts is complete, because destroying the owned Parts needs its full
// definition.
App::~App() = default;

}  // namespace kova
