/*
 * Exercises talk mode, in which keys go straight to a device and its characters go to the screen,
 * against simulated devices and a fake clock. Keys and device output are queued with times first;
 * the call under test then runs until Escape, the inactivity limit or an early return. Results are
 * read from the device transcript, the screen, the tones and the link status. The tests also cover
 * the terminal printing, the choice between TNC and instrument port, and entry through a received
 * connect line.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "link/link_platform.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "ui/link_keys.h"
#include "ui/talk.h"

namespace kova {
namespace {

using test::LinkRig;
using test::TncRig;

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
    // Later searches start from this entry, so that commands sent by initialize_tnc cannot satisfy
    // them.
    auto echo = std::find(sent.begin(), sent.end(), "Echo ON");
    ASSERT_NE(echo, sent.end());
    EXPECT_NE(std::find(echo, sent.end(), "M\bY"), sent.end());  // each key as it was typed
    // Leaving talk mode must put the TNC back in converse mode, which the simulator's own state
    // confirms below.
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
            // The copy is taken before talk_to_tnc receives the Escape, so nothing it draws on the
            // way out can be in it.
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
    // This follows the typed backspace by 0.05 s. The screen has already marked the deletion
    // itself, so the backslash must be dropped.
    dev->emit("\\", plat.clk.monotonic() + 3.65);  // the TNC's mark for a deleted character
    dev->emit("hello\r\nworld", plat.clk.monotonic() + 4.0);
    plat.press("\x1b", 5.0);
    talk_to_tnc(app, "*** CONNECTED to W1AW");
    EXPECT_EQ(plat.dump.substr(0, 21), "*** CONNECTED to W1AW");
    EXPECT_EQ(plat.dump.find('\\'), std::string::npos);
    std::vector<std::string> rows;
    // Each dumped row is 80 characters and one separator, so row n of the vector starts at n * 81;
    // the last, row 24, starts at 1944.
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
    Terminal term;
    // After "abc" the cursor is in column 4; two moves left bring it to column 2, where X replaces
    // b. CR LF moves down one row only, and a lone CR also starts a new row, which puts "line" on
    // row 7.
    term.print(rig.app, "abc\x1d\x1d" "X\r\nnext\rline\x07");
    EXPECT_EQ(rig.plat.row(5).substr(0, 3), "aXc");
    EXPECT_EQ(rig.plat.row(6).substr(0, 4), "next");
    EXPECT_EQ(rig.plat.row(7).substr(0, 4), "line");
    EXPECT_EQ(rig.plat.beeps, 1);
    s.locate(9, 1);
    term.print(rig.app, "ab\b");
    // The backspace printed before takes a cell itself, column 3, leaving the cursor in 4. This
    // string steps left to 3, writes the mark there, and steps left again from 4 to 3.
    term.print(rig.app, "\x1d\x16\x1d");
    EXPECT_EQ((unsigned char)s.cell(9, 3), 22);  // the block mark over the last character
    EXPECT_EQ(s.cursor_col(), 3);
}

// The limit is in seconds and doubles from 240 to 480 when hf is -1. The 23:57 case crosses
// midnight: the key at 100 s falls at 23:58:40 and the limit ends at 00:02:40, so a time of day
// that returns to zero must not upset the count.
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
    // The limit counts from the last key, not from entry: with 240 s, talk mode must end between
    // 340 and 342 s.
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
    // Set-up has already written to the TNC, so the search below skips that many transcript
    // entries.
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
    // Enter goes to the instrument as CR LF. The transcript splits at the CR, which leaves the LF
    // at the head of the next entry, and B is listed though no return follows it.
    EXPECT_EQ(gps->transcript(), (std::vector<std::string>{"A", "\nB"}));
    EXPECT_EQ(rig.sent().size(), before) << "nothing for the TNC";
    EXPECT_EQ(rig.plat.row(23).substr(0, 26), "Enter next KOVA command...");
}

// No Escape is queued here, so talk_command has to return by itself once G finds no instrument.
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
    // Gives the answers to the set-up commands time to arrive; they are then taken off the channel
    // so that receive_packet meets the connect line first.
    rig.plat.clk.advance(1);
    rig.app.channels.tnc->take(rig.app.channels.tnc->waiting());
    rig.says("*** CONNECTED to W1AW\r\n");
    rig.plat.clk.advance(0.01);
    rig.plat.press("\x1b", 3);
    // receive_packet stores the line in link.status_text, and connected_mode is called only after
    // that, with no text passed to it.
    ASSERT_TRUE(receive_packet(rig.app).connected);
    EXPECT_EQ(rig.app.link.status_text, "*** CONNECTED to W1AW");
    connected_mode(rig.app);
    // Three rounds of 200, 700 and 1500. The count is asserted because the loop indexes up to
    // element 8.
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
