// A port mapped to a TCP stream (a serial-to-network server), against a
// listening socket on loopback.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <thread>

#include "platform/channels.h"
#include "platform/serial_posix.h"
#include "platform/wall_clock.h"
#include "serial_test_util.h"

namespace kova {
namespace {

using test::Listener;
using test::Notices;
using test::read_fd;
using test::write_fd;

// Runs a port mapped to a TCP stream against a real loopback listener. The test plays the server
// through the descriptor that accept_one returns and the program through the channel; notices tell
// it when the channel's reader has changed something. The fixture's parameter is the device text
// up to the port number, so its tests run once for each way of writing the address. The later
// suites open their channels without the fixture, to cover a refused connection, a server that
// comes late and the greeting.
class SerialTcp : public ::testing::TestWithParam<std::string> {
protected:
    std::unique_ptr<SerialChannel> open() {
        options.ports["COM1:"] = GetParam() + std::to_string(server.port);
        return open_channel(options, "COM1:9600,N,8,1,CS0,DS0,CD0", 64, clock, notices.hook());
    }
    Listener server;
    Options options;
    WallClock clock;
    // The hook holds this object's address, so it must outlive the channel. Each test keeps its
    // channel in a local, which is destroyed before the fixture's members.
    Notices notices;
};

TEST_P(SerialTcp, BytesTravelBothWays) {
    auto ch = open();
    int peer = server.accept_one();
    ASSERT_GE(peer, 0);
    // With true the channel ends the text with a carriage return: 13 characters go in and the peer
    // reads 14.
    ch->write("MYCALL N0CALL", true);
    EXPECT_EQ(read_fd(peer, 14), "MYCALL N0CALL\r");
    write_fd(peer, "cmd:\r\n");
    ASSERT_TRUE(notices.wait_until([&] { return ch->waiting() >= 6; }));
    EXPECT_EQ(ch->take(6), "cmd:\r\n");
    close(peer);
}

TEST_P(SerialTcp, PeerClosingIsNoticedAndReconnectedByTheReader) {
    auto ch = open();
    int first = server.accept_one();
    ASSERT_GE(first, 0);
    write_fd(first, "bye");
    close(first);
    // The reader drains what came before the end, then reports the end.
    ASSERT_TRUE(notices.wait_until([&] { return !ch->status().up; }));
    EXPECT_EQ(ch->take(10), "bye");
    // Nothing writes; the reader connects again by itself.
    int second = server.accept_one();
    ASSERT_GE(second, 0);
    // accept_one can return before the reader has marked the channel up, so the counters are read
    // only after this wait.
    ASSERT_TRUE(notices.wait_until([&] { return ch->status().up; }));
    EXPECT_EQ(ch->status().losses, 1u);
    EXPECT_EQ(ch->status().returns, 1u);
    ch->write("again", false);
    EXPECT_EQ(read_fd(second, 5), "again");
    write_fd(second, "hi");
    ASSERT_TRUE(notices.wait_until([&] { return ch->waiting() == 2; }));
    EXPECT_EQ(ch->take(10), "hi");
    close(second);
}

TEST_P(SerialTcp, FloodWaitsInTcpFlowControlAndArrivesWhole) {
    auto ch = open();  // 64 bytes of buffer
    int peer = server.accept_one();
    ASSERT_GE(peer, 0);
    std::string flood;
    // Numbered lines make a lost, doubled or swapped piece show up as a difference in the text.
    for (int i = 0; flood.size() < 300000; ++i) flood += "line " + std::to_string(i) + "\r\n";
    // The write blocks once the socket buffers are full, and only the take calls below make room,
    // so it needs a thread of its own.
    std::thread writer([&] { write_fd(peer, flood); });
    std::string got;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got.size() < flood.size() && std::chrono::steady_clock::now() < until) {
        if (int n = ch->waiting(); n > 0) {
            got += ch->take(n);
            continue;
        }
        notices.wait_until([&] { return ch->waiting() > 0; }, 1000);
    }
    writer.join();
    EXPECT_TRUE(got == flood) << got.size() << " of " << flood.size();
    close(peer);
}

TEST_P(SerialTcp, ServerGoneForGoodIsDeviceError) {
    auto ch = open();
    int first = server.accept_one();
    ASSERT_GE(first, 0);
    // The listener stops before the peer closes; the other way round, the reader could connect
    // again and the write below would succeed.
    server.stop();
    // Counted before the close, so that a notice arriving straight after it is not missed.
    int seen = notices.seen();
    close(first);
    ASSERT_TRUE(notices.wait_until([&] { return notices.seen() > seen; }));
    try {
        ch->write("x", true);
        FAIL() << "write without a peer succeeded";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrDeviceIO);
    }
}

INSTANTIATE_TEST_SUITE_P(Forms, SerialTcp, ::testing::Values("tcp:127.0.0.1:", "127.0.0.1:", "localhost:"));

TEST(SerialTcpRefused, NoServerIsBadFileNumber) {
    Listener l;
    int port = l.port;
    l.stop();  // a port that was just free: nobody listens there
    WallClock clock;
    try {
        // Opened directly, a refused connection throws at once; through open_channel, as in the
        // next test, it gives a channel that starts lost.
        open_tcp_channel("127.0.0.1", std::to_string(port), StreamOptions{});
        FAIL() << "connected to nobody";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrBadFileNumber);
    }
}

// The program's ports wait for a server that is not listening yet: the
// channel starts lost and connects when the server comes.
TEST(SerialTcpRefused, ServerNotYetListeningIsWaitedFor) {
    Listener first;
    int port = first.port;
    first.stop();
    Options options;
    options.ports["COM1:"] = "tcp:127.0.0.1:" + std::to_string(port);
    WallClock clock;
    Notices notices;
    auto ch = open_channel(options, "COM1:9600,N,8,1,CS0,DS0,CD0", 64, clock, notices.hook());
    EXPECT_FALSE(ch->status().up);
    EXPECT_EQ(ch->status().open_failure, "127.0.0.1:" + std::to_string(port) + ": Connection refused");
    try {
        ch->write("x", true);
        FAIL() << "write without a server succeeded";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrDeviceIO);
    }
    // Takes the same port number again, since the channel keeps trying the address it was opened
    // with.
    Listener server(port);
    int conn = -1;
    for (int i = 0; i < 6 && conn < 0; ++i) conn = server.accept_one();  // the reader tries every 3 s
    ASSERT_GE(conn, 0);
    ASSERT_TRUE(notices.wait_until([&] { return ch->status().up; }, 20000));
    // A channel that started lost counts its first connection as a return with no loss before it,
    // unlike the reconnect test, where both counts are 1.
    EXPECT_EQ(ch->status().returns, 1u);
    EXPECT_EQ(ch->status().losses, 0u);
    ch->write("MON ON", true);
    EXPECT_EQ(read_fd(conn, 7), "MON ON\r");
    write_fd(conn, "cmd:");
    ASSERT_TRUE(notices.wait_until([&] { return ch->waiting() == 4; }));
    EXPECT_EQ(ch->take(4), "cmd:");
    close(conn);
}

// A greeting (such as gpsd's WATCH) goes out at every connection, the
// first and each one after the peer went away; the retry period is the
// caller's.
TEST(SerialTcpGreeting, WrittenAtEveryConnection) {
    Listener server;
    Notices notices;
    StreamOptions o;
    o.buffer_size = 256;
    o.notify = notices.hook();
    o.retry_seconds = 0.2;
    o.greeting = "?WATCH={\"enable\":true,\"nmea\":true}\n";
    auto ch = open_tcp_channel("127.0.0.1", std::to_string(server.port), o);
    int first = server.accept_one();
    ASSERT_GE(first, 0);
    EXPECT_EQ(read_fd(first, o.greeting.size()), o.greeting);
    close(first);
    int second = server.accept_one();
    ASSERT_GE(second, 0);
    EXPECT_EQ(read_fd(second, o.greeting.size()), o.greeting);
    // The peer can read the greeting before the reader has counted the return, hence the wait.
    ASSERT_TRUE(notices.wait_until([&] { return ch->status().returns == 1; }));
    EXPECT_TRUE(ch->status().up);
    close(second);
}

}  // namespace
}  // namespace kova
