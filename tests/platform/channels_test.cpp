// The device strings of the program and how the factory maps ports.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/sim_ports.h"
#include "platform/channels.h"
#include "platform/wall_clock.h"

namespace kova {
namespace {

// One device string with the port and speed expected from it.
struct Parsed {
    const char* text;
    const char* port;
    int speed;
};

class DeviceStringOk : public ::testing::TestWithParam<Parsed> {};

// The port comes back in capitals with its colon, so "com1:" and "COM1:" name the same port. The
// fields after the speed may be in either case.
TEST_P(DeviceStringOk, GivesPortAndSpeed) {
    DeviceString d = parse_device_string(GetParam().text);
    EXPECT_EQ(d.port, GetParam().port);
    EXPECT_EQ(d.speed, GetParam().speed);
}

INSTANTIATE_TEST_SUITE_P(Forms, DeviceStringOk,
                         ::testing::Values(Parsed{"COM1:9600,N,8,1,CS0,DS0,CD0", "COM1:", 9600},
                                           Parsed{"COM2:4800,N,8,1,CS0,DS0,CD0", "COM2:", 4800},
                                           Parsed{"COM2:600,n,8,1,cs0,ds0,cd0", "COM2:", 600},
                                           Parsed{"com1:1200,N,8,1,CS0,DS0,CD0", "COM1:", 1200},
                                           Parsed{"COM3:115200,N,8,1,CS0,DS0,CD0", "COM3:", 115200}));

class DeviceStringBad : public ::testing::TestWithParam<const char*> {};

// FAIL returns from the test and throws nothing, so the catch below cannot hide a string that was
// wrongly accepted.
TEST_P(DeviceStringBad, IsBadFileNumber) {
    try {
        parse_device_string(GetParam());
        FAIL() << "accepted " << GetParam();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrBadFileNumber);
    }
}

// Each string breaks one rule: a missing port number, speed or field, a parity other than N, a
// field too many, a blank before the speed. "96OO" has letters where the zeros belong, and
// 999999999999 does not fit a 32-bit int.
INSTANTIATE_TEST_SUITE_P(Strings, DeviceStringBad,
                         ::testing::Values("", "COM1:", "COM1", "COM:9600,N,8,1,CS0,DS0,CD0",
                                           "NONE9600,N,8,1,CS0,DS0,CD0",   // TNC port "NONE"
                                           "COM2:,N,8,1,CS0,DS0,CD0",       // empty instrument speed
                                           "COM1:9600", "COM1:96OO,N,8,1,CS0,DS0,CD0",
                                           "COM1:0,N,8,1,CS0,DS0,CD0", "COM1:9600,E,8,1,CS0,DS0,CD0",
                                           "COM1:9600,N,8,1,CS0,DS0,CD0,X", "LPT1:9600,N,8,1,CS0,DS0,CD0",
                                           "COM1: 9600,N,8,1,CS0,DS0,CD0", "COM1:999999999999,N,8,1,CS0,DS0,CD0"));

// Ports that lead nowhere: the program goes on without the channel.
class UnusablePort : public ::testing::TestWithParam<std::pair<const char*, std::string>> {};

// These device strings are well formed, so the error comes from where the port leads, yet it has
// the same number as a malformed string. A caller can treat both alike.
TEST_P(UnusablePort, IsBadFileNumber) {
    Options o;
    o.ports = {{"COM1:", GetParam().second}};
    WallClock clock;
    // Passed to open_channel so that a "sim:" target has a set of devices to be looked up in; the
    // unknown name must still be refused.
    auto sim = make_sim_ports();
    try {
        open_channel(o, GetParam().first, 2048, clock, {}, sim.get());
        FAIL() << "opened " << GetParam().second;
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrBadFileNumber);
    }
}

// A file that exists and opens but is no terminal. The stream is a temporary that closes at the
// end of its statement, so the file is complete before its path is returned.
std::string plain_file() {
    auto p = std::filesystem::temp_directory_path() / "kova-not-a-tty";
    std::ofstream(p) << "x";
    return p.string();
}

// "none" counts in either case, also behind "kiss:", which wraps another target and fails when
// that target does. Names under .invalid are reserved and never resolve. Such a name is refused
// outright, while a known address with no listener belongs to MissingPort below.
INSTANTIATE_TEST_SUITE_P(
    Maps, UnusablePort,
    ::testing::Values(std::pair{"COM1:9600,N,8,1,CS0,DS0,CD0", std::string("none")},
                      std::pair{"COM1:9600,N,8,1,CS0,DS0,CD0", std::string("NONE")},
                      std::pair{"COM1:9600,N,8,1,CS0,DS0,CD0", std::string("")},
                      std::pair{"COM2:9600,N,8,1,CS0,DS0,CD0", std::string("/dev/null")},  // COM2: not mapped
                      std::pair{"COM1:9600,N,8,1,CS0,DS0,CD0", std::string("/dev/null")},  // not a serial device
                      std::pair{"COM1:9600,N,8,1,CS0,DS0,CD0", plain_file()},
                      std::pair{"COM1:9600,N,8,1,CS0,DS0,CD0", std::string("tcp:no-such-host.invalid:4001")},
                      std::pair{"COM1:9600,N,8,1,CS0,DS0,CD0", std::string("tcp::4001")},
                      std::pair{"COM1:9600,N,8,1,CS0,DS0,CD0", std::string("sim:no-such-device")},
                      std::pair{"COM1:9600,N,8,1,CS0,DS0,CD0", std::string("kiss:")},
                      std::pair{"COM1:9600,N,8,1,CS0,DS0,CD0", std::string("KISS:none")},
                      std::pair{"COM1:9600,N,8,1,CS0,DS0,CD0", std::string("kiss:/dev/null")},
                      std::pair{"COM1:9600,N,8,1,CS0,DS0,CD0", std::string("kiss:tcp:no-such-host.invalid:8001")}));

// Devices that are only not there yet (an adapter not plugged in, a server
// not listening): the channel is given, lost from the start, with the error
// the open would have thrown; the reader keeps trying (tests in
// serial_pty_test and serial_tcp_test see them come).
class MissingPort : public ::testing::TestWithParam<std::string> {};

// Port 1 on loopback: nobody listens there on a test machine.
const std::string kNoServer = "tcp:127.0.0.1:1";

// The counters start at zero because a port that was never up has not been lost. The reason is
// given twice, alone in why and at the end of open_failure after a colon and a blank. Reading the
// waiting count and closing must work on a channel that never opened.
TEST_P(MissingPort, StartsLostWithTheReason) {
    Options o;
    o.ports = {{"COM1:", GetParam()}};
    WallClock clock;
    auto ch = open_channel(o, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, clock);
    ASSERT_TRUE(ch);
    PortStatus st = ch->status();
    EXPECT_FALSE(st.up);
    EXPECT_EQ(st.losses, 0u) << "not a loss the logic has to tell again";
    EXPECT_EQ(st.returns, 0u);
    EXPECT_FALSE(st.why.empty());
    EXPECT_TRUE(st.open_failure.ends_with(": " + st.why)) << st.open_failure;
    EXPECT_EQ(ch->waiting(), 0);
    ch->close();
}

// Both kinds of missing device, a serial path and a server, are tried directly and again behind
// "kiss:", which has to pass the lost state through.
INSTANTIATE_TEST_SUITE_P(Devices, MissingPort,
                         ::testing::Values(std::string("/nonexistent/ttyUSB9"), std::string("kiss:/nonexistent/ttyUSB9"),
                                           kNoServer, "kiss:" + kNoServer));

}  // namespace
}  // namespace kova
