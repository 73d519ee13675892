#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>

#include "platform/receive_buffer.h"

namespace kova {
namespace {

TEST(ReceiveBuffer, KeepsWhatFitsAndStopsAtTheGap) {
    ReceiveBuffer b(8);
    EXPECT_EQ(b.push("ABC\r\nDEFGH"), 8u);  // "GH" lost
    EXPECT_EQ(b.readable(), 8u);
    EXPECT_EQ(b.take(3), "ABC");
    EXPECT_FALSE(b.pass_gap().at);         // not at the gap yet
    EXPECT_EQ(b.push("\r\nK1"), 3u);       // after the gap; "1" lost: a second gap
    EXPECT_EQ(b.take(100), "\r\nDEF");     // up to the gap, not across it
    EXPECT_EQ(b.take(100), "");
    auto g = b.pass_gap();
    EXPECT_TRUE(g.at);
    EXPECT_EQ(g.lost, 2u);
    EXPECT_FALSE(b.pass_gap().at);
    EXPECT_EQ(b.take(100), "\r\nK");
    EXPECT_EQ(b.pass_gap().lost, 1u);
    EXPECT_EQ(b.gaps_passed(), 2u);
    EXPECT_EQ(b.bytes_lost(), 3u);
}

TEST(ReceiveBuffer, GapsInARowAndBreaksWithoutLoss) {
    ReceiveBuffer b(4);
    b.push("ab");
    b.mark_gap(0);   // the device went away
    b.push("cd");
    b.mark_gap(5);   // and lost bytes right after it came back
    b.push("ef");    // no room: joins the gap before it
    EXPECT_EQ(b.take(10), "ab");
    EXPECT_FALSE(b.pass_gap().lost);
    EXPECT_EQ(b.take(10), "cd");
    EXPECT_EQ(b.pass_gap().lost, 7u);
    EXPECT_EQ(b.size(), 0u);
    // The ring wraps without losing order.
    for (int i = 0; i < 50; ++i) {
        std::string s = std::to_string(i % 10) + char('a' + i % 26);
        ASSERT_EQ(b.push(s), 2u);
        ASSERT_EQ(b.take(2), s);
    }
}

// Pushes and takes of any size against a plain string: the ring's wrap
// falls anywhere inside a push or a take.
TEST(ReceiveBuffer, WrapsInsidePushesAndTakesInOrder) {
    ReceiveBuffer b(7);
    std::mt19937 rng(5);
    std::string model;
    char next = 'a';
    for (int i = 0; i < 2000; ++i) {
        std::string in;
        for (int n = int(rng() % 6); n > 0; --n) in += next = next == 'z' ? 'a' : char(next + 1);
        size_t kept = b.push(in);
        ASSERT_EQ(kept, std::min(in.size(), 7 - model.size()));
        model += in.substr(0, kept);
        if (kept < in.size()) {  // the loss is a gap: take up to it and pass it
            ASSERT_EQ(b.take(100), model);
            model.clear();
            ASSERT_TRUE(b.pass_gap().at);
        }
        size_t n = rng() % 6;
        ASSERT_EQ(b.take(n), model.substr(0, n)) << "step " << i;
        model.erase(0, std::min(n, model.size()));
        ASSERT_EQ(b.size(), model.size());
    }
}

}  // namespace
}  // namespace kova
