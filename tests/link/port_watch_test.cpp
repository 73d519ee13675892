// The TNC port going away and coming back: said once each on row 25, the
// TNC initialized again when it is back, and nothing of the settings
// changed by a pulled cable.
#include <gtest/gtest.h>

#include "app/ports.h"
#include "base/numbers.h"
#include "link/link_platform.h"
#include "link/tnc.h"

namespace kova {
namespace {

class StatusChannel : public SerialChannel {
public:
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
    StatusChannel* port = nullptr;
    void SetUp() override {
        auto ch = std::make_unique<StatusChannel>();
        port = ch.get();
        rig.plat.sim_channels.clear();  // the simulated channel goes
        rig.app.channels.tnc = std::move(ch);
        rig.app.settings.xmt = true;
    }
    std::string row25() { return rtrim(rig.plat.row(25)); }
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

TEST_F(PortWatchTest, GoneAndBackBetweenTwoLooksIsABackWithTheInitialization) {
    port->st.losses = 1;
    port->st.returns = 1;
    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "TNC port back.  TNC initialized again.");
    EXPECT_TRUE(initialized());
}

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

}  // namespace
}  // namespace kova
