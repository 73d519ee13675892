/*
 * Feeds heard lines in through hear() and outgoing entries through queue(), then checks what is
 * stored, marked, repeated and transmitted. An entry holds the other station's call in nine
 * columns, a colon or a mark from column 10, the text, and "{" with an identifier. Hearing a line
 * can itself transmit an answer or release the next waiting entry, so several tests never run the
 * send step. The station's own call is N0CALL; messages to it go to the received list, and those
 * between others go to the mail ring. sent_count searches everything sent since the test began.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "base/numbers.h"
#include "link/link_platform.h"
#include "link/receive.h"
#include "base/screen_areas.h"
#include "messages/messages.h"
#include "messages/messages_fixture.h"
#include "ui/message_keys.h"
#include "ui/message_window.h"
#include "stations/tables.h"

namespace kova {
namespace {

using test::MessagesTest;

// One table drives three readers, so each row also checks that the other two find nothing where
// they should not. The call comes back trimmed and in upper case, and the word is matched in
// either case, but "ac" is too short to count. Short and empty reports must be handled without
// reading past their end.
TEST(MessagePieces, AddresseeLineNumberAndWord) {
    struct Case {
        std::string report, addressee;
        std::optional<char> line;
        std::string word;
    } cases[] = {
        {"N0CALL   :Hello{3", "N0CALL", '3', ""},
        {"n0call   :lower case", "N0CALL", std::nullopt, ""},
        {"ABC      :six blanks after", "ABC", std::nullopt, ""},
        {"         :nine blanks", "", std::nullopt, ""},
        {"N0CALL   :", "N0CALL", std::nullopt, ""},
        {"N0CALL   :{", "N0CALL", std::nullopt, ""},          // "{" last: no number
        {"N0CALL   :text{", "N0CALL", std::nullopt, ""},
        {"N0CALL   :text{x", "N0CALL", 'x', ""},               // taken as it stands
        {"N0CALL   :ack7", "N0CALL", std::nullopt, "ACK"},
        {"N0CALL   :AcK", "N0CALL", std::nullopt, "ACK"},
        {"N0CALL   :rej1", "N0CALL", std::nullopt, "REJ"},
        {"N0CALL   :ac", "N0CALL", std::nullopt, ""},
        {"AB", "AB", std::nullopt, ""},
        {"", "", std::nullopt, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(message_addressee(c.report), c.addressee) << c.report;
        EXPECT_EQ(message_line_number(c.report), c.line) << c.report;
        EXPECT_EQ(acknowledgement_word(c.report), c.word) << c.report;
    }
    EXPECT_EQ(without_line_number(":Hello{3"), ":Hello");
    EXPECT_EQ(without_line_number(":Hello"), ":Hello");
    // With nothing after it, "{" is ordinary text and stays.
    EXPECT_EQ(without_line_number("{"), "{");
    // Only an acknowledgement's mark over columns 10-15 makes an entry done;
    // the text never does.
    const struct {
        const char* entry;
        bool done;
    } marks[] = {
        {"W1AW     *ACK* there{2", true},
        {"K2XX     *REJ* {2", true},
        {"W1AW     :Hi there{2", false},
        {"K1XYZ    :Hi * there{1", false},  // "* " at columns 14-15
        {"K1XYZ    :*ACK* me{1", false},
        {"K1XYZ    :***{1", false},
        {"W1AW", false},
        {"", false},
    };
    // Position decides: the call and its blanks fill nine columns, so a real mark starts at column
    // 10. In "K1XYZ    :*ACK* me{1" the colon takes column 10 and the typed word starts at 11, so
    // the entry is still open.
    for (const auto& c : marks) EXPECT_EQ(message_done(c.entry), c.done) << c.entry;
}


TEST_F(MessagesTest, StoredOnceAnsweredEveryTime) {
    for (int i = 0; i < 3; ++i) hear("W1AW>KOVA:N0CALL   :Hello{3");
    EXPECT_EQ(m.received_count, 1);
    EXPECT_EQ(m.received[1].text, "W1AW     :Hello{3");
    // Counts the repeats only: the first hearing stores the message and the other two make 2.
    EXPECT_EQ(m.received[1].dupes, 2);
    EXPECT_EQ(app.tables.status_tag, "DUPE[2] W1AW>KOVA:N0CALL   :Hello{3");
    // Each repeat is acknowledged again, because a sender that missed the first ack keeps
    // repeating.
    EXPECT_EQ(sent_count("W1AW     :ack3"), 3u);
    EXPECT_EQ(app.tables.all_index, 1);
}

TEST_F(MessagesTest, ALongTextIsKeptCutAndNothingReadsOutside) {
    std::string text(200, 'x');
    // The part before the text is 20 characters, so this line is 120 long and passes the limit of
    // 128; with all 200 it is 220 and is refused.
    hear("W1AW>KOVA:N0CALL   :" + text.substr(0, 100));
    ASSERT_EQ(m.received_count, 1);
    EXPECT_EQ(m.received[1].text.size(), size_t(kReceivedWidth));
    // The receive step turns a line of more than 128 characters away.
    hear("W1AW>KOVA:N0CALL   :" + text);
    EXPECT_EQ(app.tables.status_tag, "Long");
    EXPECT_EQ(m.received_count, 1);
}

TEST_F(MessagesTest, AFullListRejects) {
    queue("K1ABC    :pending{1");
    // The suffix makes every sender different, so none of the 21 counts as a repeat; the digits
    // run from 1 to 9 and start over.
    for (int i = 1; i <= 21; ++i) hear("W1AW-" + std::to_string(i) + ">KOVA:N0CALL   :n{" + std::to_string(i % 9 + 1));
    EXPECT_EQ(m.received_count, 21);
    hear("W2AW>KOVA:N0CALL   :one more{5");
    EXPECT_EQ(m.received_count, 21);
    // A full list answers with the sender's own identifier and keeps what it has, and no ack may
    // go out for a message that was not stored.
    EXPECT_EQ(sent_count("W2AW     :rej5"), 1u);
    EXPECT_EQ(sent_count("W2AW     :ack"), 0u);
}

TEST_F(MessagesTest, ATypedTextIsSentAndRepeatedWhateverItHolds) {
    app.screen.mode = DisplayMode::Map;
    for (const char* text : {"Hi * there", "Hi *ACK* x", "plain"}) {
        // Emptying the queue puts each new entry at index 1. Both typed lines are supplied before
        // compose_message, which reads the call first and then the text.
        m.queue_count = 0;
        rig.plat.type_line("K1XYZ");
        rig.plat.type_line(text);
        compose_message(app);
        // The digit is read after composing, when line_number holds the one given to this entry.
        std::string entry = "K1XYZ    :" + std::string(text) + "{" + char('0' + m.line_number);
        ASSERT_EQ(m.queue[1].text, entry);
        EXPECT_EQ(sent_count(entry), 1u) << text;
        // A text with "*ACK*" in it must not pass for a finished entry, or it would never be
        // repeated.
        EXPECT_TRUE(messages_waiting(app)) << text;
        // The prompt above the box is gone once the text is in.
        EXPECT_EQ(rtrim(rig.plat.screen().row_text(22)).find("Entr MsgText"), std::string::npos) << text;
    }
}

TEST_F(MessagesTest, AcksMarkTheirEntryAndStartTheNextToThatStation) {
    queue("W1AW     :one{1");
    queue("K2XX     :other{2");
    queue("W1AW     :two{3");
    // Only one open entry per station is sent: the third shares W1AW with the first and is held,
    // while K2XX has no earlier one.
    message_send_step(app);
    EXPECT_EQ(sent_count("W1AW     :one{1"), 1u);
    EXPECT_EQ(sent_count("K2XX     :other{2"), 1u);
    EXPECT_EQ(sent_count("W1AW     :two{3"), 0u);  // waits for the first

    std::string before = m.queue[1].text + m.queue[2].text + m.queue[3].text;
    // Station and digit must both match; 2 belongs to the entry for K2XX.
    hear("W1AW>KOVA:N0CALL   :ack2");  // a digit of no entry to W1AW
    hear("W1AW>KOVA:N0CALL   :ack");   // no digit
    EXPECT_EQ(m.queue[1].text + m.queue[2].text + m.queue[3].text, before);

    hear("W1AW>KOVA:N0CALL   :ACK1");
    // The mark takes columns 10-15, here the text and the digit too.
    EXPECT_EQ(m.queue[1].text, "W1AW     *ACK* ");
    // The ack alone releases the held entry, without another send step. Sending it moved its
    // interval from 8 to 8 * 1.5 + 2 = 14.
    EXPECT_EQ(sent_count("W1AW     :two{3"), 1u);
    EXPECT_EQ(m.queue[3].interval, 14);

    hear("K2XX>KOVA:N0CALL   :rej2");
    // A rejection closes an entry just as an ack does, leaving only the third one open.
    EXPECT_EQ(m.queue[2].text, "K2XX     *REJ* {2");
    EXPECT_TRUE(messages_waiting(app));
    hear("W1AW>KOVA:N0CALL   :ack3");
    EXPECT_FALSE(messages_waiting(app));
}

TEST_F(MessagesTest, RepeatedWithoutLimitOnAGrowingInterval) {
    queue("W1AW     :anyone?{4");
    std::vector<double> gaps;
    double last = -1;
    for (int pass = 0; pass < 15; ++pass) {
        // Loops because a wait may end before the time asked for; the extra 0.005 s keeps the
        // clock from stopping just short of the due time.
        while (app.plat.clock().seconds() < m.queue[1].next_time)
            app.plat.wait_event(m.queue[1].next_time - app.plat.clock().seconds() + 0.005);
        double t = app.plat.clock().seconds();
        message_send_step(app);
        // The first pass has no earlier one to measure from, so 15 passes give 14 gaps.
        if (last >= 0) gaps.push_back(t - last);
        last = t;
    }
    EXPECT_EQ(sent_count("W1AW     :anyone?{4"), 15u);
    // Each interval is the last one times 1.5 plus 2: 8 gives 14, 14 gives 23, 23 gives 36.5.
    // After 687.98 the rule would give about 1034, so it is held at 750 from then on.
    std::vector<double> want = {14, 23, 36.5, 56.75, 87.125, 132.6875, 201.03, 303.55, 457.32, 687.98, 750, 750, 750, 750};
    ASSERT_EQ(gaps.size(), want.size());
    for (size_t i = 0; i < want.size(); ++i) EXPECT_NEAR(gaps[i], want[i] + 0.2, 0.05) << i;  // the announcement's 0.2 s
}

TEST_F(MessagesTest, XmtOffHoldsMessagesAndAcks) {
    app.settings.xmt = false;
    hear("W1AW>KOVA:N0CALL   :Hello{3");
    // Reception goes on with transmission off: the message is kept and only its ack is held back.
    EXPECT_EQ(m.received_count, 1);
    EXPECT_EQ(sent_count(":ack3"), 0u);
    queue("W1AW     :one{1");
    send_step_if_on_air(app);
    EXPECT_EQ(sent_count("one{1"), 0u);
}

TEST_F(MessagesTest, RescheduledAndRestartedAtMidnight) {
    queue("W1AW     :one{1");
    m.queue[1].interval = 87.125;
    reschedule_messages(app, 5000);
    EXPECT_EQ(m.queue[1].next_time, 5000);
    restart_messages_at_midnight(app);
    // At midnight the due time becomes the bare interval, counted from zero. A due time left over
    // from late in the old day would hold the entry back for hours.
    EXPECT_EQ(m.queue[1].next_time, 87.125);
}

TEST_F(MessagesTest, TodaysFormIsAnsweredAndMatchedByItsId) {
    hear("W1AW>APRS::N0CALL   :Hi there{ab12");
    EXPECT_EQ(m.received_count, 1);
    // The whole identifier is returned, not just its first character, and the answer uses the
    // sender's form with the leading colon.
    EXPECT_EQ(sent_count(":W1AW     :ackab12"), 1u);
    queue("W1AW     :reply{5");
    hear("W1AW>APRS::N0CALL   :ack5");
    EXPECT_TRUE(message_done(m.queue[1].text));
    // Bulletins are mail.
    hear("W1AW>APRS::BLN1     :Net at 8");
    EXPECT_EQ(m.received_count, 1);
    EXPECT_EQ(m.mail[m.mail_newest].substr(0, 18), "W1AW>BLN1:Net at 8");
}

// The identifier is no part of the text shown; the entry keeps it for the
// acknowledgement and the repeat test.
TEST_F(MessagesTest, IdentifiersAreNotShown) {
    hear("W1AW>APRS::N0CALL   :Hello from the channel{42");
    ASSERT_EQ(m.received_count, 1);
    EXPECT_EQ(sent_count(":W1AW     :ack42"), 1u);
    std::string row = rig.plat.screen().row_text(23);
    EXPECT_NE(row.find("Hello from the channel"), std::string::npos) << row;
    EXPECT_EQ(row.find("{42"), std::string::npos) << row;
    hear("W1AW>APRS::N0CALL   :Hello from the channel{42");
    EXPECT_EQ(m.received_count, 1);  // the same message again
    // The identifier takes part in the repeat test, so the same words under 43 are a new message.
    hear("W1AW>APRS::N0CALL   :Hello from the channel{43");
    EXPECT_EQ(m.received_count, 2);  // another one with the same text

    EXPECT_EQ(without_line_number("Hi{1"), "Hi");
    // An identifier may have up to five characters; the six in the next case leave the text uncut.
    EXPECT_EQ(without_line_number("Hi{ab123"), "Hi");
    EXPECT_EQ(without_line_number("Hi{abc123"), "Hi{abc123");  // 6: no identifier
    EXPECT_EQ(without_line_number("Hi{"), "Hi{");
    EXPECT_EQ(without_line_number("Hi"), "Hi");
    // Mail between others is shown without it too.
    hear("KA1AAA>APRS::KB2BBB   :See you{77");
    read_mail(app);
    std::string mail;
    for (int r = 1; r <= 23; ++r) mail += rig.plat.screen().row_text(r) + "\n";
    EXPECT_NE(mail.find("1AAA>2BBB:See you"), std::string::npos) << mail;
    EXPECT_EQ(mail.find("{77"), std::string::npos) << mail;
}

TEST_F(MessagesTest, MailIsStoredOnceAndAcksBetweenOthersAreNot) {
    hear("KA1AAA>KOVA:KB2BBB   :See you{1");
    // The same mail by another path is a repeat, since the digipeaters are not part of the
    // comparison.
    hear("KA1AAA>KOVA,RELAY*:KB2BBB   :See you{1");
    hear("KB2BBB>KOVA:KA1AAA   :ack1");
    EXPECT_EQ(m.mail_newest, 1);
    // The calls are cut to their last four characters, but the identifier stays in the stored
    // text.
    EXPECT_EQ(m.mail[1], "1AAA>2BBB:See you{1");
    EXPECT_EQ(sent_count("ack"), 0u);
    for (int i = 0; i < 30; ++i) hear("KA1AAA>KOVA:KB2BBB   :n" + std::to_string(i));
    // One stored before and 30 now make 31; with 23 slots the newest is in slot 31 - 23 = 8.
    EXPECT_EQ(m.mail_newest, 31 % kMailSlots);  // the ring wraps from 23 to 1
}

}  // namespace
}  // namespace kova
