#include "messages/messages.h"

#include <algorithm>

#include "base/app.h"
#include "base/numbers.h"
#include "link/receive.h"
#include "link/todays_forms.h"
#include "link/tnc.h"
#include "link/transmit.h"
#include "stations/tables.h"
#include "link/morse.h"

namespace kova {

namespace {

constexpr int kTextCol = message_col::kText;  // report: the text starts here
constexpr std::string_view kQueryWord = "?KO";  // a message beginning so asks for every report
constexpr int kAckDigitCol = 14;      // report: the digit after "ack"
constexpr int kDupeShown = 70;        // characters of the line in the DUPE tag
constexpr int kDupeWarnAfter = 4;
constexpr int kMailEnd = 4;           // last characters of source and addressee in a mail entry

std::string ack_reply(const std::optional<char>& line, std::string_view word) {
    std::string r = ":" + std::string(word);
    if (line) r += *line;
    return r;
}

bool same_addressee(std::string_view entry, std::string_view name9) {
    return MessageEntry(entry).addressee() == first_chars(name9, kAddresseeWidth);
}

// The first done entry is deleted; true when there was one.
bool erase_done_entry(App& app) {
    MessageState& m = app.messages;
    for (int k = 1; k <= m.queue_count; ++k) {
        if (message_done(m.queue[k].text)) {
            delete_queue_entry(app, k);
            return true;
        }
    }
    return false;
}

// On the air: the announcement, then the line as it stands.
void send_message_line(App& app, std::string_view line) {
    announce_send(app);
    send_line(app, line);
}

}  // namespace

// ------------------------------------------------------------ report pieces

std::string message_addressee(std::string_view report) {
    std::string_view field = MessageEntry(report).addressee();
    size_t blank = field.find(' ');
    return upper(field.substr(0, blank));
}

// Any character after the "{" is accepted, not just a digit. The shortest numbered report has 12
// characters, with "{" in column 11.
std::optional<char> message_line_number(std::string_view report) {
    // Only in the text: the ":" at position 10 is no part of it.
    if (report.size() < size_t(kTextCol) + 1) return std::nullopt;
    if (report[report.size() - 2] != '{') return std::nullopt;
    return report.back();
}

std::string acknowledgement_word(std::string_view report) {
    std::string w = upper(columns(report, kTextCol, 3));
    return w == "ACK" || w == "REJ" ? w : std::string();
}

std::string without_line_number(std::string_view text) {
    // Mended: only a one-character number went; today's identifiers of up to
    // five ("{42") stayed in the shown text. The entry keeps it for the
    // acknowledgement and the repeat test.
    size_t id = message_id_at(text);
    return std::string(id == std::string_view::npos ? text : text.substr(0, id));
}

// Mended: columns 14-15 reading "* " counted as the mark, so a typed text
// with "* " at its 4th and 5th characters was never sent. Only an
// acknowledgement writes over the ":" of column 10, so the mark is read there.
bool message_done(std::string_view entry) {
    std::string_view mark = columns(entry, kMarkCol, kDoneMark.size());
    return mark == kDoneMark || mark == kRejectedMark;
}

// ------------------------------------------------------------ reception

namespace {

// A message to this station, in either form: what the received list keeps,
// what the ALL list logs, and the two answers ("" for none).
struct Incoming {
    // Identifies a repeat. It includes the line number or id as far as kReceivedWidth leaves room,
    // so the same text under a new number counts as a new message.
    std::string key;
    std::string logged;
    std::string ack, rej;
};

MessageArrival mail_arrival(bool stored) {
    MessageArrival a;
    if (stored) a.kind = MessageArrival::Kind::Mail;
    return a;
}

MessageArrival take_message(App& app, Packet& p, const Incoming& in) {
    MessageState& m = app.messages;
    MessageArrival a;
    a.sender = p.name;
    a.reply = in.ack;
    int dupe = 0;
    for (int k = 1; k <= m.received_count; ++k)
        if (m.received[k].text == in.key) dupe = k;
    if (dupe > 0) {
        int& n = m.received[dupe].dupes;
        n += 1;
        app.tables.status_tag = "DUPE[" + std::to_string(n) + "] " + std::string(first_chars(p.line, kDupeShown));
        a.kind = MessageArrival::Kind::Repeated;
        a.entry = dupe;
        a.routing_warning = n > kDupeWarnAfter;
        return a;
    }
    m.received_count += 1;
    if (m.received_count > kReceivedSlots - m.queue_count) {
        m.received_count -= 1;
        a.kind = MessageArrival::Kind::Refused;
        a.reply = in.rej;
        return a;
    }
    m.received[m.received_count].text = in.key;
    m.received[m.received_count].dupes = 0;
    a.kind = MessageArrival::Kind::Taken;
    a.entry = m.received_count;
    a.logged = in.logged;
    return a;
}

// After an acknowledgement of queue entry k: the next entry to its
// addressee is due at once.
void start_next_to(App& app, int k, std::string_view sender) {
    MessageState& m = app.messages;
    for (int j = k + 1; j <= m.queue_count; ++j) {
        if (!same_addressee(m.queue[j].text, sender)) continue;
        m.queue[j].next_time = app.plat.clock().seconds() - 1;
        m.queue[j].interval = kMessageFirst;
        send_step_if_on_air(app);
        break;
    }
}

// Today's form: ":" + addressee + ":" + text + "{" + an id of up to 5.
MessageArrival receive_todays_message(App& app, Packet& p, const TodaysMessage& tm) {
    std::string id_part = tm.id.empty() ? std::string() : "{" + tm.id;
    std::string addressee = upper(tm.addressee);
    if (tm.bulletin || addressee != rtrim(app.settings.own_call)) {
        if (tm.kind != TodaysMessage::Kind::Text) return {};  // acks between others are no mail
        return mail_arrival(store_mail_entry(app, p.source, addressee, ":" + tm.text + id_part));
    }
    if (tm.kind != TodaysMessage::Kind::Text)
        return acknowledgement_received(app, p.name, tm.id, tm.kind == TodaysMessage::Kind::Ack ? "ACK" : "REJ");
    if (upper(first_chars(tm.text, kQueryWord.size())) == kQueryWord) schedule_replies(app, 0);
    Incoming in;
    in.key = std::string(first_chars(p.name + ":" + tm.text + id_part, kReceivedWidth));
    in.logged = p.name + " :" + tm.text;
    // Its sender reads answers only in its own form, and only to a numbered message.
    if (!tm.id.empty()) {
        in.ack = todays_ack(p.source, tm.id);
        in.rej = todays_rej(p.source, tm.id);
    }
    return take_message(app, p, in);
}

}  // namespace

MessageArrival receive_message(App& app, Packet& p) {
    const std::string& r = p.info;
    if (auto tm = todays_message_of(r)) return receive_todays_message(app, p, *tm);
    if (message_addressee(r) != rtrim(app.settings.own_call)) return mail_arrival(store_mail(app, p));
    std::string word = acknowledgement_word(r);
    if (!word.empty()) return acknowledgement_received(app, p.name, columns(r, kAckDigitCol, 1), word);
    if (upper(first_chars(MessageEntry(r).text(), kQueryWord.size())) == kQueryWord) schedule_replies(app, 0);

    std::optional<char> line = message_line_number(r);
    Incoming in;
    in.key = std::string(first_chars(p.name + std::string(MessageEntry(r).from_mark()), kReceivedWidth));
    in.logged = p.name + " " + without_line_number(columns_from(r, kMarkCol));
    in.ack = p.name + ack_reply(line, "ack");
    in.rej = p.name + ack_reply(line, "rej");
    return take_message(app, p, in);
}

void answer_message(App& app, const MessageArrival& a) {
    using Kind = MessageArrival::Kind;
    if (a.kind == Kind::Acknowledged) {
        if (!app.settings.beeps_off) app.plat.tone(500, 2);
        start_next_to(app, a.entry, a.sender);
    } else if (a.kind == Kind::Taken) {
        log_line(app, a.logged);
        if (app.settings.cw) morse_readout(app, app.tables.all_index);
    }
    if (a.kind == Kind::Taken || a.kind == Kind::Refused) app.plat.tone(1000, 3);  // with beeps off too, as it always sounded
    // Acks leave by the same path as every report: not with XMT off.
    if (!a.reply.empty() && app.settings.xmt && may_transmit(app)) send_message_line(app, a.reply);
}

MessageArrival acknowledgement_received(App& app, std::string_view sender, std::string_view digit,
                                        std::string_view word) {
    MessageState& m = app.messages;
    if (digit.empty()) return {};  // "ack" alone names no message
    std::string tail = "{" + std::string(digit);
    for (int k = 1; k <= m.queue_count; ++k) {
        std::string& e = m.queue[k].text;
        if (!same_addressee(e, sender) || message_done(e) || !e.ends_with(tail)) continue;
        // The mark takes the first characters of the text (all of a short one).
        put_columns(e, kMarkCol, "*" + std::string(word) + "* ");
        MessageArrival a;
        a.kind = MessageArrival::Kind::Acknowledged;
        a.entry = k;
        a.sender = std::string(sender);
        return a;
    }
    return {};
}

bool store_mail(App& app, const Packet& p) {
    const std::string& r = p.info;
    if (upper(columns(r, kMarkCol, 4)) == ":ACK") return false;
    return store_mail_entry(app, p.source, message_addressee(r), columns(r, kMarkCol, kMailReportWidth));
}

bool store_mail_entry(App& app, std::string_view source, std::string_view addressee, std::string_view report) {
    MessageState& m = app.messages;
    std::string body(first_chars(report, kMailReportWidth));
    for (int k = 1; k <= kMailSlots; ++k)
        if (!m.mail[k].empty() && MailEntry(m.mail[k]).report() == body) return false;
    m.mail_newest = m.mail_newest % kMailSlots + 1;
    std::string head = std::string(last_chars(source, kMailEnd)) + ">" + std::string(last_chars(addressee, kMailEnd));
    m.mail[m.mail_newest] = pad(head, kAddresseeWidth) + body;
    return true;
}

// ------------------------------------------------------------ the queue

void reschedule_messages(App& app, double when) {
    MessageState& m = app.messages;
    for (int k = 1; k <= m.queue_count; ++k) m.queue[k].next_time = when;
}

void restart_messages_at_midnight(App& app) {
    MessageState& m = app.messages;
    for (int k = 1; k <= m.queue_count; ++k) m.queue[k].next_time = m.queue[k].interval;
}

bool messages_waiting(App& app) {
    const MessageState& m = app.messages;
    for (int k = 1; k <= m.queue_count; ++k)
        if (!m.queue[k].text.empty() && !message_done(m.queue[k].text)) return true;
    return false;
}

void message_send_step(App& app, char force) {
    MessageState& m = app.messages;
    app.xmit.next_message = app.plat.clock().seconds() + kMessageCap;
    for (int k = 1; k <= m.queue_count; ++k) {
        const std::string& e = m.queue[k].text;
        if (e.empty() || message_done(e)) continue;
        // Only the first entry not done of each addressee is active.
        bool earlier = false;
        for (int j = 1; j < k && !earlier; ++j)
            earlier = !m.queue[j].text.empty() && !message_done(m.queue[j].text) && same_addressee(m.queue[j].text, e);
        if (earlier) continue;
        double& when = m.queue[k].next_time;
        double& interval = m.queue[k].interval;
        double now = app.plat.clock().seconds();
        if (when <= now || force != 0) {
            send_message_line(app, app.settings.standard_reports ? standard_form_of_message(e) : e);
            if (force == 0) {
                interval = std::min(interval * 1.5 + 2, kMessageCap);
                when = app.plat.clock().seconds() + interval;
            }
        }
        if (when > app.plat.clock().seconds()) app.xmit.next_message = std::min(app.xmit.next_message, when);
    }
}

// Compose, acks, Erase and M send at once, but only by the path every
// report takes: with XMT off nothing goes.
void send_step_if_on_air(App& app, char force) {
    if (app.settings.xmt && may_transmit(app)) message_send_step(app, force);
}

void delete_queue_entry(App& app, int k) {
    MessageState& m = app.messages;
    if (k < 1 || k > m.queue_count) return;
    for (int j = k; j < m.queue_count; ++j) {
        m.queue[j].text = m.queue[j + 1].text;
        m.queue[j].next_time = m.queue[j + 1].next_time;
        m.queue[j].interval = m.queue[j + 1].interval;
    }
    m.queue[m.queue_count].text.clear();
    m.queue[m.queue_count].next_time = 0;
    m.queue[m.queue_count].interval = 0;
    m.queue_count -= 1;
}

// ------------------------------------------------------------ operator commands

int open_message_slot(App& app) {
    MessageState& m = app.messages;
    if (m.queue_count >= kQueueLimit) erase_done_entry(app);
    if (m.queue_count >= kQueueLimit || m.queue_count + m.received_count > kReceivedSlots - 1) return 0;
    m.queue_count += 1;
    m.queue[m.queue_count].text.clear();
    return m.queue_count;
}

std::string offered_addressee(const App& app, int slot) {
    const MessageState& m = app.messages;
    return slot > 1 ? std::string(MessageEntry(m.queue[slot - 1].text).addressee()) : m.last_addressee;
}

void drop_message_slot(App& app, int slot) { delete_queue_entry(app, slot); }

void queue_message(App& app, int slot, std::string_view addressee, std::string_view text) {
    MessageState& m = app.messages;
    m.last_addressee = std::string(addressee);
    m.line_number = m.line_number % 9 + 1;
    std::string entry = std::string(addressee) + ":" + std::string(text.substr(0, kTextLimit)) + "{" + char('0' + m.line_number);
    m.queue[slot].text = entry;
    m.queue[slot].next_time = app.plat.clock().seconds() - 1;
    m.queue[slot].interval = kMessageFirst;
    send_step_if_on_air(app);
}

void log_queued_message(App& app, int slot) { log_line(app, ">" + app.messages.queue[slot].text); }

void erase_outgoing(App& app) {
    MessageState& m = app.messages;
    if (erase_done_entry(app) || m.queue_count == 0) return;
    delete_queue_entry(app, 1);
    if (m.queue_count > 0) {
        m.queue[1].next_time = app.plat.clock().seconds() - 1;
        m.queue[1].interval = kMessageFirst;
        send_step_if_on_air(app);
    }
}

bool kill_oldest_received(App& app) {
    MessageState& m = app.messages;
    if (m.received_count == 0) return false;
    for (int k = 1; k < m.received_count; ++k) {
        m.received[k].text = m.received[k + 1].text;
        m.received[k].dupes = m.received[k + 1].dupes;
    }
    m.received[m.received_count].text.clear();
    m.received[m.received_count].dupes = 0;
    m.received_count -= 1;
    return true;
}

}  // namespace kova
