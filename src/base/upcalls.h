#pragma once
// The calls a lower layer makes into an upper one. A lower folder never
// includes the folder above it: where it must make something happen there,
// it calls through this interface, and the app layer (app/app.cpp) supplies
// the implementation that forwards to the owner. Each call is named by what
// happened, seen from the caller.
#include <string_view>
#include <utility>

namespace kova {

struct App;
struct Packet;

class Upcalls {
public:
    virtual ~Upcalls() = default;

    // ---- base: the error trap and the message line
    // The crash report's "LM,PM:" values (the tables' current entries).
    virtual std::pair<double, double> crash_rows(const App& app) = 0;
    // True while borders mode, the raw packet view or a hooked station holds
    // row 25, so a row-25 message is not written.
    virtual bool message_line_held(const App& app) = 0;

    // ---- stations, link, messages: the ALL list
    // A line for the ALL list (files/track_log.h: add_log_line, which
    // writes the beacon log when the list is full).
    virtual void log_line(App& app, std::string_view line) = 0;

    // ---- stations: the store
    // A POSITS entry was stored while the map is shown: the tracked-station
    // follow and the plot (map).
    virtual void position_stored(App& app, int slot) = 0;
    // The track buffer is full: the track history file (files/track_log.h).
    virtual void track_buffer_full(App& app) = 0;
    // The ALL list is full: the beacon log file (files/track_log.h).
    virtual void log_list_full(App& app) = 0;

    // ---- instruments: the GPS poll
    // A poll of the instrument port took a fix: the once-a-second
    // scheduler pass runs at once, so the timers and the transmit step
    // keep up with the own position (app/scheduler.h).
    virtual void instrument_fix(App& app) = 0;

    // ---- map
    // True while something drawn over the map picture would be wiped by a
    // redraw: the border overview, a hooked station's rows, the on-screen
    // help, the raw packet view.
    virtual bool map_overlaid(const App& app) = 0;
    // The POSITS list head for the select menu's list (ui/lists.h).
    virtual void posits_list_head(App& app) = 0;

    // ---- link: reception and the TNC port
    // A report whose 10th character is ":" (messages/messages.h).
    virtual void message_received(App& app, Packet& p) = 0;
    // A query reply: every outgoing message's next send time becomes when
    // (messages/messages.h).
    virtual void messages_due_at(App& app, double when) = 0;
    // LATEST slot changed while the LATEST screen is showing (ui/lists.h).
    virtual void latest_row_changed(App& app, int slot) = 0;
    // The path notes before the path question (ui/help.h).
    virtual void path_notes(App& app) = 0;

    // ---- link: the transmit step
    // An own object's record changed while the map is shown: plot POSITS
    // slot (map/plot.h).
    virtual void plot_slot(App& app, int slot) = 0;
    // The message queue's send step, force 0, 'T' or 'M', and its midnight
    // restart (messages/messages.h).
    virtual void message_send_step(App& app, char force) = 0;
    virtual void messages_at_midnight(App& app) = 0;
    // The time box on row 1 after the step (app/scheduler.h).
    virtual void time_box(App& app) = 0;

    // ---- instruments: the beam heading
    // A heading was entered: the own position report is due now, its
    // repeat interval starting again at interval seconds (link/transmit.h).
    virtual void own_position_due(App& app, double interval) = 0;

    // ---- ui: a screen that held the main loop (the replay) ends
    // One pass of the once-a-second scheduler (app/scheduler.h).
    virtual void scheduler_pass(App& app) = 0;
};

}  // namespace kova
