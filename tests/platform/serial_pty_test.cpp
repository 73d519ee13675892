// Serial channels on a real line: a socat pseudo-terminal pair, opened
// through the channel factory as a port of the options.
#include <gtest/gtest.h>

#include <termios.h>

#include <memory>
#include <thread>

#include "platform/channels.h"
#include "platform/wall_clock.h"
#include "serial_test_util.h"

namespace kova {
namespace {

using test::Notices;
using test::read_fd;
using test::SocatPair;
using test::write_fd;

// Drives a serial channel over a pseudo-terminal pair: the channel opens one end by the path in
// the port options, while the test reads and writes the other end through a plain descriptor.
// Input arrives in the background, so tests wait on the notices hook that is handed to the channel
// at opening and then check what is waiting. The fixture keeps one pair alive for a whole test.
// The tests outside it own their pair, because they remove or create the device while the channel
// stays open.
class SerialPty : public ::testing::Test {
protected:
    void SetUp() override {
        options.ports = {{"COM1:", pty.a}, {"COM2:", "none"}};
        peer = pty.open_b();
    }
    void TearDown() override {
        if (peer >= 0) close(peer);
    }
    std::unique_ptr<SerialChannel> open(std::string_view dev = "COM1:9600,N,8,1,CS0,DS0,CD0", int size = 2048) {
        // Options are passed at this point, so a test that remaps a port must do it before calling
        // open().
        return open_channel(options, dev, size, clock, notices.hook());
    }
    // Waits until n characters wait in the channel.
    bool wait_for(SerialChannel& ch, int n) {
        // Bytes may come in several pieces, hence "at least n". An n above the channel's buffer
        // size would only time out, since the reader stops when the buffer is full.
        return notices.wait_until([&] { return ch.waiting() >= n; });
    }

    SocatPair pty;
    Options options;
    WallClock clock;
    Notices notices;
    int peer = -1;
};

TEST_F(SerialPty, BytesTravelBothWaysUnchanged) {
    auto ch = open();
    // The flag true appends a carriage return, so three characters become the four bytes read
    // below; with false the text goes out as it is.
    ch->write("ATZ", true);
    EXPECT_EQ(read_fd(peer, 4), "ATZ\r");
    // No line-end translation in either direction, and every byte value goes through.
    ch->write("a\nb\r\n", false);
    EXPECT_EQ(read_fd(peer, 5), "a\nb\r\n");

    std::string incoming = "N0CALL>APRS:!4903.50N/07201.75W-\r\n";
    // The explicit length is needed because the text starts with a NUL and would otherwise be
    // empty. 0x11 and 0x13 are XON and XOFF, which software flow control would swallow.
    incoming += std::string("\x00\x11\x13\xff", 4);
    write_fd(peer, incoming);
    ASSERT_TRUE(wait_for(*ch, int(incoming.size())));
    EXPECT_EQ(ch->waiting(), int(incoming.size()));
    EXPECT_EQ(ch->take(10), incoming.substr(0, 10));
    // Asking for more than is there returns the rest at once, and asking an empty channel returns
    // an empty string; neither waits or throws.
    EXPECT_EQ(ch->take(1000), incoming.substr(10));
    EXPECT_EQ(ch->waiting(), 0);
    EXPECT_EQ(ch->take(5), "");
}

TEST_F(SerialPty, LineIsRawAtTheSpeedWithoutHandshake) {
    auto ch = open("COM1:4800,N,8,1,CS0,DS0,CD0");
    // The settings belong to the device, so another descriptor sees them.
    int fd = ::open(pty.a.c_str(), O_RDWR | O_NOCTTY);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    close(fd);
    EXPECT_EQ(cfgetispeed(&t), speed_t(B4800));
    EXPECT_EQ(cfgetospeed(&t), speed_t(B4800));
    // CSIZE is a mask of several bits, so the character size has to be compared as a whole instead
    // of tested as a flag.
    EXPECT_EQ(t.c_cflag & CSIZE, tcflag_t(CS8));
    EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
    EXPECT_TRUE(t.c_cflag & CLOCAL);
    EXPECT_FALSE(t.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR));
    EXPECT_FALSE(t.c_oflag & OPOST);
    EXPECT_FALSE(t.c_lflag & (ECHO | ICANON | ISIG));
}

TEST_F(SerialPty, LowerCaseSatnavStringOpensTheSecondPort) {
    // Replaces the "none" from SetUp, so COM2: now leads to the same device as COM1:.
    options.ports["COM2:"] = pty.a;
    auto ch = open("COM2:600,n,8,1,cs0,ds0,cd0");
    ch->write("x", false);
    EXPECT_EQ(read_fd(peer, 1), "x");
}

TEST_F(SerialPty, FullBufferHoldsTheRestInTheKernelAndLosesNothing) {
    auto ch = open("COM1:9600,N,8,1,CS0,DS0,CD0", 16);
    std::string burst;
    // Forty letters, A to Z and then A to N: 16 fit in the buffer and 24 have to wait outside it.
    // The running pattern would show a lost or swapped byte.
    for (int i = 0; i < 40; ++i) burst.push_back(char('A' + i % 26));
    write_fd(peer, burst);
    ASSERT_TRUE(wait_for(*ch, 16));
    // The buffer is full and stays so: the reader waits for room.
    std::string got;
    // The condition never holds, so this only lets time pass in which a faulty reader could
    // overrun the buffer.
    notices.wait_until([&] { return false; }, 200);
    EXPECT_EQ(ch->waiting(), 16);
    while (got.size() < burst.size()) {
        std::string t = ch->take(7);
        got += t;
        // Taking 7 at a time makes room for the reader to refill. An empty result means the loop
        // got ahead of it, so wait for more instead of spinning.
        if (t.empty()) {
            ASSERT_TRUE(notices.wait_until([&] { return ch->waiting() > 0; })) << got;
        }
    }
    EXPECT_EQ(got, burst);
    EXPECT_EQ(ch->status().breaks, 0u);
}

TEST_F(SerialPty, FloodOfTenThousandLinesIsTakenWholeAndInOrder) {
    auto ch = open();
    std::string flood;
    for (int i = 0; i < 10000; ++i)
        flood += "K" + std::to_string(i) + ">APRS,WIDE2-1:!4903.50N/07201.75W-line " + std::to_string(i) + "\r\n";
    flood += "K1OK>APRS:after the flood\r\n";
    // Writing needs its own thread: the flood is far larger than the buffer, so the write can
    // block until this thread takes bytes out.
    std::thread writer([&] { write_fd(peer, flood); });
    std::string got;
    // With a byte missing the size would never be reached; the deadline turns that into a failed
    // check. The shorter wait inside the loop lets the deadline be looked at again.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (got.size() < flood.size() && std::chrono::steady_clock::now() < until) {
        int n = ch->waiting();
        if (n > 0) {
            got += ch->take(n);
            continue;
        }
        notices.wait_until([&] { return ch->waiting() > 0; }, 1000);
    }
    writer.join();
    EXPECT_EQ(got.size(), flood.size());
    // Comparing inside EXPECT_TRUE keeps a mismatch from printing the whole flood.
    EXPECT_TRUE(got == flood);
    EXPECT_EQ(ch->status().breaks, 0u);
}

TEST_F(SerialPty, UnsupportedSpeedIsBadFileNumber) {
    try {
        // A speed that cannot be set throws at opening, unlike a missing device, which gives a
        // channel that starts lost.
        open("COM1:12345,N,8,1,CS0,DS0,CD0");
        FAIL() << "opened at a speed no serial device has";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrBadFileNumber);
    }
}

TEST_F(SerialPty, ClosedChannelIsBadFileNumber) {
    auto ch = open();
    ch->close();
    ch->close();  // twice is harmless
    // Each call gets its own try block, so one that throws does not hide the next, and ADD_FAILURE
    // lets the loop go on where FAIL would leave the test.
    for (auto use : std::initializer_list<std::function<void()>>{
             [&] { ch->waiting(); }, [&] { ch->take(1); }, [&] { ch->write("x", true); }}) {
        try {
            use();
            ADD_FAILURE() << "closed channel still in use";
        } catch (const PlatformError& e) {
            EXPECT_EQ(e.number, kErrBadFileNumber);
        }
    }
}

TEST(SerialPtyGone, PulledCableIsNoticedAndTheLineComesBack) {
    auto pty = std::make_unique<SocatPair>();
    // The path is copied because it is needed after the pair is destroyed, to build a new one in
    // the same place.
    std::string a = pty->a;
    Options options;
    options.ports = {{"COM1:", a}};
    WallClock clock;
    Notices notices;
    StreamOptions so;
    auto ch = open_channel(options, "COM1:9600,N,8,1,CS0,DS0,CD0", 64, clock, notices.hook());
    int peer = pty->open_b();
    write_fd(peer, "half a li");
    // All nine bytes must be in the channel before the pair goes, or the loss could take some of
    // them along.
    ASSERT_TRUE(notices.wait_until([&] { return ch->waiting() == 9; }));
    close(peer);
    pty.reset();  // the far end goes away with its pseudo-terminals
    ASSERT_TRUE(notices.wait_until([&] { return !ch->status().up; }, 10000));
    EXPECT_EQ(ch->status().losses, 1u);
    try {
        ch->write("hello", true);
        FAIL() << "write to a vanished line succeeded";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrDeviceIO);
    }
    // What came before the loss is still there, and ends at the break.
    EXPECT_EQ(ch->take(100), "half a li");
    EXPECT_EQ(ch->waiting(), 0);  // passes the break without an error
    EXPECT_EQ(ch->status().breaks, 1u);

    // Plugged in again at the same place: the reader finds it by itself.
    auto again = std::make_unique<SocatPair>(a);
    ASSERT_TRUE(notices.wait_until([&] { return ch->status().up; }, 20000));
    EXPECT_EQ(ch->status().returns, 1u);
    int peer2 = again->open_b();
    ch->write("MON ON", true);
    EXPECT_EQ(read_fd(peer2, 7), "MON ON\r");
    write_fd(peer2, "cmd:");
    ASSERT_TRUE(notices.wait_until([&] { return ch->waiting() == 4; }));
    EXPECT_EQ(ch->take(4), "cmd:");
    close(peer2);
}

// A line plugged in only after the program opened its port: the channel
// starts lost and the reader finds the device when it appears.
TEST(SerialPtyGone, LineMissingAtTheStartIsFoundWhenItAppears) {
    char tmpl[] = "/tmp/kova-late-XXXXXX";
    // mkdtemp fills in the X characters in place, so the name must be a writable array. The
    // directory then exists but "/a" does not, which gives the failure text checked below.
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string a = std::string(tmpl) + "/a";
    Options options;
    options.ports = {{"COM1:", a}};
    WallClock clock;
    Notices notices;
    auto ch = open_channel(options, "COM1:9600,N,8,1,CS0,DS0,CD0", 64, clock, notices.hook());
    EXPECT_FALSE(ch->status().up);
    EXPECT_EQ(ch->status().open_failure, a + ": No such file or directory");
    // A lost channel still answers with zero waiting, whereas a closed one throws.
    EXPECT_EQ(ch->waiting(), 0);

    SocatPair pty(a);
    ASSERT_TRUE(notices.wait_until([&] { return ch->status().up; }, 20000));
    // The first successful opening counts as a return, but starting without a device does not
    // count as a loss.
    EXPECT_EQ(ch->status().returns, 1u);
    EXPECT_EQ(ch->status().losses, 0u);
    int peer = pty.open_b();
    ch->write("MON ON", true);
    EXPECT_EQ(read_fd(peer, 7), "MON ON\r");
    write_fd(peer, "cmd:");
    ASSERT_TRUE(notices.wait_until([&] { return ch->waiting() == 4; }));
    EXPECT_EQ(ch->take(4), "cmd:");
    close(peer);
}

}  // namespace
}  // namespace kova
