/*
 * Plays the program's side of a serial line to a simulated TNC: commands and converse text go in
 * through a channel, and a virtual clock brings the answers back. The TNC starts in command mode;
 * "conv" or "K" makes further lines packets, and Ctrl-C returns to commands, so many tests send
 * Ctrl-C before they change a setting. Results are read from the channel output, the stored
 * settings, the packet list and the transcript. A second fixture adds a line reader with a
 * time-out, to check that prompts and answers can be picked apart.
 */
#include <gtest/gtest.h>

#include "platform/headless/virtual_clock.h"
#include "sim/sim_tnc.h"

namespace kova::sim {
namespace {

// The program's side of the line: writes, and reads what arrived by now.
class SimTncTest : public ::testing::Test {
protected:
    SimTncTest() { make({}); }
    // Replaces device and channel but keeps the clock, so a test can start over with another
    // configuration. tnc_ does not own the device; it is usable only as long as the channel holds
    // it.
    void make(SimTnc::Config c) {
        auto dev = std::make_shared<SimTnc>(clock_, std::move(c));
        tnc_ = dev.get();
        ch_ = std::make_unique<SimChannel>(dev, 4096);
    }
    void send(const std::string& s) { ch_->write(s, true); }
    // Answers come a little after the command, so the clock has to move before the take. The call
    // also empties the channel, which keeps old prompts out of the next comparison.
    std::string read(double after = 0.05) {
        clock_.advance(after);
        return ch_->take(4096);
    }
    // The init of the program, shortened.
    void init(const std::string& path = "RELAY") {
        ch_->write("\x03", false);
        send("");
        for (const std::string& c : std::vector<std::string>{"Echo off", "MON ON", "AUTOLF off", "MYCALL N0CALL", "UN KOVA via " + path})
            send(c);
        send("conv");
        read();
    }

    VirtualClock clock_;
    SimTnc* tnc_ = nullptr;
    std::unique_ptr<SimChannel> ch_;
};

TEST_F(SimTncTest, CtrlCGivesThePromptAndConvLeavesCommandMode) {
    send("conv");
    EXPECT_FALSE(tnc_->command_mode());
    read();
    ch_->write("\x03", false);
    EXPECT_TRUE(tnc_->command_mode());
    EXPECT_EQ(read(), "\r\ncmd:");
    for (const char* conv : {"conv", "CONV", "K", "k", "CONVERSE"}) {
        send(conv);
        EXPECT_FALSE(tnc_->command_mode()) << conv;
        // Back to command mode, or the next word would go out as a packet.
        ch_->write("\x03", false);
    }
}

TEST_F(SimTncTest, EchoesWhileEchoIsOnThenAnswersWithThePromptOnly) {
    send("Echo off");
    // The command itself is echoed before it turns echo off.
    EXPECT_EQ(read(), "Echo off\r\ncmd:");
    send("MYCALL n0call");
    EXPECT_EQ(read(), "cmd:");
    EXPECT_EQ(tnc_->setting("MYCALL"), "N0CALL");
}

TEST_F(SimTncTest, BareCommandNamesAnswerTheirValue) {
    init("RELAY,WIDE");
    // init leaves converse mode on, where these questions would be sent as packets.
    ch_->write("\x03", false);
    read();
    struct Q {
        const char* cmd;
        const char* answer;
    } qs[] = {{"UN ", "UNPROTO KOVA VIA RELAY,WIDE\rcmd:"}, {"UNPROTO", "UNPROTO KOVA VIA RELAY,WIDE\rcmd:"},
              {"MYCALL", "MYCALL N0CALL\rcmd:"},              {"E", "ECHO OFF\rcmd:"},
              {"MON", "MONITOR ON\rcmd:"},                    {"PACL", "PACLEN 128\rcmd:"},
              {"BOGUS 1", "?EH\rcmd:"},                       {"", "cmd:"}};
    // Names may be shortened, and the blank after "UN" does not make it a setting. Lines end in CR
    // alone because init turned AUTOLF off. An unknown name gets "?EH", an empty line just the
    // prompt.
    for (const Q& q : qs) {
        send(q.cmd);
        EXPECT_EQ(read(), q.answer) << q.cmd;
    }
}

TEST_F(SimTncTest, KeepsTheSettingsOfTheInitInBothSpellings) {
    ch_->write("\x03", false);
    for (const char* c : {"Echo off", "FLow off", "MCOM off", "PACLen 128", "MSTamp off", "SCR 0", "ACRD 0",
                          "HEA off", "UN KOVA via RELAY", "DIGi on", "LFadd off", "ALFP off", "AUTOLF off",
                          "ALFD off", "B E 0", "MON ON", "MAX 1", "AX25 off", "TXD 50", "MYA echo", "BT Hello There"})
        send(c);
    // All the answers are collected in one read. Refusals begin with "?" and no command sent
    // contains one, so a single search covers the whole list, echo included.
    std::string out = read();
    EXPECT_EQ(out.find("?"), std::string::npos) << out;  // every command understood
    EXPECT_EQ(tnc_->setting("ECHO"), "OFF");
    EXPECT_EQ(tnc_->setting("SCREENLN"), "0");
    EXPECT_EQ(tnc_->setting("ACRDISP"), "0");
    EXPECT_EQ(tnc_->setting("BEACON"), "E 0");
    EXPECT_EQ(tnc_->setting("MAXFRAME"), "1");
    EXPECT_EQ(tnc_->setting("TXDELAY"), "50");
    EXPECT_EQ(tnc_->setting("MYALIAS"), "ECHO");
    EXPECT_EQ(tnc_->setting("BTEXT"), "Hello There");  // beacon text keeps its case
    EXPECT_EQ(tnc_->unproto(), "KOVA VIA RELAY");
}

TEST_F(SimTncTest, BadValuesAreRefusedAndKeepTheOldOne) {
    send("Echo off");
    read();
    send("MON maybe");
    // CR LF here, unlike after init, because AUTOLF was not turned off.
    EXPECT_EQ(read(), "?bad parameter\r\ncmd:");
    EXPECT_EQ(tnc_->setting("MONITOR"), "ON");
    send("PACLEN lots");
    EXPECT_EQ(read(), "?bad parameter\r\ncmd:");
    send("UN KOVA THRU X");
    EXPECT_EQ(read(), "?bad parameter\r\ncmd:");
    // A bad path refuses the whole command: KOVA is not taken over either.
    EXPECT_EQ(tnc_->unproto(), "CQ");
}

TEST_F(SimTncTest, ConverseLinesArePacketsAndAllIsInTheTranscript) {
    init();
    send("!4530.00N/12230.00W>hello");
    // The empty line makes no packet but still gets its entry in the transcript.
    send("");  // nothing goes out for an empty line
    ch_->write("\x03", false);
    send("MYCALL");
    send("K");
    send(">status");
    EXPECT_EQ(tnc_->packets(), (std::vector<std::string>{"!4530.00N/12230.00W>hello", ">status"}));
    auto t = tnc_->transcript();
    ASSERT_GE(t.size(), 8u);
    EXPECT_EQ(t[0], "\x03");
    EXPECT_EQ(t[1], "");
    EXPECT_EQ(t[2], "Echo off");
    // init wrote eight entries and the test six more, so the tail is exactly what was sent here.
    std::vector<std::string> tail(t.end() - 6, t.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"!4530.00N/12230.00W>hello", "", "\x03", "MYCALL", "K", ">status"}));
}

// A month-long run keeps its memory: the transcript and the packet log
// keep their last kKeptRecord lines, the newest always among them.
TEST_F(SimTncTest, TheTranscriptKeepsItsLastLinesOnly) {
    init();
    const size_t n = kKeptRecord + 500;
    for (size_t i = 0; i < n; ++i) send("line " + std::to_string(i));
    auto t = tnc_->transcript();
    ASSERT_EQ(t.size(), kKeptRecord);
    EXPECT_EQ(t.front(), "line 500");
    EXPECT_EQ(t.back(), "line " + std::to_string(n - 1));
    EXPECT_EQ(tnc_->transcript_times().size(), kKeptRecord);
    const KeptTail<std::string>& log = tnc_->packet_log();
    EXPECT_EQ(log.size(), kKeptRecord);
    // total() counts dropped packets too, and numbers start at 0 and stay with their packet. 500
    // were dropped, so number 500 is the oldest one kept. The commands of init are not packets and
    // do not shift the numbers.
    EXPECT_EQ(log.total(), n);
    EXPECT_EQ(log.at_number(n - 1), "line " + std::to_string(n - 1));
    EXPECT_EQ(log.at_number(log.dropped()), "line 500");
}

TEST_F(SimTncTest, LongLinesGoOutInPaclenPieces) {
    init();
    ch_->write("\x03", false);
    send("PACLEN 10");
    send("conv");
    // 23 characters at 10 a packet: 10, 10 and a last piece of 3.
    send("0123456789abcdefghijXYZ");
    EXPECT_EQ(tnc_->packets(), (std::vector<std::string>{"0123456789", "abcdefghij", "XYZ"}));
}

TEST_F(SimTncTest, HearsItsOwnPacketsBackThroughTheFirstDigipeaterOnlyWhenAsked) {
    init("RELAY,WIDE");
    send("first");
    // Well past the 1.5 seconds after which a repeat would be heard.
    clock_.advance(5);
    EXPECT_EQ(ch_->take(4096), "");  // no echo of its own by default

    tnc_->set_echo_own(true);
    send("second");
    auto when = ch_->next_event_time();
    ASSERT_TRUE(when);
    EXPECT_NEAR(*when - clock_.monotonic(), 1.5, 1e-9);
    clock_.advance_to(*when);
    // The star marks RELAY, the first station of the path, as the one that repeated the packet.
    EXPECT_EQ(ch_->take(4096), "N0CALL>KOVA,RELAY*,WIDE:second\r");
    clock_.advance(60);
    EXPECT_EQ(ch_->take(4096), "");  // once

    // No digipeater in the path: nobody repeats it.
    ch_->write("\x03", false);
    // Setting a destination without "via" drops the old path.
    send("UN KOVA");
    send("K");
    // Takes the prompts away, so that the last check sees only what the packet caused.
    read();
    send("third");
    clock_.advance(60);
    EXPECT_EQ(ch_->take(4096), "");
}

TEST_F(SimTncTest, TrafficIsHeardWhileMonitorIsOn) {
    // Traffic times count from 0. The new TNC is in command mode with MONITOR on, so packets are
    // heard without init, and "MON OFF" below is taken as a command.
    make({false, 1.5, 0.01, FileTraffic::from_text("1 A1AAA>BEACON:one\n3 B2BBB>BEACON:two\n", 0)});
    EXPECT_DOUBLE_EQ(*ch_->next_event_time(), 1.0);
    clock_.advance_to(1.0);
    EXPECT_EQ(ch_->take(4096), "A1AAA>BEACON:one\r\n");
    send("MON OFF");
    read();
    clock_.advance_to(3.0);
    EXPECT_EQ(ch_->take(4096), "");
}

// The program's way of reading the TNC: a line up to CR, or whatever came
// within the time-out; leading control characters dropped.
class ProgramSideTest : public SimTncTest {
protected:
    // Returns the text up to the next CR and keeps the rest in buffer_ for the next call. A prompt
    // has no CR, so "cmd:" is returned only when the time-out expires. The clock moves only when
    // nothing is waiting.
    std::string read_line(double timeout = 1.0) {
        double start = clock_.monotonic();
        std::string line;
        for (;;) {
            // The tolerance matters: after the advance to start + timeout, rounding can leave the
            // difference just short of timeout. The clock would then not move any more and the
            // loop would never end.
            if (clock_.monotonic() - start >= timeout - 1e-9) {
                line = buffer_;
                buffer_.clear();
                break;
            }
            size_t cr = buffer_.find('\r');
            if (cr != std::string::npos) {
                line = buffer_.substr(0, cr);
                buffer_.erase(0, cr + 1);
                break;
            }
            if (ch_->waiting() > 0) {
                buffer_ += ch_->take(ch_->waiting());
                continue;
            }
            // As wait_event would: to the next output or the time-out.
            double until = start + timeout;
            if (auto t = ch_->next_event_time()) until = std::min(until, *t);
            clock_.advance_to(until);
        }
        while (!line.empty() && (unsigned char)line[0] < 32) line.erase(0, 1);
        return line;
    }
    // Discards the unread rest and what has arrived by now. Answers still on their way are not
    // caught, so callers advance the clock first.
    void flush() {
        buffer_.clear();
        ch_->take(ch_->waiting());
    }
    std::string buffer_;
};

TEST_F(ProgramSideTest, CommandModeExchangeSeesThePrompt) {
    init("RELAY");
    ch_->write("\x03", false);
    clock_.advance(0.24);
    std::string l = read_line();
    // The output after Ctrl-C starts with a CR, so the first line can be empty with the prompt
    // still behind it. An empty command asks for another prompt.
    if (l.empty()) {
        send("");
        clock_.advance(0.05);
        l = read_line();
    }
    // Only the end is compared, since two prompts without a CR between them come back as one line,
    // "cmd:cmd:".
    EXPECT_TRUE(l.size() >= 4 && l.substr(l.size() - 4) == "cmd:") << l;
    send("MYCALL N0CALL");
    EXPECT_EQ(read_line(), "cmd:");
    send("D");
    clock_.advance(0.05);
    EXPECT_EQ(read_line(), "cmd:");
    send("conv");
    send("!4530.00N/12230.00W>report");
    EXPECT_EQ(tnc_->packets().back(), "!4530.00N/12230.00W>report");
}

TEST_F(ProgramSideTest, ReadingBackThePathAfterVia) {
    init("RELAY,WIDE");
    ch_->write("\x03", false);
    send("");
    clock_.advance(0.1);
    flush();
    send("UN ");
    std::string l = read_line();
    std::string u = l;
    for (char& c : u) c = char(std::toupper((unsigned char)c));
    // The search starts at 8, behind "UNPROTO ". The upper-case copy only finds the place; the
    // path is cut from the answer itself, 4 characters on, past "VIA ".
    size_t via = u.find("VIA", 8);
    ASSERT_NE(via, std::string::npos) << l;
    EXPECT_EQ(l.substr(via + 4), "RELAY,WIDE");
    // A new path, read back the same way.
    send("UNPROTO KOVA VIA WIDE,WIDE");
    clock_.advance(0.1);
    // The last read stopped at the CR and left "cmd:" behind, which would otherwise stand in front
    // of the next answer.
    flush();
    send("UN ");
    l = read_line();
    EXPECT_EQ(l.substr(l.find("VIA") + 4), "WIDE,WIDE");
}

TEST_F(SimTncTest, BackspaceEditsTheLineBeingTyped) {
    send("Echo off");
    // The backspace removes the X before the L is typed, so N0CALX becomes N0CALL.
    send("MYCALL N0CALX\bL");
    EXPECT_EQ(tnc_->setting("MYCALL"), "N0CALL");
}

}  // namespace
}  // namespace kova::sim

namespace kova::sim {
namespace {

TEST_F(SimTncTest, BackspaceEchoFollowsBkondel) {
    // BKondel on: the deleted character is wiped with BS, blank, BS; off
    // (as talk mode sets it): the TNC echoes a "\" instead.
    struct Case {
        const char* setting;
        std::string echo;
    } cases[] = {{"BK on", "\b \b"}, {"BK off", "\\"}};
    for (auto& c : cases) {
        send(c.setting);
        read();
        // Sent without a line end, so the output is the echo alone and no answer is mixed in.
        ch_->write("ab\b", false);
        EXPECT_EQ(read(), "ab" + c.echo) << c.setting;
        // Ends the line still holding "a", so that the next setting starts on an empty one.
        send("");
        read();
    }
}

}  // namespace
}  // namespace kova::sim

namespace kova::sim {
namespace {

// The packet is answered only if its addressee, padded to nine characters, is the station given,
// compared without regard to case, and a number of acceptable length follows "{". The answer swaps
// the roles: N0CALL is padded to nine and the number comes back after "ack". A packet that starts
// with ":" gets an answer with that extra colon.
TEST(SimTncAcks, TheAnswerToEachPacket) {
    struct Case {
        const char* packet;
        const char* answer;  // "" for none
    } cases[] = {
        {"K1XYZ    :Hello{3", "K1XYZ>KOVA:N0CALL   :ack3"},
        {"k1xyz    :lower case call{4", "K1XYZ>KOVA:N0CALL   :ack4"},
        {"K1XYZ    :no number", ""},
        {"K1XYZ    :ack3", ""},                       // an ack is not answered
        {"K2ABC    :Hello{3", ""},                    // someone else's
        {":K1XYZ    :today's form{ab12", "K1XYZ>KOVA::N0CALL   :ackab12"},
        {":K1XYZ    :an id too long{abcdef", ""},
        {"z151200/4012.34N/10530.12W>Home", ""},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(SimTnc::ack_for(c.packet, "K1XYZ", "N0CALL"), c.answer) << c.packet;
}

TEST_F(SimTncTest, AStationAnswersAfterItsDelayLosingCopiesFirst) {
    init();
    // Answers come 5 seconds after a packet, and the first copy goes unanswered.
    tnc_->set_acks("k1xyz", 5, 1);
    send("K1XYZ    :Hello{3");
    EXPECT_EQ(read(10), "");  // the first copy was lost
    send("K1XYZ    :Hello{3");
    EXPECT_EQ(read(4.9), "");
    // 4.9 + 0.2 = 5.1 seconds since the second copy, just past the delay.
    EXPECT_EQ(read(0.2), "K1XYZ>KOVA:N0CALL   :ack3\r");
    // A negative delay turns the answers off.
    tnc_->set_acks("K1XYZ", -1);
    send("K1XYZ    :Again{4");
    EXPECT_EQ(read(10), "");
}

}  // namespace
}  // namespace kova::sim
