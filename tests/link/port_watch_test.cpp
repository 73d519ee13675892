// The TNC port going away and coming back is said once each on row 25.
#include <gtest/gtest.h>

#include "base/numbers.h"
#include "link/link_platform.h"
#include "link/tnc.h"

namespace kova {
namespace {

class StatusChannel : public SerialChannel {
public:
    PortStatus st;
    int waiting() override { return 0; }
    std::string take(int) override { return {}; }
    void write(std::string_view, bool) override {}
    void close() override {}
    PortStatus status() override { return st; }
};

TEST(PortWatch, SaysOnceWhenTheTncGoesAndWhenItComesBack) {
    test::LinkRig rig;
    auto ch = std::make_unique<StatusChannel>();
    StatusChannel* port = ch.get();
    rig.app.channels.tnc = std::move(ch);
    auto row25 = [&] { return rtrim(rig.plat.row(25)); };

    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "") << "a port that never went away says nothing";

    port->st.up = false;
    port->st.losses = 1;
    port->st.why = "connection closed by the peer";
    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "TNC port lost (connection closed by the peer), trying again every few seconds");
    rig.plat.screen().clear(0);
    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "") << "said once";

    port->st.up = true;
    port->st.returns = 1;
    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "TNC port back");
    rig.plat.screen().clear(0);
    watch_tnc_port(rig.app);
    EXPECT_EQ(row25(), "");
}

}  // namespace
}  // namespace kova
