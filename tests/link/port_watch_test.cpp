// The TNC port going away and coming back: said once each on row 25, the
// TNC initialized again when it is back, and nothing of the settings
// changed by a pulled cable.
#include <gtest/gtest.h>

#include "app/ports.h"
#include "app/scheduler.h"
#include "base/screen_areas.h"
#include "base/numbers.h"
#include "link/link_platform.h"
#include "link/tnc.h"
#include "platform/channels.h"
#include "platform/serial_test_util.h"
#include "platform/wall_clock.h"
#include "ui/notices.h"

namespace kova {
namespace {

// A channel whose state the test sets by hand and which never has input. It records a write even
// while st.up is false, so an empty record means the link held the text back before it reached the
// channel.
class StatusChannel : public SerialChannel {
public:
    // status() hands out whatever stands here. Nothing ties up, losses and returns together, so a
    // test moves each of them itself to play a loss or a return.
    PortStatus st;
    std::vector<std::string> written;
    int waiting() override { return 0; }
    std::string take(int) override { return {}; }
    void write(std::string_view text, bool) override { written.emplace_back(text); }
    void close() override {}
    PortStatus status() override { return st; }
};

struct PortWatchTest : ::testing::Test {
    test::LinkRig rig;
    // Borrowed: app.channels.tnc owns the channel, so this is good only until that channel is
    // replaced.
    StatusChannel* port = nullptr;
    void SetUp() override {
        auto ch = std::make_unique<StatusChannel>();
        port = ch.get();
        // Must come before the assignment to channels.tnc. The platform's wait_event walks these
        // raw pointers, and the assignment destroys the channel the entry points to.
        rig.plat.sim_channels.clear();  // the simulated channel goes
        rig.app.channels.tnc = std::move(ch);
        // Switched on so that a test can see that losing the port does not switch it off.
        rig.app.settings.xmt = true;
    }
    std::string row25() { return rtrim(rig.plat.row(25)); }
    // Looks for one write that is exactly this command, without a carriage return. It searches
    // everything written so far, so a test clears the record before asking about a later pass.
    bool initialized() {
        return std::find(port->written.begin(), port->written.end(), "MON ON") != port->written.end();
    }
};

TEST_F(PortWatchTest, SaysOnceWhenTheTncGoesAndWhenItComesBackAndInitializesItAgain) {
    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "") << "a port that never went away says nothing";

    port->st.up = false;
    port->st.losses = 1;
    port->st.why = "connection closed by the peer";
    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "TNC port lost (connection closed by the peer).  Reopening it every 3 secs...");
    EXPECT_TRUE(rig.app.channels.tnc_watch.down);
    // With the row wiped, a second notice would show up; the empty row proves that the next look
    // wrote nothing.
    rig.plat.screen().clear(0);
    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "") << "said once";
    // While it is down nothing is written and no error is raised.
    send_line(rig.app, "BT hello");
    EXPECT_TRUE(port->written.empty());
    EXPECT_EQ(rig.app.trap.last_error, 0);
    // The settings are the operator's, not the cable's.
    EXPECT_TRUE(rig.app.settings.tnc_present);
    EXPECT_TRUE(rig.app.settings.xmt);

    port->st.up = true;
    port->st.returns = 1;
    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "TNC port back.  TNC initialized again.");
    EXPECT_TRUE(initialized());
    EXPECT_FALSE(rig.app.channels.tnc_watch.down);
    rig.plat.screen().clear(0);
    port->written.clear();
    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "");
    EXPECT_FALSE(initialized());
}

// up is never touched here, so a watcher that compared only that flag would miss the break. The
// two counters carry it, and the later event, the return, is what row 25 shows.
TEST_F(PortWatchTest, GoneAndBackBetweenTwoLooksIsABackWithTheInitialization) {
    port->st.losses = 1;
    port->st.returns = 1;
    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "TNC port back.  TNC initialized again.");
    EXPECT_TRUE(initialized());
}

// The test switches no instrument on, so the notice falls back to the name that lists the kinds.
// An instrument's return must not write the initialization commands to the TNC channel.
TEST_F(PortWatchTest, TheInstrumentPortSaysSoToo) {
    auto ch = std::make_unique<StatusChannel>();
    StatusChannel* inst = ch.get();
    rig.app.channels.inst = std::move(ch);
    inst->st.up = false;
    inst->st.losses = 1;
    inst->st.why = "end of stream";
    watch_ports(rig.app);
    EXPECT_EQ(row25(), "GPS/LORAN/WX/DF port lost (end of stream).  Reopening it every 3 secs...");
    inst->st.up = true;
    inst->st.returns = 1;
    watch_ports(rig.app);
    EXPECT_EQ(row25(), "GPS/LORAN/WX/DF port back.");
    EXPECT_FALSE(initialized());  // the TNC was never away
}

// The instrument's notices have one writer, which names the instrument,
// and each text fills row 25 alone, whatever stood there before.
TEST_F(PortWatchTest, TheInstrumentPortIsToldOnceInOneText) {
    auto ch = std::make_unique<StatusChannel>();
    StatusChannel* inst = ch.get();
    rig.app.channels.inst = std::move(ch);
    // A pointer to the settings member lets one loop body switch on a different instrument for
    // each case.
    struct Case { bool Settings::*which; const char* name; } cases[] = {
        {&Settings::gps_present, "GPS"}, {&Settings::satnav_present, "SATNAV"},
        {&Settings::wx_present, "WX"}, {&Settings::df_present, "DF"},
    };
    for (const auto& c : cases) {
        // All four go off first, so that the name in the notice can come only from the one
        // switched on next.
        rig.app.settings.gps_present = rig.app.settings.satnav_present = false;
        rig.app.settings.wx_present = rig.app.settings.df_present = false;
        rig.app.settings.*c.which = true;
        // The filler shows whether the notice clears the whole row: any '#' left after its text
        // would fail the comparison.
        write_at(rig.app, 25, 1, std::string(80, '#'));
        inst->st.up = false;
        // Counted up, not set to 1, because one channel serves all four cases: a loss is noticed
        // only as a change, and the counters end at 4.
        ++inst->st.losses;
        inst->st.why = "end of stream";
        // Several passes, so that a second writer or a repeat with other words would have time to
        // replace the text.
        for (int pass = 0; pass < 3; ++pass) main_loop_pass(rig.app);
        EXPECT_EQ(rtrim(rig.plat.row(25)), std::string(c.name) + " port lost (end of stream).  Reopening it every 3 secs...");
        write_at(rig.app, 25, 1, std::string(80, '#'));
        inst->st.up = true;
        ++inst->st.returns;
        for (int pass = 0; pass < 3; ++pass) main_loop_pass(rig.app);
        EXPECT_EQ(rtrim(rig.plat.row(25)), std::string(c.name) + " port back.");
    }
}

TEST_F(PortWatchTest, ANoticeOfTheTncsDeviceIsSaidOnce) {
    port->st.notices = 1;
    port->st.notice = "Internet server: receive-only (no passcode), nothing is sent to it";
    watch_ports(rig.app);
    EXPECT_EQ(row25(), port->st.notice);
    write_at(rig.app, 25, 1, std::string(80, ' '));
    watch_ports(rig.app);
    EXPECT_EQ(row25(), "");  // not again
    // A growing retry says so.
    port->st.up = false;
    port->st.losses = 1;
    port->st.why = "nothing heard for 60 s";
    // These two values select the other ending of the notice: 1 and 60 give "1 s doubling to 60
    // s", while the tests that leave them alone get the fixed 3 seconds.
    port->st.retry_seconds = 1;
    port->st.retry_max_seconds = 60;
    watch_ports(rig.app);
    EXPECT_EQ(row25(), "TNC port lost (nothing heard for 60 s).  Retrying: 1 s doubling to 60 s...");
}

// A device not plugged in when the program starts: told once as a port that
// did not open (error 52, the terminal, row 25), then it comes back like a
// pulled cable. A pty pair made after the start stands in for the device.
struct LateDevice : ::testing::Test {
    test::LinkRig rig;
    Options options;
    // The channel runs on real time, since a real device is awaited; the rig's own clock moves
    // only when it is told to.
    WallClock clock;
    test::Notices notices;
    std::string dir, path;
    void SetUp() override {
        char tmpl[] = "/tmp/kova-late-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
        // Only the directory exists at this point. The missing name is what makes the first open
        // fail, until a test creates the pair there.
        path = dir + "/dev";
        // Sends the program's own open calls through the channel factory instead of to the
        // simulated device.
        rig.plat.opener = [this](std::string_view dev, int n) {
            return open_channel(options, dev, n, clock, notices.hook());
        };
    }
    std::string row25() { return rtrim(rig.plat.row(25)); }
    bool told(const std::string& text) {
        for (const std::string& t : rig.plat.told)
            if (t.find(text) != std::string::npos) return true;
        return false;
    }
};

TEST_F(LateDevice, TheInstrumentPortComesWhenItIsPluggedIn) {
    options.ports = {{"COM2:", path}};
    rig.app.settings.gps_present = true;
    rig.app.settings.inst_speed = "4800";
    open_instrument_channel(rig.app);
    EXPECT_EQ(rig.app.trap.last_error, kErrBadFileNumber);
    EXPECT_TRUE(told("the GPS port COM2: did not open: " + path + ": No such file or directory"));
    // The row takes 79 characters. With this path the text has 81 (29 + 25 + 27), so the last two
    // letters of "directory" are cut.
    EXPECT_EQ(row25(), ("GPS port COM2: did not open: " + path + ": No such file or directory").substr(0, 79));
    ASSERT_TRUE(rig.app.channels.inst) << "the channel is kept, lost from the start";
    EXPECT_FALSE(rig.app.channels.inst->status().up);
    rig.plat.screen().clear(0);
    watch_ports(rig.app);
    EXPECT_EQ(row25(), "") << "the failure is not told again as a loss";

    test::SocatPair device(path);
    ASSERT_TRUE(notices.wait_until([&] { return rig.app.channels.inst->status().up; }, 20000));
    watch_ports(rig.app);
    EXPECT_EQ(row25(), "GPS port back.");  // the instrument named
    int peer = device.open_b();
    test::write_fd(peer, "$GPGLL,4736.00,N,12220.00,W*00\r\n");
    ASSERT_TRUE(notices.wait_until([&] { return inst_waiting(rig.app) > 0; }));
    close(peer);
}

TEST_F(LateDevice, TheTncPortIsShownDownAndInitializedWhenItComes) {
    options.ports = {{"COM1:", path}};
    // Cleared before the reset below, which destroys the simulated channel the list points to.
    rig.plat.sim_channels.clear();
    rig.app.channels.tnc.reset();
    rig.app.settings.xmt = true;
    open_tnc_channel(rig.app);
    EXPECT_EQ(rig.app.trap.last_error, kErrBadFileNumber);
    EXPECT_TRUE(told("the TNC port COM1: did not open: "));
    ASSERT_TRUE(rig.app.channels.tnc);
    EXPECT_TRUE(tnc_port_down(rig.app));
    // Wiped so that the check after initialize_tnc sees only an error raised by that call, not the
    // one from the failed open.
    rig.app.trap.last_error = 0;
    initialize_tnc(rig.app);  // as at start-up: dropped while the port is down
    EXPECT_EQ(rig.app.trap.last_error, 0);
    EXPECT_TRUE(rig.app.settings.tnc_present);
    EXPECT_TRUE(rig.app.settings.xmt);

    test::SocatPair device(path);
    int peer = device.open_b();
    ASSERT_TRUE(notices.wait_until([&] { return !tnc_port_down(rig.app); }, 20000));
    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "TNC port back.  TNC initialized again.");
    // Read at the far end of the line: the carriage return shows that the command really crossed
    // it as a complete line, which the notice on row 25 cannot prove.
    std::string heard = test::read_fd(peer, 4096, 3000);
    EXPECT_NE(heard.find("MON ON\r"), std::string::npos) << heard;
    close(peer);
}

}  // namespace
}  // namespace kova
