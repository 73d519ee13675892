// The KISS channel playing a command-language TNC: the answers the link reads
// back, converse lines as UI frames, heard frames as monitor lines.
#include <gtest/gtest.h>

#include "platform/errors.h"
#include "platform/kiss_channel.h"

namespace kova {
namespace {

// The byte stream under the channel: what the KISS device says, what it got.
class ByteDevice : public SerialChannel {
public:
    std::string in, written;
    bool fail = false;
    bool closed = false;
    int waiting() override { return int(in.size()); }
    std::string take(int n) override {
        std::string s = in.substr(0, size_t(n));
        in.erase(0, size_t(n));
        return s;
    }
    void write(std::string_view text, bool cr) override {
        if (fail) throw PlatformError(kErrDeviceIO, "gone");
        written += text;
        if (cr) written += '\r';
    }
    void close() override { closed = true; }
};

class Kiss : public ::testing::Test {
protected:
    Kiss() {
        auto d = std::make_unique<ByteDevice>();
        dev = d.get();
        ch = std::make_unique<KissChannel>(std::move(d), 2048);
    }
    std::string drain() { return ch->take(ch->waiting()); }
    // What the channel answers to one command line.
    std::string cmd(const std::string& line) {
        drain();
        ch->write(line, true);
        return drain();
    }
    // The frames the device was sent, as monitor lines; checks the KISS layer.
    std::vector<std::string> frames() {
        kiss::Unframer u;
        std::vector<kiss::Unframer::Frame> got;
        u.feed(dev->written, got);
        std::vector<std::string> lines;
        for (auto& f : got) {
            EXPECT_EQ(f.type, kiss::kCmdData);
            auto d = kiss::decode_ax25(f.data);
            EXPECT_EQ(d.fault, kiss::Fault::None);
            EXPECT_TRUE(d.frame.dest.h) << "command frame";
            lines.push_back(kiss::monitor_line(d.frame));
        }
        return lines;
    }
    void hears(const std::string& monitor, unsigned char type = kiss::kCmdData) {
        dev->in += kiss::kiss_wrap(kiss::encode_ui(*kiss::parse_monitor_line(monitor)), type);
    }
    // The link's start: attention, echo off, the settings, converse.
    void initialize() {
        ch->write("\x03", true);
        for (const char* c : {"Echo off", "PACLen 128", "UN KOVA via RELAY,WIDE", "AUTOLF off", "ALFD off", "B E 0",
                              "MON ON", "MYCALL N0CALL-7"})
            ch->write(c, true);
        ch->write("conv", true);
        drain();
    }

    ByteDevice* dev;
    std::unique_ptr<KissChannel> ch;
};

TEST_F(Kiss, AnswersAsATncInCommandMode) {
    EXPECT_EQ(cmd("\x03"), "\r\ncmd:\r\ncmd:");  // the prompt, the echoed CR, the empty line's prompt
    cmd("Echo off");
    struct C {
        const char* line;
        const char* answer;
    };
    for (C c : {C{"", "cmd:"},
                C{"MYCALL w1abc-7", "cmd:"},
                C{"MY", "MYCALL W1ABC-7\r\ncmd:"},
                C{"MYCALL TOOLONGX", "?bad parameter\r\ncmd:"},
                C{"MYCALL W1ABC-16", "?bad parameter\r\ncmd:"},
                C{"MYCALL", "MYCALL W1ABC-7\r\ncmd:"},
                C{"UN KOVA via RELAY,WIDE2-1", "cmd:"},
                C{"UN ", "UNPROTO KOVA VIA RELAY,WIDE2-1\r\ncmd:"},
                C{"UNPROTO BEACON V WIDE WIDE", "cmd:"},
                C{"U", "UNPROTO BEACON VIA WIDE,WIDE\r\ncmd:"},
                C{"UNPROTO KOVA VIA A,B,C,D,E,F,G,H,I", "?too many digipeaters\r\ncmd:"},
                C{"UNPROTO KOVA VIA BAD_DIGI", "?bad parameter\r\ncmd:"},
                C{"UNPROTO KOVA THROUGH X", "?bad parameter\r\ncmd:"},
                C{"UN", "UNPROTO BEACON VIA WIDE,WIDE\r\ncmd:"},
                C{"BT Hello, mixed Case", "cmd:"},
                C{"BTEXT", "BTEXT Hello, mixed Case\r\ncmd:"},
                C{"B E 0", "cmd:"},
                C{"B", "BEACON E 0\r\ncmd:"},
                C{"PACLen 12x", "?bad parameter\r\ncmd:"},
                C{"MON maybe", "?bad parameter\r\ncmd:"},
                C{"AUTOLF off", "cmd:"},
                C{"M", "MONITOR ON\rcmd:"},
                C{"D", "cmd:"},
                C{"FROBNICATE", "?EH\rcmd:"},
                C{"CONNECT W1AW", "?EH\rcmd:"}})
        EXPECT_EQ(cmd(c.line), c.answer) << c.line;
    EXPECT_TRUE(ch->command_mode());
    EXPECT_EQ(cmd("conv"), "");
    EXPECT_FALSE(ch->command_mode());
    EXPECT_EQ(ch->setting("BTEXT"), "Hello, mixed Case");
    EXPECT_TRUE(dev->written.empty()) << "commands never reach the device";
}

TEST_F(Kiss, ConverseLinesBecomeUiFrames) {
    initialize();
    ch->write("!4903.50N/07201.75W-Test", true);
    ch->write("", true);  // an empty line sends nothing
    EXPECT_EQ(frames(), (std::vector<std::string>{"N0CALL-7>KOVA,RELAY,WIDE:!4903.50N/07201.75W-Test"}));
    EXPECT_EQ(drain(), "") << "converse mode with echo off answers nothing";

    // Back in command mode the next line is a command again, not a frame.
    dev->written.clear();
    ch->write("\x03", false);
    ch->write("UN BEACON", true);
    ch->write("K", true);
    ch->write(std::string(300, 'x'), true);  // longer than PACLEN 128: three frames
    auto f = frames();
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(f[0], "N0CALL-7>BEACON:" + std::string(128, 'x'));
    EXPECT_EQ(f[2], "N0CALL-7>BEACON:" + std::string(44, 'x'));
}

TEST_F(Kiss, FrameBytesAreEscaped) {
    initialize();
    ch->write(std::string("a\xC0") + "b\xDB" + "c", true);
    ASSERT_EQ(frames(), (std::vector<std::string>{"N0CALL-7>KOVA,RELAY,WIDE:a\xC0" "b\xDB" "c"}));
    std::string body = dev->written.substr(1, dev->written.size() - 2);
    EXPECT_EQ(body.find('\xC0'), std::string::npos);
}

TEST_F(Kiss, NothingGoesOutUnderTheDefaultCallLinesWaitForIt) {
    ch->write("\x03", false);
    ch->write("Echo off", true);
    ch->write("UN KOVA", true);
    ch->write("conv", true);
    drain();
    for (int i = 1; i <= int(kHeldLines) + 2; ++i) ch->write("?KOVA? " + std::to_string(i), true);
    EXPECT_TRUE(dev->written.empty());
    EXPECT_EQ(drain().substr(0, 38), "*** MYCALL not set: held until it is\r\n");
    ch->write("\x03", false);
    ch->write("MYCALL NOCALL", true);
    EXPECT_TRUE(dev->written.empty()) << "the default call is no call";
    ch->write("MYCALL W1ABC", true);
    // The newest eight, in order, under the call now set.
    std::vector<std::string> want;
    for (int i = 3; i <= int(kHeldLines) + 2; ++i) want.push_back("W1ABC>KOVA:?KOVA? " + std::to_string(i));
    EXPECT_EQ(frames(), want);
    dev->written.clear();
    ch->write("MYCALL W1ABC-1", true);
    EXPECT_TRUE(frames().empty()) << "sent once";
}

TEST_F(Kiss, StartsWithTheCallGivenAtOpenSoNothingIsHeld) {
    // Given by the program when it opens the port: the first converse line
    // goes out at once under it, with no "held" answer.
    EXPECT_TRUE(ch->start_as_tnc("w1abc-9  "));
    EXPECT_EQ(ch->setting("MYCALL"), "W1ABC-9");
    ch->write("UN KOVA", true);
    ch->write("conv", true);
    drain();
    ch->write("?KOVA?", true);
    EXPECT_EQ(frames(), (std::vector<std::string>{"W1ABC-9>KOVA:?KOVA?"}));
    EXPECT_EQ(drain().find("MYCALL not set"), std::string::npos);

    // A call that is no AX.25 address leaves the default, which holds lines.
    for (const char* bad : {"", "TOOLONGCALL", "W1ABC-16", "W1 ABC"}) {
        KissChannel other(std::make_unique<ByteDevice>(), 2048);
        EXPECT_TRUE(other.start_as_tnc(bad)) << bad;
        EXPECT_EQ(other.setting("MYCALL"), "NOCALL") << bad;
    }
}

TEST_F(Kiss, HeardFramesBecomeMonitorLines) {
    initialize();
    hears("W1AW>BEACON,RELAY*,WIDE:Hello");
    dev->in += kiss::kiss_wrap("\x30", 0x01);            // TXDELAY from the device: not a frame
    hears("K1XYZ>KOVA:on port one", 0x10);                // another port
    hears("K1XYZ-9>KOVA:@151200z4903.50N/07201.75W>");
    EXPECT_EQ(drain(), "W1AW>BEACON,RELAY*,WIDE:Hello\rK1XYZ-9>KOVA:@151200z4903.50N/07201.75W>\r");

    // A frame in pieces is a line once it is whole.
    std::string wire = kiss::kiss_wrap(kiss::encode_ui(*kiss::parse_monitor_line("A1A>CQ:split")));
    dev->in = wire.substr(0, 9);
    EXPECT_EQ(ch->waiting(), 0);
    dev->in = wire.substr(9);
    EXPECT_EQ(drain(), "A1A>CQ:split\r");

    // Monitor off: nothing heard is shown.
    cmd("\x03");
    cmd("MON OFF");
    hears("W1AW>BEACON:unseen");
    EXPECT_EQ(cmd("conv"), "");
    EXPECT_EQ(ch->waiting(), 0);
}

TEST_F(Kiss, BadFramesAreDroppedWithTheirTag) {
    initialize();
    std::string good = kiss::encode_ui(*kiss::parse_monitor_line("W1AW>KOVA:x"));
    struct C {
        std::string data;
        const char* tag;
    };
    for (C c : {C{good.substr(0, 10), "Cut?"}, C{"\x01" + good.substr(1), "Adr?"},
                C{good + std::string(kiss::kMaxInfo, 'y'), "Big?"}, C{good + std::string(2000, 'z'), "Big?"},
                C{good.substr(0, 14) + "\x3f", "Typ?"}}) {
        dev->in = kiss::kiss_wrap(c.data);
        std::string got = drain();
        ASSERT_FALSE(got.empty()) << c.tag;
        ASSERT_EQ(got.back(), '\r');
        got.pop_back();
        EXPECT_EQ(dropped_frame_tag(got), c.tag) << got;
    }
    EXPECT_EQ(dropped_frame_tag("W1AW>KOVA:KISS: bad address, frame dropped"), "");
}

TEST_F(Kiss, EchoAndBackspaceAsTheTalkModeSeesThem) {
    ch->write("\x03", false);
    drain();
    ch->write("MYX\bCALL", false);  // echo is on from the start
    EXPECT_EQ(drain(), "MYX\b \bCALL");
    ch->write("\r", false);
    EXPECT_EQ(drain(), "\r\nMYCALL NOCALL\r\ncmd:");
    cmd("BK off");
    ch->write("ab\b", false);
    EXPECT_EQ(drain(), "ab\\");
}

TEST_F(Kiss, AFullBufferHoldsTheDeviceBackInsteadOfLosingLines) {
    auto d = std::make_unique<ByteDevice>();
    ByteDevice* small_dev = d.get();
    KissChannel small(std::move(d), 40);
    small.write("\x03", true);
    small.write("Echo off", true);
    small.take(small.waiting());
    std::string frame = kiss::kiss_wrap(kiss::encode_ui(*kiss::parse_monitor_line("W1AW>KOVA:0123456789")));
    for (int i = 0; i < 40; ++i) small_dev->in += frame;
    // One 22-byte line fits, the next waits; most of the frames stay with
    // the device until there is room.
    EXPECT_EQ(small.waiting(), 22);
    EXPECT_GT(small_dev->in.size(), 30 * frame.size());
    std::string all;
    for (int i = 0; i < 100 && all.size() < 40 * 22; ++i) all += small.take(small.waiting());
    std::string want;
    for (int i = 0; i < 40; ++i) want += "W1AW>KOVA:0123456789\r\n";
    EXPECT_EQ(all, want);
}

// The device's stream broke in the middle of a frame: its front is dropped,
// not joined to what comes after the device is back.
class BreakingDevice : public ByteDevice {
public:
    uint64_t breaks = 0;
    PortStatus status() override {
        PortStatus s;
        s.up = up;
        s.losses = losses;
        s.returns = losses;
        s.breaks = breaks;
        s.why = "peer closed";
        return s;
    }
    bool up = true;
    uint64_t losses = 0;
};

TEST(KissBreak, AFrameCutByTheDeviceGoingAwayIsDropped) {
    auto d = std::make_unique<BreakingDevice>();
    BreakingDevice* dev = d.get();
    KissChannel ch(std::move(d), 2048);
    ch.write("\x03", true);
    for (const char* c : {"Echo off", "AUTOLF off", "conv"}) ch.write(c, true);
    ch.take(ch.waiting());
    std::string a = kiss::kiss_wrap(kiss::encode_ui(*kiss::parse_monitor_line("W1AW>KOVA:first frame, long enough")));
    std::string b = kiss::kiss_wrap(kiss::encode_ui(*kiss::parse_monitor_line("K1XYZ>KOVA:second")));
    dev->in = a.substr(0, a.size() - 10);
    EXPECT_EQ(ch.waiting(), 0);
    dev->up = false;
    dev->losses = 1;
    EXPECT_FALSE(ch.status().up);
    EXPECT_EQ(ch.status().why, "peer closed");
    dev->up = true;
    dev->breaks = 1;
    dev->in = a.substr(a.size() - 10) + b;  // the cut frame's tail, then a whole one
    EXPECT_EQ(ch.take(ch.waiting()), "K1XYZ>KOVA:second\r");
    EXPECT_EQ(ch.status().breaks, 0u);
    EXPECT_EQ(ch.status().losses, 1u);
    EXPECT_EQ(ch.status().returns, 1u);
}

TEST_F(Kiss, DeviceFaultsPassThrough) {
    initialize();
    dev->fail = true;
    try {
        ch->write("report", true);
        FAIL() << "write went nowhere";
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrDeviceIO);
    }
    // The error trap's repeat sends the whole line again.
    dev->fail = false;
    ch->write("report", true);
    EXPECT_EQ(frames(), (std::vector<std::string>{"N0CALL-7>KOVA,RELAY,WIDE:report"}));
    ch->close();
    EXPECT_TRUE(dev->closed);
}

}  // namespace
}  // namespace kova
