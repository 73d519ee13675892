#pragma once
// Messages and mail: one-line messages inside ordinary packets, answered by
// the addressee with an acknowledgement carrying the message's line number;
// the outgoing queue repeated on a slowing schedule until acknowledged, the
// received list with its duplicate count, the mail ring of messages between
// other stations. The steps say what they changed; the message window and
// the mail screen that show it are drawn by ui/message_window.h.
//
// Report form: addressee blank-padded to 9, ":", the text (at most 67
// characters), then "{" and the line number 1-9 when the sender numbers its
// messages. An acknowledgement is the sender's call in the addressee field
// and ":ack" (or ":rej") and the digit.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include "base/numbered.h"
#include "base/records.h"

namespace kova {

struct App;
struct Packet;

constexpr int kQueueLimit = 9;         // outgoing messages queued at most
constexpr int kQueueSlots = 10;        // storage: one more while composing
constexpr int kReceivedSlots = 22;     // received list and queue share the window rows
constexpr int kMailSlots = 23;
constexpr int kTextLimit = 67;         // message text characters sent
constexpr int kReceivedWidth = 76;     // received entry: sender (9), ":" and text
constexpr int kMailReportWidth = 71;   // mail: the report from its ":"
constexpr int kMailWidth = 9 + kMailReportWidth;
constexpr int kAddresseeWidth = message_col::kAddresseeLen;
constexpr int kMarkCol = message_col::kMark;  // ":" of a message; "*ACK* " of a done entry at 10-15
// What an acknowledgement writes over columns 10-15 (a composed entry has
// its ":" there); an entry so marked is done.
inline constexpr std::string_view kDoneMark = "*ACK* ", kRejectedMark = "*REJ* ";
constexpr double kMessageCap = 750;
constexpr double kMessageFirst = 8;

// The messaging state, one member of App. Lists count from 1, as the
// window shows them.
// An outgoing message and its repeat schedule.
struct QueuedMessage {
    std::string text;        // addressee, ":", text, "{", digit
    double next_time = 0;    // next send
    double interval = 0;     // the current repeat interval
};

// A received message and how many times it came again.
struct ReceivedMessage {
    std::string text;        // sender (9), ":", text
    int dupes = 0;
};

struct MessageState {
    Numbered<QueuedMessage, kQueueSlots> queue;
    int queue_count = 0;
    int line_number = 0;                               // the last one given, 1-9
    std::string last_addressee = std::string(kAddresseeWidth, ' ');

    Numbered<ReceivedMessage, kReceivedSlots> received;
    int received_count = 0;

    Numbered<std::string, kMailSlots> mail;            // "FROM>TO  " (9) and the report from ":"
    int mail_newest = 0;
};

// What a received message report did, for the screen to show before the
// answer goes (answer_message): the order of the window, its beep, the
// ALL list's line and the acknowledgement on the air is the program's own.
struct MessageArrival {
    enum class Kind {
        None,          // nothing changed (mail kept already, an ack of nothing, ...)
        Mail,          // a new mail entry
        Acknowledged,  // queue entry `entry` was marked done
        Repeated,      // received entry `entry` came again
        Taken,         // a new received entry
        Refused,       // the received list was full: rejected
    };
    Kind kind = Kind::None;
    int entry = 0;
    bool routing_warning = false;  // Repeated too often: the acks may not reach the sender
    std::string sender;            // the sender's name (9)
    std::string logged;            // Taken: the ALL list's line
    std::string reply;             // the answer for the air, "" for none
};

// True when the arrival changed what the message window lists.
inline bool window_changed(const MessageArrival& a) {
    return a.kind == MessageArrival::Kind::Acknowledged || a.kind == MessageArrival::Kind::Taken;
}

// ---- the pieces of a received message report (positions from 1)
// The addressee: the first 9 characters up to the first blank, upper case.
std::string message_addressee(std::string_view report);
// The line number: the last character when "{" stands before it.
std::optional<char> message_line_number(std::string_view report);
// "ACK" or "REJ" (any case) at text positions 1-3, else "".
std::string acknowledgement_word(std::string_view report);
// The text without a trailing "{" and its identifier (1 to 5 characters).
std::string without_line_number(std::string_view text);

// ---- reception (a report whose 10th character is ":"; ui/message_window.h
// shows each arrival between the two steps)
// The report kept: received list, queue marks, mail ring, status tag.
MessageArrival receive_message(App& app, Packet& p);
// What follows the screen: the ALL list's line, the Morse readout, the
// tones, the acknowledgement sent, the next entry to an acknowledging
// station started.
void answer_message(App& app, const MessageArrival& a);
// An acknowledgement or rejection from sender (9 characters) for the line
// number digit (or today's id): the first entry to sender ending in "{" and
// it, not done yet.
MessageArrival acknowledgement_received(App& app, std::string_view sender, std::string_view digit,
                                        std::string_view word);
// Mail between other stations: stored once in the ring; true when new.
bool store_mail(App& app, const Packet& p);
// A mail entry from source to addressee with the report from its ":".
bool store_mail_entry(App& app, std::string_view source, std::string_view addressee, std::string_view report);

// ---- the queue
// Every outgoing message's next send time becomes when (a query reply).
void reschedule_messages(App& app, double when);
// Each message's next time restarts from its interval (midnight).
void restart_messages_at_midnight(App& app);
// True when outgoing messages wait for their acknowledgement (time box " M").
bool messages_waiting(App& app);
// An entry is done once acknowledged or rejected.
bool message_done(std::string_view entry);
// The send step: the first entry not done of each addressee goes out when
// due; force is 0, 'T' or 'M' (sent at once, intervals untouched).
void message_send_step(App& app, char force = 0);
// The send step from compose, from an acknowledgement, from Erase or M:
// only while the XMT switch is on, as every other send.
void send_step_if_on_air(App& app, char force = 0);
// Deletes queue entry k (1..count); later entries move up with their times.
void delete_queue_entry(App& app, int k);

// ---- operator commands (the keys ask and show: ui/message_keys.h)
// Compose's steps: a queue slot for a new message, a done entry purged
// when the queue is full, 0 when there is no room; the addressee offered
// (the entry before's, else the last one used); the slot given up again
// (no text); the text queued in the slot to the addressee (padded to 9),
// numbered, due at once and sent; once it is shown, its ALL list's line.
int open_message_slot(App& app);
std::string offered_addressee(const App& app, int slot);
void drop_message_slot(App& app, int slot);
void queue_message(App& app, int slot, std::string_view addressee, std::string_view text);
void log_queued_message(App& app, int slot);
// E: the first done entry goes, else the oldest, and the next one is due.
void erase_outgoing(App& app);
// K: the oldest received entry goes; false when there was none.
bool kill_oldest_received(App& app);

}  // namespace kova
