#pragma once
// The calls a lower layer makes into an upper one. A lower folder never
// includes the folder above it. Mostly it returns what happened and its
// caller acts on it; these few are events that happen deep inside a step
// whose callers cannot act in time, so the lower layer calls through this
// interface and the app layer (app/app.cpp) forwards to the owner. Each
// call is named by what happened, seen from the caller.
#include <string_view>

namespace kova {

struct App;
struct Packet;

// Why a POSITS entry is to be plotted again.
enum class EntryChange {
    Stored,   // the GPS or an entry stored it: the tracked-station follow, then the plot
    Decoded,  // a decoder stored a report: as Stored, then the weather display that follows it
    Sent,    // it went out as an own object: the plot
};

// A table that filled and must be written out before it takes another row.
enum class FullTable {
    Track,  // the track buffer: the track history file
    Log,    // the ALL list: the beacon log file
};

// What the link tells the operator while its steps go on (ui/notices.h).
enum class LinkNotice {
    Sending,    // a line is about to go on the air: the announcement, the GATE warning
    TncSilent,  // the command-mode exchange's Ctrl-C got no "cmd:" back
    Heard,      // the raw packet view is on: the line as it came (the text)
    Line,       // a line over 12 characters: the line (the text) on the row-25 message line
    Tag,        // and after its steps, its status tag (the text) in front of it
    Sentence,   // the raw packet view is on: the line was an NMEA sentence
    NewText,    // a station's new text, off the LATEST screen: its LATEST record (the text)
    Morse,      // a Morse readout is queued: the ALL entry read out (the text)
};

class Upcalls {
public:
    virtual ~Upcalls() = default;

    // A POSITS entry changed while the map is shown (map/cursor.h,
    // map/plot.h; after a decoder's store also map/instrument_show.h). The store is reached from every decoder, the GPS and
    // manual entry, several calls below the map, and the plot must be on
    // the screen before the same step draws its rows over it.
    virtual void entry_changed(App& app, int slot, EntryChange why) = 0;

    // A table is full (files/track_log.h). The store that fills it reuses
    // the table in the same step, so the file must be written before the
    // store goes on; the tables sit below files/.
    virtual void table_full(App& app, FullTable which) = 0;

    // A report whose 10th character is ":" (ui/message_window.h: kept by
    // messages/, shown, then answered). Reception reads several lines in
    // one pass; each message must be handled (its acknowledgement sent)
    // before the next line is read.
    virtual void message_received(App& app, Packet& p) = 0;

    // A query reply set every report's next send time to when; the queued
    // messages go then too (messages/messages.h). Reached from reception
    // and from a received message, in the middle of their pass.
    virtual void messages_due_at(App& app, double when) = 0;

    // A LATEST slot changed while the LATEST screen shows (ui/lists.h):
    // its row is drawn before reception takes the next line, as the
    // operator watches the list fill.
    virtual void latest_row_changed(App& app, int slot) = 0;

    // The link has something to tell the operator (ui/notices.h); text is
    // the line or record the notice shows, "" for the others. The
    // announcement comes before each line on the air, and lines go out
    // from every transmit step, the message sends and the
    // acknowledgements sent in the middle of reception; reception reads
    // several lines in one pass, and each line's rows 24 and 25 are drawn
    // in turn with the plots and row-25 messages of the lines around it.
    virtual void link_notice(App& app, LinkNotice what, std::string_view text) = 0;
};

}  // namespace kova
