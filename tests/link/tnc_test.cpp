#include <gtest/gtest.h>

#include "support/table_rows.h"
#include "base/numbers.h"
#include "link/link_platform.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "ui/link_keys.h"
#include "stations/tables.h"

namespace kova {
namespace {

using test::LinkRig;

// A rig whose TNC is the simulated one that answers the command language.
struct TncRig : LinkRig {
    std::shared_ptr<sim::SimTnc> sim;
    TncRig() : LinkRig(nullptr) {
        sim = std::make_shared<sim::SimTnc>(plat.clk, sim::SimTnc::Config{});
        use_device(sim);
    }
};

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
    for (auto& c : cases) {
        std::string b = c.buffer;
        EXPECT_EQ(split_line(b), c.line) << c.buffer;
        EXPECT_EQ(b, c.rest) << c.buffer;
    }
}

TEST(LeadingControls, AreRemovedOneAtATimeButNothingElse) {
    EXPECT_EQ(without_leading_controls("\n\x01\x1f word\x01"), " word\x01");
    EXPECT_EQ(without_leading_controls("\n\r\t"), "");
    EXPECT_EQ(without_leading_controls("\xe9t\xe9"), "\xe9t\xe9");  // bytes above 127 sort above a blank
    EXPECT_EQ(without_leading_controls(""), "");
}

struct ReadLineCase {
    const char* name;
    std::vector<std::pair<double, std::string>> arrivals;  // (seconds from now, bytes)
    std::string line;
    bool ended;
    double took_at_least, took_at_most;
    std::string left;
};

class ReadLine : public ::testing::TestWithParam<ReadLineCase> {};

TEST_P(ReadLine, AssemblesTheLineWithinItsTimeOut) {
    const auto& c = GetParam();
    LinkRig rig;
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
    rig.plat.clk.advance(0.6);
    double start = rig.plat.clk.monotonic();
    read_line(rig.app);
    EXPECT_LT(rig.plat.clk.monotonic() - start, 1.01);
}

TEST(ReadLineBuffered, UsesTheBufferBeforeTheChannel) {
    LinkRig rig;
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
    EXPECT_EQ(rig.sent(), kVhfSequence);
    // 0.05 s after each of the 17 commands and after "conv".
    EXPECT_NEAR(rig.plat.clk.monotonic() - start, 18 * 0.05, 0.02);
    EXPECT_FALSE(rig.sim->command_mode());
    EXPECT_EQ(rig.sim->unproto(), "KOVA VIA RELAY,WIDE");
    EXPECT_EQ(rig.sim->setting("MYALIAS"), "RELAY");
    EXPECT_EQ(rig.sim->setting("ECHO"), "OFF");
    EXPECT_EQ(rig.plat.row(1).substr(59), std::string(21, ' '));
}

TEST(InitializeTnc, AddsTheHfCommandsBeforeTheAlias) {
    TncRig rig;
    rig.app.settings.hf = true;
    initialize_tnc(rig.app);
    auto sent = rig.sent();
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
        EXPECT_EQ(columns(rig.app.tables.posits.record(0), 45, 15), ".... area KOVA ") << claim;
    }
    TncRig rig;
    put_record(rig.app.tables.posits, 0, 45, "WIDTH");
    initialize_tnc(rig.app);
    EXPECT_EQ(columns(rig.app.tables.posits.record(0), 45, 5), "WIDTH");
}

// ------------------------------------------------------------ command-mode exchange

TEST(CommandModeExchange, SetsTheCallDisconnectsSendsThePendingCommandAndReturns) {
    TncRig rig;
    initialize_tnc(rig.app);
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
    EXPECT_LT(d, bt);
    EXPECT_EQ(rig.app.link.pending_command, "");
    EXPECT_EQ(rig.sim->setting("BTEXT"), "KOVA beacon text");
    EXPECT_EQ(rig.sim->setting("MYCALL"), "N0CALL");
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
    for (auto& c : cases) EXPECT_EQ(path_from_unproto_answer(c.answer), c.path) << c.answer;
}

TEST(ChangePath, ReadsTheTncsPathBackAndShowsItOnThePanel) {
    TncRig rig;
    initialize_tnc(rig.app);
    rig.plat.type_line("WIDE,WIDE", 0.5);
    change_path(rig.app);
    EXPECT_EQ(rig.sim->unproto(), "KOVA VIA WIDE,WIDE");
    EXPECT_EQ(rig.app.settings.unproto_path, "WIDE,WIDE");
    EXPECT_FALSE(rig.sim->command_mode());
    EXPECT_NE(rig.plat.row(24).find("| WIDE,WIDE"), std::string::npos);
    EXPECT_TRUE(rig.sim->packets().empty());
}

TEST(ChangePath, TheCurrentPathComesFromTheTnc) {
    TncRig rig;
    initialize_tnc(rig.app);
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
    rig.app.settings.xmt = false;
    rig.plat.type_line("WIDE", 0.5);
    change_path(rig.app);
    EXPECT_TRUE(rig.sim->packets().empty());
    EXPECT_EQ(rig.sim->unproto(), "KOVA VIA WIDE");
    EXPECT_EQ(rig.app.settings.unproto_path, "WIDE");
}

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

// ------------------------------------------------------------ announce and GATE

TEST(AnnounceSend, ShowsTheBannerBeepsAndWarnsOfGateOnlyOnVhf) {
    struct Case {
        std::string path;
        double hf, beeps_off;
        bool warning;
        size_t tones;
    } cases[] = {
        {"RELAY", 0, 0, false, 1},
        {"RELAY,GATE", 0, 0, true, 1},
        {"relay,gate", 0, 0, true, 1},
        {"RELAY,GATE", -1, 0, false, 1},
        {"RELAY", 0, -1, false, 0},
    };
    for (auto& c : cases) {
        LinkRig rig;
        rig.app.settings.unproto_path = c.path;
        rig.app.settings.hf = c.hf;
        rig.app.settings.beeps_off = c.beeps_off;
        double start = rig.plat.clk.monotonic();
        announce_send(rig.app);
        EXPECT_NEAR(rig.plat.clk.monotonic() - start, 0.2, 0.01);
        EXPECT_EQ(rig.plat.row(1).substr(59, 21), std::string(kSendingBanner));
        EXPECT_EQ(rig.plat.tones.size(), c.tones) << c.path;
        if (c.tones) {
            EXPECT_EQ(rig.plat.tones[0].frequency, 3000);
        }
        EXPECT_EQ(rig.plat.row(10).substr(16, 49) == " You have GATE included in your VHF path!  Every ", c.warning)
            << c.path << " hf " << c.hf;
        EXPECT_EQ(rig.plat.beeps, c.warning ? 2 : 0);
    }
}

// ------------------------------------------------------------ talk mode

TEST(TalkToTnc, SendsKeysUnchangedAndEndsOnEscape) {
    TncRig rig;
    initialize_tnc(rig.app);
    rig.plat.press("M", 0.5);
    rig.plat.press("\b", 0.6);
    rig.plat.press("Y", 0.7);
    rig.plat.press("\r", 0.8);
    rig.plat.press("\x1b", 1.5);
    talk_to_tnc(rig.app, "");
    auto sent = rig.sent();
    auto echo = std::find(sent.begin(), sent.end(), "Echo ON");
    ASSERT_NE(echo, sent.end());
    EXPECT_NE(std::find(echo, sent.end(), "M\bY"), sent.end());  // each key as it was typed
    EXPECT_EQ(sent.back(), "CONV");
    EXPECT_NE(std::find(echo, sent.end(), "Echo OFF"), sent.end());
    EXPECT_FALSE(rig.sim->command_mode());
    EXPECT_EQ(rig.app.screen.mode, DisplayMode::Other);
    EXPECT_NE(rig.plat.row(1).find("KOVA HAS RESUMED PROCESSING"), std::string::npos);
}

TEST(TalkToTnc, ShowsTheTncsCharactersButNotItsBackspaceMark) {
    // The screen as it is when Escape is read, before the resume notice.
    struct Snapshot : test::LinkPlatform {
        std::string dump;
        std::string read_key() override {
            std::string k = LinkPlatform::read_key();
            if (k == "\x1b") dump = screen_.dump();
            return k;
        }
    };
    Snapshot plat;
    App app(plat);
    auto dev = std::make_shared<sim::AuxDevice>(plat.clk);
    app.settings.tnc_present = true;
    app.channels.tnc = plat.channel_to(dev);
    // The set-up reads the TNC's answer for a second first.
    plat.press("x", 3.5);
    plat.press("\b", 3.6);
    dev->emit("x", plat.clk.monotonic() + 3.55);
    dev->emit("\\", plat.clk.monotonic() + 3.65);  // the TNC's mark for a deleted character
    dev->emit("hello\r\nworld", plat.clk.monotonic() + 4.0);
    plat.press("\x1b", 5.0);
    talk_to_tnc(app, "*** CONNECTED to W1AW");
    EXPECT_EQ(plat.dump.substr(0, 21), "*** CONNECTED to W1AW");
    EXPECT_EQ(plat.dump.find('\\'), std::string::npos);
    std::vector<std::string> rows;
    for (size_t at = 0; at < plat.dump.size(); at += 81) rows.push_back(plat.dump.substr(at, 80));
    ASSERT_EQ(rows.size(), 25u);
    // "x", then the block mark over it with the cursor back on it, then the
    // TNC's text from there.
    EXPECT_EQ(rows[1].substr(0, 6), "hello ") << plat.dump;
    EXPECT_EQ(rows[2].substr(0, 6), "world ");
    EXPECT_EQ(rows[24].substr(0, 4), "****");
    auto sent = dev->transcript();
    EXPECT_NE(std::find(sent.begin(), sent.end(), "K"), sent.end()) << "a connect returns to converse with K";
}

TEST(TerminalPrint, MovesLikeATerminal) {
    LinkRig rig;
    Framebuffer& s = rig.plat.screen();
    s.locate(5, 1);
    terminal_print(rig.app, "abc\x1d\x1d" "X\r\nnext\rline\x07");
    EXPECT_EQ(rig.plat.row(5).substr(0, 3), "aXc");
    EXPECT_EQ(rig.plat.row(6).substr(0, 4), "next");
    EXPECT_EQ(rig.plat.row(7).substr(0, 4), "line");
    EXPECT_EQ(rig.plat.beeps, 1);
    s.locate(9, 1);
    terminal_print(rig.app, "ab\b");
    terminal_print(rig.app, "\x1d\x16\x1d");
    EXPECT_EQ((unsigned char)s.cell(9, 3), 22);  // the block mark over the last character
    EXPECT_EQ(s.cursor_col(), 3);
}

struct InactivityCase {
    double hf;
    int hour, minute;
    double limit;
};

class TalkInactivity : public ::testing::TestWithParam<InactivityCase> {};

TEST_P(TalkInactivity, EndsTalkModeByItself) {
    const auto& c = GetParam();
    TncRig rig;
    rig.app.settings.hf = c.hf;
    rig.plat.clk.set(1, 15, 2026, c.hour, c.minute, 0);
    initialize_tnc(rig.app);
    rig.plat.press("a", 100);  // a key restarts the limit
    double start = rig.plat.clk.monotonic();
    talk_to_tnc(rig.app, "");
    double took = rig.plat.clk.monotonic() - start;
    EXPECT_GT(took, 100 + c.limit);
    EXPECT_LT(took, 100 + c.limit + 2);
    EXPECT_EQ(rig.sent().back(), "CONV");
    EXPECT_LT(rig.plat.idle_waits, 10);
}

INSTANTIATE_TEST_SUITE_P(Limits, TalkInactivity,
                         ::testing::Values(InactivityCase{0, 12, 0, 240}, InactivityCase{-1, 12, 0, 480},
                                           InactivityCase{0, 23, 57, 240}));

TEST(TalkCommand, AnythingButGTalksToTheTnc) {
    TncRig rig;
    initialize_tnc(rig.app);
    size_t before = rig.sent().size();
    rig.plat.press("t", 0.1);
    rig.plat.press("\x1b", 1);
    talk_command(rig.app);
    auto sent = rig.sent();
    EXPECT_NE(std::find(sent.begin() + long(before), sent.end(), "Echo ON"), sent.end());
}

TEST(TalkCommand, GTalksToTheInstrumentPort) {
    TncRig rig;
    auto gps = std::make_shared<sim::AuxDevice>(rig.plat.clk);
    rig.app.channels.inst = rig.plat.channel_to(gps, 1024);
    rig.app.settings.gps_present = true;
    rig.plat.press("g", 0.1);
    rig.plat.press("A", 0.5);
    rig.plat.press("\r", 0.6);
    rig.plat.press("B", 0.7);
    gps->emit("$GPGGA", rig.plat.clk.monotonic() + 0.8);
    rig.plat.press("\x1b", 2);
    size_t before = rig.sent().size();
    talk_command(rig.app);
    EXPECT_EQ(gps->transcript(), (std::vector<std::string>{"A", "\nB"}));
    EXPECT_EQ(rig.sent().size(), before) << "nothing for the TNC";
    EXPECT_EQ(rig.plat.row(23).substr(0, 26), "Enter next KOVA command...");
}

TEST(TalkCommand, GWithoutAnInstrumentDoesNothing) {
    TncRig rig;
    rig.plat.press("G", 0.1);
    size_t before = rig.sent().size();
    talk_command(rig.app);
    EXPECT_EQ(rig.sent().size(), before);
}

// ------------------------------------------------------------ connect

TEST(ConnectedMode, ALineBeginningConnEntersTalkModeWithItsTones) {
    TncRig rig;
    initialize_tnc(rig.app);
    rig.plat.clk.advance(1);
    rig.app.channels.tnc->take(rig.app.channels.tnc->waiting());
    rig.says("*** CONNECTED to W1AW\r\n");
    rig.plat.clk.advance(0.01);
    rig.plat.press("\x1b", 3);
    receive_packet(rig.app);
    ASSERT_EQ(rig.plat.tones.size(), 9u);
    for (int i = 0; i < 9; i += 3) {
        EXPECT_EQ(rig.plat.tones[size_t(i)].frequency, 200);
        EXPECT_EQ(rig.plat.tones[size_t(i + 1)].frequency, 700);
        EXPECT_EQ(rig.plat.tones[size_t(i + 2)].frequency, 1500);
        EXPECT_EQ(rig.plat.tones[size_t(i)].ticks, 3);
    }
    auto sent = rig.sent();
    auto echo = std::find(sent.begin(), sent.end(), "Echo ON");
    ASSERT_NE(echo, sent.end());
    EXPECT_NE(std::find(echo, sent.end(), "K"), sent.end());
    EXPECT_EQ(sent.back(), "CONV");
    EXPECT_EQ(rig.app.link.status_text, "*** CONNECTED to W1AW");
}

}  // namespace
}  // namespace kova
