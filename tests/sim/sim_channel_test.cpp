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
    std::shared_ptr<AuxDevice> dev_ = std::make_shared<AuxDevice>(clock_);
};

using test::error_of;

TEST_F(SimChannelTest, OutputArrivesAtItsTime) {
    SimChannel ch(dev_, 64);
    dev_->emit("later", 5.0);
    dev_->emit("now");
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
    dev_->emit("xyz");
    EXPECT_EQ(ch.take(100), "34567");  // never across the gap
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
    dev_->emit("x", 1.0);
    EXPECT_FALSE(ch.next_event_time());
}

TEST(FileTraffic, PlaysTimedLinesInFileOrder) {
    // A line timed before the one above it is played right after it.
    auto t = FileTraffic::from_text("# heard\n\n2.5 A>B:first  \r\n 10 B>C:second\n4 C>D:third\n11 D>E:fourth", 100);
    EXPECT_DOUBLE_EQ(*t->next_time(), 102.5);
    EXPECT_EQ(t->take_line(), "A>B:first  ");
    EXPECT_DOUBLE_EQ(*t->next_time(), 110);
    EXPECT_EQ(t->take_line(), "B>C:second");
    EXPECT_DOUBLE_EQ(*t->next_time(), 110);
    EXPECT_EQ(t->take_line(), "C>D:third");
    EXPECT_EQ(t->take_line(), "D>E:fourth");
    EXPECT_FALSE(t->next_time());
    EXPECT_EQ(t->refused(), 0u);
}

TEST(FileTraffic, LineWithoutATimeIsRefusedAndNamedAndTheNextPlayed) {
    const struct {
        const char* text;
        const char* note;
    } cases[] = {
        {"1 ok\nN0CALL>X:no time\n2 next\n", "t.txt:2: no time in seconds at its start, line passed over: N0CALL>X:no time"},
        {"1x A>B:x\n2 next\n", "t.txt:1: no time in seconds at its start, line passed over: 1x A>B:x"},
        {"-1 A>B:x\n2 next\n", "t.txt:1: no time in seconds at its start, line passed over: -1 A>B:x"},
        {"nan A>B:x\n2 next\n", "t.txt:1: no time in seconds at its start, line passed over: nan A>B:x"},
        {"1e999 A\x1b[2J\n2 next\n", "t.txt:1: no time in seconds at its start, line passed over: 1e999 A?[2J"},
    };
    for (const auto& c : cases) {
        auto t = FileTraffic::from_text(c.text, 0, "t.txt");
        std::string last;
        while (t->next_time()) last = t->take_line();
        EXPECT_EQ(last, "next") << c.text;
        EXPECT_EQ(t->refused(), 1u) << c.text;
        EXPECT_EQ(t->refused_note(), c.note);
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
    EXPECT_EQ(error_of([&] { open_sim_channel("sim:tncx", 10, clock); }), kErrBadFileNumber);
    EXPECT_EQ(error_of([&] { open_sim_channel("sim:tnc:/no/such/file", 10, clock); }), kErrFileNotFound);
}

}  // namespace
}  // namespace kova::sim
