/*
 * Drives a simulated device and its channel by hand: a test emits output on the device, moves a
 * virtual clock, and checks what the channel hands over and which error it raises. The device and
 * the channel share the clock, so nothing arrives until a test advances it. The later tests cover
 * parsing of timed traffic text and the factory that turns a "sim:" name into a channel.
 */
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/headless/virtual_clock.h"
#include "sim/sim_channel.h"
#include "support/errors.h"

namespace kova::sim {
namespace {

class SimChannelTest : public ::testing::Test {
protected:
    VirtualClock clock_;
    // Built from clock_, so it must stay declared after it. The tests keep their own share of the
    // device to emit on it while a channel reads.
    std::shared_ptr<AuxDevice> dev_ = std::make_shared<AuxDevice>(clock_);
};

using test::error_of;

TEST_F(SimChannelTest, OutputArrivesAtItsTime) {
    SimChannel ch(dev_, 64);
    dev_->emit("later", 5.0);
    dev_->emit("now");
    // Only "now" counts, although "later" was emitted first: order follows the due time, not the
    // order of the calls.
    EXPECT_EQ(ch.waiting(), 3);
    ASSERT_TRUE(ch.next_event_time());
    EXPECT_DOUBLE_EQ(*ch.next_event_time(), 5.0);
    clock_.advance_to(5.0);
    EXPECT_EQ(ch.take(100), "nowlater");
    EXPECT_FALSE(ch.next_event_time());
}

TEST_F(SimChannelTest, OverflowLeavesAGapReported69WhenTheReaderReachesIt) {
    SimChannel ch(dev_, 8);
    dev_->emit("0123456789AB");
    // What fitted comes first, untouched; the loss is reported where it happened.
    EXPECT_EQ(ch.waiting(), 8);
    EXPECT_EQ(ch.take(3), "012");
    // Five characters are left, so these three just fill the buffer to 8 again and nothing more is
    // lost.
    dev_->emit("xyz");
    EXPECT_EQ(ch.take(100), "34567");  // never across the gap
    // The throw itself passes the gap, so the same call succeeds three lines on. Lost are "89AB",
    // 12 - 8 = 4.
    EXPECT_EQ(error_of([&] { ch.waiting(); }), kErrCommBufferOverflow);
    EXPECT_EQ(ch.status().breaks, 1u);
    EXPECT_EQ(ch.status().lost, 4u);
    EXPECT_EQ(ch.waiting(), 3);
    EXPECT_EQ(ch.take(100), "xyz");
    // take never throws: it stops at the gap until waiting() passes it.
    dev_->emit("0123456789");
    EXPECT_EQ(ch.take(100), "01234567");
    EXPECT_EQ(ch.take(2), "");
    EXPECT_EQ(error_of([&] { ch.waiting(); }), kErrCommBufferOverflow);
    EXPECT_EQ(ch.waiting(), 0);
    EXPECT_EQ(ch.status().breaks, 2u);
}

TEST_F(SimChannelTest, BackgroundPumpFillsTheBufferBeforeTheProgramLooks) {
    SimChannel ch(dev_, 4);
    dev_->emit("abcdef");
    ch.line()->pump();  // as the platform does while the program waits
    EXPECT_EQ(ch.line()->buffer.size(), 4u);
    EXPECT_EQ(ch.take(10), "abcd");
    EXPECT_EQ(error_of([&] { ch.waiting(); }), kErrCommBufferOverflow);
}

TEST_F(SimChannelTest, WritesReachTheDeviceTranscript) {
    SimChannel ch(dev_, 16);
    // True ends the line, false leaves it open: "TW" and "O" become one entry, while Ctrl-C forms
    // an entry by itself.
    ch.write("ONE", true);
    ch.write("\x03", false);
    ch.write("TW", false);
    ch.write("O", true);
    ch.write("part", false);
    EXPECT_EQ(dev_->transcript(), (std::vector<std::string>{"ONE", "\x03", "TWO", "part"}));
}

TEST_F(SimChannelTest, ClosedChannelFailsWith52) {
    SimChannel ch(dev_, 16);
    ch.close();
    EXPECT_EQ(error_of([&] { ch.waiting(); }), kErrBadFileNumber);
    EXPECT_EQ(error_of([&] { ch.take(1); }), kErrBadFileNumber);
    EXPECT_EQ(error_of([&] { ch.write("x", true); }), kErrBadFileNumber);
    // The device still works after the close, but its output must no longer count as an event of
    // the channel.
    dev_->emit("x", 1.0);
    EXPECT_FALSE(ch.next_event_time());
}

TEST(FileTraffic, ParsesTimedLinesInTimeOrder) {
    // Times are offsets from the start given: 100 + 2.5 = 102.5. Equal times keep their order in
    // the text, and trailing blanks belong to the packet.
    auto t = FileTraffic::from_text("# heard\n\n 10 B>C:second\r\n2.5 A>B:first  \n10 C>D:third\n", 100);
    EXPECT_DOUBLE_EQ(*t->next_time(), 102.5);
    EXPECT_EQ(t->take_line(), "A>B:first  ");
    EXPECT_EQ(t->take_line(), "B>C:second");
    EXPECT_EQ(t->take_line(), "C>D:third");
    EXPECT_FALSE(t->next_time());
}

TEST(FileTraffic, LineWithoutATimeNamesItsLineNumber) {
    for (const char* bad : {"1 ok\nN0CALL>X:no time\n", "1x A>B:x\n", "-1 A>B:x\n"}) {
        try {
            FileTraffic::from_text(bad, 0, "t.txt");
            // Reached only when the bad text was accepted.
            ADD_FAILURE() << bad;
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.number, kErrSyntax);
            EXPECT_NE(std::string(e.what()).find("t.txt:"), std::string::npos);
        }
    }
    try {
        FileTraffic("/nonexistent/traffic.txt", 0);
        ADD_FAILURE();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrFileNotFound);
    }
}

TEST(OpenSimChannel, KnowsItsSpecs) {
    VirtualClock clock;
    EXPECT_NE(dynamic_cast<SimChannel*>(open_sim_channel("sim:tnc", 2048, clock).get()), nullptr);
    EXPECT_NE(dynamic_cast<SimChannel*>(open_sim_channel("SIM:TNC", 2048, clock).get()), nullptr);
    auto aux = open_sim_channel("sim:aux", 1024, clock);
    EXPECT_EQ(static_cast<SimChannel&>(*aux).device().kind(), "aux");
    EXPECT_EQ(error_of([&] { open_sim_channel("sim:toaster", 10, clock); }), kErrBadFileNumber);
    // A longer name must not match by its beginning.
    EXPECT_EQ(error_of([&] { open_sim_channel("sim:tncx", 10, clock); }), kErrBadFileNumber);
    EXPECT_EQ(error_of([&] { open_sim_channel("sim:tnc:/no/such/file", 10, clock); }), kErrFileNotFound);
}

}  // namespace
}  // namespace kova::sim
