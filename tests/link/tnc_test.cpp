/*
 * Drives the TNC link code against a simulated platform and checks what goes out on the channel,
 * what ends up in the app state, what appears on the screen and how much simulated time passes.
 * LinkRig is a bare channel that delivers only the bytes a test schedules, while TncRig adds a
 * simulated TNC that answers and keeps its own settings. Input and keystrokes are scheduled before
 * the call under test, because that call itself moves the clock on while it waits. Tests of the
 * exchange and of the path initialize the simulated TNC first, so it starts in converse mode with
 * a known path.
 */
#include <gtest/gtest.h>

#include "support/table_rows.h"
#include "base/numbers.h"
#include "link/link_platform.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "ui/link_keys.h"
#include "stations/tables.h"
#include "ui/notices.h"

namespace kova {
namespace {

using test::LinkRig;
using test::TncRig;


// ------------------------------------------------------------ read line

TEST(SplitLine, TakesTheTextBeforeTheFirstCarriageReturn) {
    struct Case {
        std::string buffer;
        std::optional<std::string> line;
        std::string rest;
    } cases[] = {
        {"\nWORD\rREST", "\nWORD", "REST"},
        {"A\rB\rC", "A", "B\rC"},
        {"\r", "", ""},
        {"no end", std::nullopt, "no end"},
        {"", std::nullopt, ""},
    };
    // split_line cuts its argument in place, so each case works on a copy. For "A\rB\rC" it
    // returns "A" and leaves "B\rC": the return itself is consumed. Without a return the result is
    // empty and the buffer stays whole, ready for more bytes.
    for (auto& c : cases) {
        std::string b = c.buffer;
        EXPECT_EQ(split_line(b), c.line) << c.buffer;
        EXPECT_EQ(b, c.rest) << c.buffer;
    }
}

TEST(LeadingControls, AreRemovedOneAtATimeButNothingElse) {
    // Removal stops at the first character that is no control, here the blank, so the blank and
    // the trailing \x01 both survive.
    EXPECT_EQ(without_leading_controls("\n\x01\x1f word\x01"), " word\x01");
    EXPECT_EQ(without_leading_controls("\n\r\t"), "");
    EXPECT_EQ(without_leading_controls("\xe9t\xe9"), "\xe9t\xe9");  // bytes above 127 sort above a blank
    EXPECT_EQ(without_leading_controls(""), "");
}

struct ReadLineCase {
    const char* name;
    std::vector<std::pair<double, std::string>> arrivals;  // (seconds from now, bytes)
    std::string line;
    // True when a carriage return closed the line, false when the time ran out. An empty line can
    // therefore still be told from silence.
    bool ended;
    // Bounds in seconds on the simulated clock.
    double took_at_least, took_at_most;
    std::string left;
};

class ReadLine : public ::testing::TestWithParam<ReadLineCase> {};

TEST_P(ReadLine, AssemblesTheLineWithinItsTimeOut) {
    const auto& c = GetParam();
    LinkRig rig;
    // Scheduled ahead, so that bytes with a later time arrive while read_line is already waiting.
    for (auto& [t, bytes] : c.arrivals) rig.says(bytes, t);
    double start = rig.plat.clk.monotonic();
    bool ended = read_line(rig.app);
    double took = rig.plat.clk.monotonic() - start;
    EXPECT_EQ(rig.app.link.line, c.line);
    EXPECT_EQ(ended, c.ended);
    EXPECT_GE(took, c.took_at_least);
    EXPECT_LE(took, c.took_at_most);
    EXPECT_EQ(rig.app.link.buffer, c.left);
    EXPECT_EQ(rig.plat.idle_waits, 0) << "read line must wait, not spin";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReadLine,
    ::testing::Values(
        ReadLineCase{"LineFeedWordReturn", {{0, "\nWORD\rNEXT"}}, "WORD", true, 0, 0.01, "NEXT"},
        ReadLineCase{"InPieces", {{0.1, "W1AW>KO"}, {0.5, "VA:hi\r\n"}}, "W1AW>KOVA:hi", true, 0.5, 0.51, "\n"},
        ReadLineCase{"NeverEnds", {{0.2, "cmd:"}}, "cmd:", false, 1, 1.01, ""},
        ReadLineCase{"NothingAtAll", {}, "", false, 1, 1.01, ""},
        ReadLineCase{"TooLate", {{1.5, "late\r"}}, "", false, 1, 1.01, ""},
        ReadLineCase{"OnlyControls", {{0, "\n\n\r"}}, "", true, 0, 0.01, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ReadLineAtMidnight, EndsAtOnceInsteadOfWaitingADay) {
    LinkRig rig;
    rig.plat.clk.set(1, 15, 2026, 23, 59, 59);
    // The clock now stands at 23:59:59.6, so midnight falls 0.4 s into the one-second limit. A
    // deadline kept as a time of day would lie past the end of the day and not be reached.
    rig.plat.clk.advance(0.6);
    double start = rig.plat.clk.monotonic();
    read_line(rig.app);
    EXPECT_LT(rig.plat.clk.monotonic() - start, 1.01);
}

TEST(ReadLineBuffered, UsesTheBufferBeforeTheChannel) {
    LinkRig rig;
    // The first read must leave "SEC" behind, so that the second can join it to "OND\r" from the
    // channel.
    rig.app.link.buffer = "FIRST\rSEC";
    rig.says("OND\r");
    EXPECT_TRUE(read_line(rig.app));
    EXPECT_EQ(rig.app.link.line, "FIRST");
    EXPECT_TRUE(read_line(rig.app));
    EXPECT_EQ(rig.app.link.line, "SECOND");
}

TEST(Flush, DropsTheBufferAndWhatWaits) {
    LinkRig rig;
    rig.app.link.buffer = "old\rtext";
    rig.says("cmd:");
    rig.plat.clk.advance(0.01);
    flush(rig.app);
    EXPECT_EQ(rig.app.link.buffer, "");
    // Waiting bytes are not simply lost: the flush reads them into link.line, while the old buffer
    // text is gone.
    EXPECT_EQ(rig.app.link.line, "cmd:");
    EXPECT_EQ(rig.app.channels.tnc->waiting(), 0);
}

TEST(TncAbsent, NothingIsWrittenOrRead) {
    LinkRig rig;
    rig.app.settings.tnc_present = false;
    rig.says("waiting\r");
    initialize_tnc(rig.app);
    command_mode_exchange(rig.app);
    send_line(rig.app, "hello");
    flush(rig.app);
    EXPECT_TRUE(rig.sent().empty());
    rig.plat.clk.advance(0.01);
    // The 8 bytes of "waiting\r" are still in the channel, so none of the four calls read from it.
    EXPECT_EQ(rig.app.channels.tnc->waiting(), 8);
}

// ------------------------------------------------------------ initialization

const std::vector<std::string> kVhfSequence = {
    "\x03", "", "Echo off", "FLow off", "MCOM off", "PACLen 128", "MSTamp off", "SCR 0", "ACRD 0", "HEA off",
    "UN KOVA via RELAY,WIDE", "DIGi on", "LFadd off", "ALFP off", "AUTOLF off", "ALFD off", "B E 0", "MON ON",
    "MYA RELAY", "conv"};

TEST(InitializeTnc, SendsTheWholeVhfSequenceInOrder) {
    TncRig rig;
    rig.app.settings.unproto_path = "RELAY,WIDE";
    double start = rig.plat.clk.monotonic();
    initialize_tnc(rig.app);
    // Compares the whole transcript, so an added, missing or moved command fails. The leading
    // Ctrl-C and empty line have no part in the 0.9 s of pauses measured below.
    EXPECT_EQ(rig.sent(), kVhfSequence);
    // 0.05 s after each of the 17 commands and after "conv".
    EXPECT_NEAR(rig.plat.clk.monotonic() - start, 18 * 0.05, 0.02);
    EXPECT_FALSE(rig.sim->command_mode());
    EXPECT_EQ(rig.sim->unproto(), "KOVA VIA RELAY,WIDE");
    EXPECT_EQ(rig.sim->setting("MYALIAS"), "RELAY");
    EXPECT_EQ(rig.sim->setting("ECHO"), "OFF");
    // Columns 60-80 of row 1 hold the link banners; initialization must leave them blank.
    EXPECT_EQ(rig.plat.row(1).substr(59), std::string(21, ' '));
}

TEST(InitializeTnc, AddsTheHfCommandsBeforeTheAlias) {
    TncRig rig;
    rig.app.settings.hf = true;
    initialize_tnc(rig.app);
    auto sent = rig.sent();
    // The last five lines show that the HF commands come just ahead of the alias, which itself
    // changes from RELAY to echo.
    std::vector<std::string> tail(sent.end() - 5, sent.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"MAX 1", "AX25 off", "TXD 50", "MYA echo", "conv"}));
    EXPECT_EQ(rig.sim->setting("MAXFRAME"), "1");
    EXPECT_EQ(rig.sim->setting("TXDELAY"), "50");
}

TEST(InitializeTnc, DropsTheWideClaimOfTheOwnRowInAnyCase) {
    for (std::string claim : {"WIDE", "wide", "Wide"}) {
        TncRig rig;
        put_record(rig.app.tables.posits, 0, 45, claim + " area KOVA digi");
        initialize_tnc(rig.app);
        // Four dots replace the four letters, so the text behind them keeps its columns.
        EXPECT_EQ(columns(rig.app.tables.posits.record(0), 45, 15), ".... area KOVA ") << claim;
    }
    TncRig rig;
    // Shares only "WID" with the claim, so it must stay untouched.
    put_record(rig.app.tables.posits, 0, 45, "WIDTH");
    initialize_tnc(rig.app);
    EXPECT_EQ(columns(rig.app.tables.posits.record(0), 45, 5), "WIDTH");
}

// ------------------------------------------------------------ command-mode exchange

TEST(CommandModeExchange, SetsTheCallDisconnectsSendsThePendingCommandAndReturns) {
    TncRig rig;
    initialize_tnc(rig.app);
    // Marks where the initialization ends, so that only the lines of the exchange are examined.
    size_t before = rig.sent().size();
    rig.app.link.pending_command = "BT KOVA beacon text";
    command_mode_exchange(rig.app);
    auto sent = rig.sent();
    std::vector<std::string> exchange(sent.begin() + long(before), sent.end());
    // Ctrl-C without a CR runs into the next line of the transcript.
    ASSERT_GE(exchange.size(), 4u);
    EXPECT_EQ(exchange.back(), "conv");
    EXPECT_NE(std::find(exchange.begin(), exchange.end(), "MYCALL N0CALL"), exchange.end());
    auto d = std::find(exchange.begin(), exchange.end(), "D");
    auto bt = std::find(exchange.begin(), exchange.end(), "BT KOVA beacon text");
    ASSERT_NE(d, exchange.end());
    ASSERT_NE(bt, exchange.end());
    // The disconnect has to go out before the pending command.
    EXPECT_LT(d, bt);
    // Cleared once sent, or the next exchange would send it again.
    EXPECT_EQ(rig.app.link.pending_command, "");
    EXPECT_EQ(rig.sim->setting("BTEXT"), "KOVA beacon text");
    EXPECT_EQ(rig.sim->setting("MYCALL"), "N0CALL");
    // The closing "conv" must take effect, since text sent in command mode would be read as
    // commands.
    EXPECT_FALSE(rig.sim->command_mode());
    EXPECT_EQ(rig.plat.row(1).substr(59, 21), std::string(kSendingBanner));
    EXPECT_EQ(rig.plat.idle_waits, 0);
}

TEST(CommandModeExchange, ASilentTncIsReportedAndTheExchangeGoesOn) {
    LinkRig rig;  // a device that never answers
    command_mode_exchange(rig.app);
    EXPECT_EQ(rig.plat.row(1).substr(59, 20), std::string(kNotRespondingBanner));
    auto sent = rig.sent();
    ASSERT_FALSE(sent.empty());
    // Even without a prompt the exchange runs to its end, so a TNC that hears but does not answer
    // is still told to return to converse mode.
    EXPECT_EQ(sent.back(), "conv");
    EXPECT_EQ(rig.plat.idle_waits, 0);
}

// ------------------------------------------------------------ path

TEST(UnprotoAnswer, GivesThePathAfterVia) {
    struct Case {
        std::string answer;
        std::optional<std::string> path;
    } cases[] = {
        {"UNPROTO KOVA VIA RELAY", "RELAY"},
        {"UNPROTO KOVA VIA RELAY,WIDE", "RELAY,WIDE"},
        {"unproto kova via wide2-2  ", "wide2-2"},
        {"UNPROTO KOVA VIA RELAY\x0d", "RELAY"},
        {"UNPROTO CQ", std::nullopt},
        {"UNPROTO KOVA VIA ", std::nullopt},
        {"VIA RELAY", std::nullopt},  // "VIA" before position 9 is not looked at
        {"", std::nullopt},
    };
    // "VIA" is found in either case, but the path keeps the case of the answer. Trailing blanks
    // and a carriage return are cut, and a "VIA" with nothing behind it gives no path.
    for (auto& c : cases) EXPECT_EQ(path_from_unproto_answer(c.answer), c.path) << c.answer;
}

TEST(ChangePath, ReadsTheTncsPathBackAndShowsItOnThePanel) {
    TncRig rig;
    initialize_tnc(rig.app);
    // Typed at 0.5 s, when change_path is already waiting for the operator.
    rig.plat.type_line("WIDE,WIDE", 0.5);
    change_path(rig.app);
    EXPECT_EQ(rig.sim->unproto(), "KOVA VIA WIDE,WIDE");
    EXPECT_EQ(rig.app.settings.unproto_path, "WIDE,WIDE");
    EXPECT_FALSE(rig.sim->command_mode());
    EXPECT_NE(rig.plat.row(24).find("| WIDE,WIDE"), std::string::npos);
    // In converse mode a line goes out as a packet, so an empty list shows that the path command
    // was sent in command mode.
    EXPECT_TRUE(rig.sim->packets().empty());
}

TEST(ChangePath, TheCurrentPathComesFromTheTnc) {
    TncRig rig;
    initialize_tnc(rig.app);
    // Set after the initialization, so the TNC still holds RELAY. The empty answer changes
    // nothing, yet the setting must become RELAY, which can only come from the TNC's reply.
    rig.app.settings.unproto_path = "STALE";
    rig.plat.type_line("", 0.5);
    change_path(rig.app);
    EXPECT_EQ(rig.app.settings.unproto_path, "RELAY");
    EXPECT_NE(rig.plat.row(21).find("Your current path is via RELAY"), std::string::npos);
    EXPECT_FALSE(rig.sim->command_mode()) << "left in command mode after an unchanged path";
}

TEST(ChangePath, WithXmtOffTheCommandDoesNotGoOnTheAir) {
    TncRig rig;
    initialize_tnc(rig.app);
    // Switched off only after the initialization. The command must still reach the TNC, as the new
    // path below shows, without becoming a packet.
    rig.app.settings.xmt = false;
    rig.plat.type_line("WIDE", 0.5);
    change_path(rig.app);
    EXPECT_TRUE(rig.sim->packets().empty());
    EXPECT_EQ(rig.sim->unproto(), "KOVA VIA WIDE");
    EXPECT_EQ(rig.app.settings.unproto_path, "WIDE");
}

// With no reply to read back, an empty answer keeps RELAY, and a typed path is stored as the
// operator gave it.
TEST(ChangePath, ASilentTncKeepsThePathUntilTheOperatorGivesOne) {
    LinkRig rig;
    rig.app.settings.unproto_path = "RELAY";
    rig.plat.type_line("", 0.5);
    change_path(rig.app);
    EXPECT_EQ(rig.app.settings.unproto_path, "RELAY");
    rig.plat.type_line("WIDE", 0.5);
    change_path(rig.app);
    EXPECT_EQ(rig.app.settings.unproto_path, "WIDE");
}

}  // namespace
}  // namespace kova
