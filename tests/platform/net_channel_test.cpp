// The internet-server source against a small server of the test's own on
// loopback: the login, the filter that follows the station, keepalives,
// reconnection after a close and after silence with a growing delay, bad
// lines dropped and counted, a flood arriving whole and once, nothing sent
// without a passcode, and a feed merged between a TNC's lines.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <deque>
#include <thread>

#include "platform/channels.h"
#include "platform/net_channel.h"
#include "platform/wall_clock.h"
#include "serial_test_util.h"

namespace kova {
namespace {

using test::Listener;
using test::Notices;
using test::read_fd;
using test::write_fd;
using Clock = std::chrono::steady_clock;

constexpr int kLong = 30000;  // generous: nothing here waits this long when it works

// Reads one line (up to LF) from a connection; "" on time-out or close.
std::string read_line(int fd, int timeout_ms = kLong) {
    std::string out;
    auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out.empty() || out.back() != '\n') {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) return {};
        char c;
        if (read(fd, &c, 1) != 1) return {};
        out += c;
    }
    return out;
}

// True when the peer closed the connection within the time.
bool closed_by_peer(int fd, int timeout_ms = kLong) {
    auto until = Clock::now() + std::chrono::milliseconds(timeout_ms);
    for (;;) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) return false;
        char b[256];
        if (read(fd, b, sizeof b) <= 0) return true;
    }
}

NetConfig config(const Listener& server, Notices& notices) {
    NetConfig c;
    c.host = "127.0.0.1";
    c.port = std::to_string(server.port);
    c.version = "3.08";
    c.notify = notices.hook();
    return c;
}

const StationPlace kHere{"N0CALL", 38.9, -77.0};

struct NetChannelTest : ::testing::Test {
    Listener server;
    Notices notices;
    std::vector<int> conns;
    ~NetChannelTest() override {
        for (int fd : conns) close(fd);
    }
    int accept_one(int timeout_ms = kLong) {
        int fd = server.accept_one(timeout_ms);
        if (fd >= 0) conns.push_back(fd);
        return fd;
    }
    // COM1 on the test's server as the program opens it, and the server's
    // side of the connection.
    std::unique_ptr<SerialChannel> open_com1(int& fd, double range_km = 100, const std::string& passcode = "-1") {
        Options o;
        o.ports["COM1:"] = "net:127.0.0.1:" + std::to_string(server.port);
        o.program_version = "3.08";
        o.filter_range_km = range_km;
        o.passcode = passcode;
        auto ch = open_channel(o, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, clock, notices.hook());
        fd = accept_one();
        return ch;
    }
    WallClock clock;
    // Takes the channel's text until it holds want (or the time is up).
    std::string take_until(SerialChannel& ch, const std::string& want, std::string got = {}) {
        notices.wait_until([&] {
            for (int n; (n = ch.waiting()) > 0;) got += ch.take(n);
            return got.find(want) != std::string::npos;
        }, kLong);
        return got;
    }
};

TEST_F(NetChannelTest, LogsInAndHandsOnThePacketsOnly) {
    int fd = -1;
    auto ch = open_com1(fd, 150);
    ASSERT_GE(fd, 0);
    // No login before the program has said who and where it is.
    EXPECT_EQ(read_line(fd, 300), "");
    ch->set_station(kHere);
    EXPECT_EQ(read_line(fd), "user N0CALL pass -1 vers KOVA 3.08 filter r/38.9/-77/150\r\n");
    // Monitor lines come in converse mode (in command mode they wait).
    ch->write("K", true);
    ch->take(ch->waiting());  // its echo
    write_fd(fd,
             "# aprsc 2.1.10\r\n"
             "# logresp N0CALL unverified, server T2TEST\r\n"
             "K1ABC>BEACON,WIDE1-1,qAR,K1GATE:first\r\n"
             "# 31 Dec 2026 12:00:00 GMT T2TEST keepalive\r\n" +
                 std::string("K1LONG>BEACON:") + std::string(600, 'x') + "\r\n" +
                 std::string("K1NUL>BEACON:a\0b\r\n", 18) +
                 "K1BIN>BEACON:\x01\x02\r\n"
                 "K1DEF>KOVA,qAC,T2TEST:!3854.00N/07700.00W-last\n");
    std::string got = take_until(*ch, "last\r\n");
    EXPECT_EQ(got, "K1ABC>BEACON,WIDE1-1:first\r\nK1DEF>KOVA:!3854.00N/07700.00W-last\r\n");
    auto& net = static_cast<NetChannel&>(*ch);
    ServerLink::Counts c = net.link().counts();
    EXPECT_EQ(c.lines, 2u);
    EXPECT_EQ(c.comments, 3u);
    EXPECT_EQ(c.too_long, 1u);
    EXPECT_EQ(c.binary, 2u);
    EXPECT_EQ(c.logins, 1u);
    // The command language is played as by a TNC.
    ch->write("\x03", false);
    ch->write("MYCALL N0CALL", true);
    EXPECT_NE(take_until(*ch, "cmd:").find("cmd:"), std::string::npos);
}

TEST_F(NetChannelTest, TheFilterFollowsTheStation) {
    ServerLink link(config(server, notices));
    int first = accept_one();
    ASSERT_GE(first, 0);
    link.set_station(kHere);
    EXPECT_EQ(read_line(first), "user N0CALL pass -1 vers KOVA 3.08 filter r/38.9/-77/100\r\n");
    // 5 km is less than a tenth of the range: the same login stands.
    link.set_station({"N0CALL", 38.945, -77.0});
    EXPECT_LT(server.accept_one(500), 0);
    // 50 km is more: the old connection goes, a new login has the new range.
    link.set_station({"N0CALL", 39.35, -77.0});
    EXPECT_TRUE(closed_by_peer(first));
    int second = accept_one();
    ASSERT_GE(second, 0);
    EXPECT_EQ(read_line(second), "user N0CALL pass -1 vers KOVA 3.08 filter r/39.35/-77/100\r\n");
    EXPECT_EQ(link.status().losses, 0u);  // asked for, not lost
    EXPECT_EQ(link.counts().logins, 2u);
}

TEST_F(NetChannelTest, ReconnectsAfterACloseWithAGrowingDelay) {
    NetConfig c = config(server, notices);
    c.retry_first_seconds = 0.2;
    c.retry_max_seconds = 0.8;
    ServerLink link(c);
    link.set_station(kHere);
    std::vector<Clock::time_point> at;
    for (int i = 0; i < 5; ++i) {
        int fd = accept_one();
        ASSERT_GE(fd, 0) << "connection " << i;
        at.push_back(Clock::now());
        EXPECT_EQ(read_line(fd).rfind("user N0CALL pass -1 ", 0), 0u);  // logged in again each time
        close(fd);
        conns.pop_back();
    }
    // Each wait at least as long as the policy says: 0.2 s doubling to 0.8 s.
    const double least[] = {0.2, 0.4, 0.8, 0.8};
    for (int i = 0; i < 4; ++i) {
        double gap = std::chrono::duration<double>(at[size_t(i) + 1] - at[size_t(i)]).count();
        EXPECT_GE(gap, least[i] * 0.95) << "wait " << i;
    }
    PortStatus st = link.status();
    EXPECT_GE(st.losses, 4u);
    EXPECT_EQ(st.retry_seconds, 0.2);
    EXPECT_EQ(st.retry_max_seconds, 0.8);
}

TEST_F(NetChannelTest, KeepalivesKeepItSilenceEndsIt) {
    NetConfig c = config(server, notices);
    c.silence_seconds = 5;
    c.retry_first_seconds = 0.1;
    ServerLink link(c);
    link.set_station(kHere);
    int fd = accept_one();
    ASSERT_GE(fd, 0);
    read_line(fd);
    // A keepalive every quarter second for six seconds: the connection stays.
    auto until = Clock::now() + std::chrono::seconds(6);
    while (Clock::now() < until) {
        write_fd(fd, "# keepalive\r\n");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    EXPECT_EQ(link.status().losses, 0u);
    // Then nothing: the client gives up on it and comes back.
    EXPECT_TRUE(closed_by_peer(fd));
    int again = accept_one();
    ASSERT_GE(again, 0);
    EXPECT_EQ(read_line(again).rfind("user N0CALL ", 0), 0u);
    PortStatus st = link.status();
    EXPECT_EQ(st.losses, 1u);
    EXPECT_EQ(st.why, "nothing heard for 5 s");
}

TEST_F(NetChannelTest, AFloodArrivesWholeAndOnce) {
    // Through the command language's buffer of a TNC port, so that the
    // flood waits in the connection while the program is slow.
    int fd = -1;
    auto ch = open_com1(fd);
    ASSERT_GE(fd, 0);
    ch->set_station(kHere);
    read_line(fd);
    ch->write("K", true);
    ch->take(ch->waiting());  // its echo
    constexpr int kLines = 100000;
    std::thread writer([fd] {
        std::string chunk;
        for (int i = 0; i < kLines; ++i) {
            chunk += "N" + std::to_string(i % 9000) + ">BEACON,WIDE2-1,qAR,GATE" + std::to_string(i % 7) +
                     ":line " + std::to_string(i) + "\r\n";
            if (i % 1000 == 999) {
                chunk += "# keepalive\r\n" + std::string(700, 'z') + "\r\nBAD>BEACON:\x1b[2J\r\n";
                write_fd(fd, chunk);
                chunk.clear();
            }
        }
        write_fd(fd, chunk + "END>BEACON:end\r\n");
    });
    std::string got, partial;
    int next = 0;
    bool in_order = true;
    bool ended = false;
    notices.wait_until([&] {
        for (int n; !ended && (n = ch->waiting()) > 0;) {
            for (char c : ch->take(n)) {
                if (c != '\n') {
                    partial += c;
                    continue;
                }
                if (partial == "END>BEACON:end\r") ended = true;
                else if (partial != "N" + std::to_string(next % 9000) + ">BEACON,WIDE2-1:line " + std::to_string(next) + "\r")
                    in_order = false;
                if (!ended) ++next;
                partial.clear();
            }
        }
        return ended;
    }, 120000);
    writer.join();
    EXPECT_TRUE(in_order);
    EXPECT_EQ(next, kLines);
    ServerLink::Counts c = static_cast<NetChannel&>(*ch).link().counts();
    EXPECT_EQ(c.too_long, uint64_t(kLines / 1000));
    EXPECT_EQ(c.binary, uint64_t(kLines / 1000));
}

TEST_F(NetChannelTest, WithoutAPasscodeNothingIsSentAndThatIsSaidOnce) {
    int fd = -1;
    auto ch = open_com1(fd);
    ASSERT_GE(fd, 0);
    ch->set_station(kHere);
    read_line(fd);
    EXPECT_EQ(ch->status().notices, 0u);
    ch->write("MYCALL N0CALL", true);
    ch->write("K", true);
    ch->take(ch->waiting());  // its echo
    ch->write("!3854.00N/07700.00W-hello", true);
    ch->write("again", true);
    PortStatus st = ch->status();
    EXPECT_EQ(st.notices, 1u);
    EXPECT_EQ(st.notice, kReceiveOnly);
    EXPECT_EQ(read_line(fd, 500), "");  // nothing reached the server
}

TEST_F(NetChannelTest, WithAPasscodeAConverseLineGoesToTheServer) {
    int fd = -1;
    auto ch = open_com1(fd, 100, "12345");
    ASSERT_GE(fd, 0);
    ch->set_station(kHere);
    EXPECT_EQ(read_line(fd), "user N0CALL pass 12345 vers KOVA 3.08 filter r/38.9/-77/100\r\n");
    ch->write("MYCALL N0CALL-9", true);
    ch->write("UNPROTO KOVA VIA RELAY,WIDE", true);
    ch->write("K", true);
    ch->take(ch->waiting());  // its echo
    write_fd(fd, "# logresp N0CALL-9 verified, server T2TEST\r\n");
    ch->write(">status", true);
    EXPECT_EQ(read_line(fd), "N0CALL-9>KOVA,TCPIP*:>status\r\n");
    EXPECT_EQ(ch->status().notices, 0u);
    // A login the server did not verify: nothing more goes, and that is said.
    int seen = notices.seen();
    write_fd(fd, "# logresp N0CALL-9 unverified, server T2TEST\r\n");
    notices.wait_until([&] { return notices.seen() > seen; });
    for (int i = 0; i < 3; ++i) ch->take(ch->waiting());  // the echoes, then the server's line is read
    ch->write(">again", true);
    ch->write(">and again", true);
    EXPECT_EQ(read_line(fd, 500), "");
    PortStatus st = ch->status();
    EXPECT_EQ(st.notices, 1u);
    EXPECT_EQ(st.notice, kUnverified);
    EXPECT_EQ(st.notice.find("12345"), std::string::npos);
}

// A TNC that says what the test gives it, a piece at a time.
class PieceTnc : public SerialChannel {
public:
    std::deque<std::string> pieces;
    int waiting() override { return pieces.empty() ? 0 : int(pieces.front().size()); }
    std::string take(int n) override {
        std::string p = pieces.front().substr(0, size_t(n));
        pieces.front().erase(0, size_t(n));
        if (pieces.front().empty()) pieces.pop_front();
        return p;
    }
    void write(std::string_view, bool) override {}
    void close() override {}
};

TEST_F(NetChannelTest, AFeedGoesBetweenTheTncsLinesNeverIntoThem) {
    auto tnc = std::make_unique<PieceTnc>();
    PieceTnc* t = tnc.get();
    auto feed = std::make_unique<ServerLink>(config(server, notices));
    MergedChannel merged(std::move(tnc), std::move(feed), "Feed 127.0.0.1");
    int fd = accept_one();
    ASSERT_GE(fd, 0);
    merged.set_station(kHere);
    EXPECT_EQ(read_line(fd).rfind("user N0CALL pass -1 ", 0), 0u);  // a feed never has a passcode
    int seen = notices.seen();
    write_fd(fd, "K1NET>BEACON,qAR,GATE:from the net\r\n");
    notices.wait_until([&] { return notices.seen() > seen; });
    // Until the link has put the TNC in converse mode, the feed waits.
    EXPECT_EQ(merged.waiting(), 0);
    merged.write("\x03", false);
    merged.write("MYCALL N0CALL", true);
    EXPECT_EQ(merged.waiting(), 0);
    merged.write("conv", true);
    t->pieces = {"N1TNC>BEACON:hal", "f a line"};
    std::string got;
    got += merged.take(merged.waiting());
    got += merged.take(merged.waiting());
    EXPECT_EQ(got, "N1TNC>BEACON:half a line");
    // The TNC is in the middle of its line: the feed waits.
    EXPECT_EQ(merged.waiting(), 0);
    t->pieces = {"\r\n"};
    got += merged.take(merged.waiting());
    got += merged.take(merged.waiting());
    EXPECT_EQ(got, "N1TNC>BEACON:half a line\r\nK1NET>BEACON:from the net\r\n");
    // Right after the TNC's prompt is a line's start too (a TNC's prompt in
    // converse mode: a command exchange the link did not start).
    t->pieces = {"cmd:"};
    seen = notices.seen();
    write_fd(fd, "K2NET>BEACON:two\r\n");
    notices.wait_until([&] { return notices.seen() > seen; });
    std::string more = merged.take(merged.waiting());
    more += merged.take(merged.waiting());
    EXPECT_EQ(more, "cmd:K2NET>BEACON:two\r\n");
    // The feed's going away is said, and the TNC's port stays as it was.
    close(fd);
    conns.clear();
    notices.wait_until([&] { return merged.status().notices == 1; });
    PortStatus st = merged.status();
    EXPECT_TRUE(st.up);
    EXPECT_EQ(st.notices, 1u);
    EXPECT_EQ(st.notice.rfind("Feed 127.0.0.1 lost (", 0), 0u) << st.notice;
}

}  // namespace
}  // namespace kova
