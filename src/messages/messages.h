#pragma once
// Messages and mail: one-line messages inside ordinary packets, answered by
// the addressee with an acknowledgement carrying the message's line number;
// the outgoing queue repeated on a slowing schedule until acknowledged, the
// received list with its duplicate count, the mail ring of messages between
// other stations, and the message window on the map screen.
//
// Report form: addressee blank-padded to 9, ":", the text (at most 67
// characters), then "{" and the line number 1-9 when the sender numbers its
// messages. An acknowledgement is the sender's call in the addressee field
// and ":ack" (or ":rej") and the digit.
#include <array>
#include <optional>
#include <string>
#include <string_view>
#include "base/colours.h"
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
constexpr int kWindowWidth = 77;
constexpr int kWindowColour = kLightMagenta;
constexpr double kMessageCap = 750;
constexpr double kMessageFirst = 8;

inline constexpr std::string_view kBufferFull = "*** Outgoing MSG buffer full!   ";
inline constexpr std::string_view kRagChewNotice =
    " ***  KOVA msgs are NOT efficient for RAG CHEWS on a busy freq!  Pse CNCT  *** ";
inline constexpr std::string_view kToPrompt = "To:";
inline constexpr std::string_view kTextPrompt = "Entr MsgText:           ";
inline constexpr std::string_view kMailBanner =
    "          READING THE MAIL ...    (KOVA processing continues)                   ";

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

    int window_rows = 0;  // rows the message window covered when last shown
};

// ---- the pieces of a received message report (positions from 1)
// The addressee: the first 9 characters up to the first blank, upper case.
std::string message_addressee(std::string_view report);
// The line number: the last character when "{" stands before it.
std::optional<char> message_line_number(std::string_view report);
// "ACK" or "REJ" (any case) at text positions 1-3, else "".
std::string acknowledgement_word(std::string_view report);
// The text without a trailing "{" and its identifier (1 to 5 characters).
std::string without_line_number(std::string_view text);

// ---- reception (called by the receive step for a report whose 10th
// character is ":")
void receive_message(App& app, Packet& p);
// An acknowledgement or rejection from sender (9 characters) for the line
// number digit (or today's id): the first entry to sender ending in "{" and
// it, not done yet.
void acknowledgement_received(App& app, std::string_view sender, std::string_view digit, std::string_view word);
// Mail between other stations: stored once in the ring.
void store_mail(App& app, const Packet& p);
// A mail entry from source to addressee with the report from its ":".
void store_mail_entry(App& app, std::string_view source, std::string_view addressee, std::string_view report);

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
// The send step from compose, from an acknowledgement or from Erase: only
// while the XMT switch is on, as every other send.
void send_step_if_on_air(App& app);
// Deletes queue entry k (1..count); later entries move up with their times.
void delete_queue_entry(App& app, int k);

// ---- operator commands
// Compose's steps (S asks, ui/message_keys.h): a queue slot for a new
// message, a done entry purged when the queue is full, 0 when there is no
// room; the addressee offered (the entry before's, else the last one used);
// the slot given up again (no text); the text queued in the slot to the
// addressee (padded to 9), numbered, due at once, shown and logged.
int open_message_slot(App& app);
std::string offered_addressee(const App& app, int slot);
void drop_message_slot(App& app, int slot);
void queue_message(App& app, int slot, std::string_view addressee, std::string_view text);
void erase_message(App& app);     // E
void kill_received(App& app);     // K
void message_key(App& app);       // M
void read_mail(App& app);         // R
// The message window above the prompt box, framed in magenta.
void show_message_window(App& app);
// True while the window is on the map screen.
bool message_window_shown(const App& app);

}  // namespace kova
