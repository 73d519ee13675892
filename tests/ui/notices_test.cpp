/*
 * Runs announce_send once per table row on a fresh LinkRig and reads the effects back from the
 * fake platform: clock time, screen rows, tones and beeps. The banner and the 0.2 s pause are
 * expected in every case, while the tone and the GATE warning depend on the settings.
 */
#include <gtest/gtest.h>

#include "link/link_platform.h"
#include "link/tnc.h"
#include "ui/notices.h"

namespace kova {
namespace {

using test::LinkRig;

// ------------------------------------------------------------ announce and GATE

TEST(AnnounceSend, ShowsTheBannerBeepsAndWarnsOfGateOnlyOnVhf) {
    struct Case {
        std::string path;
        double hf, beeps_off;
        bool warning;
        size_t tones;
    } cases[] = {
        {"RELAY", 0, 0, false, 1},
        {"RELAY,GATE", 0, 0, true, 1},
        {"relay,gate", 0, 0, true, 1},
        {"RELAY,GATE", -1, 0, false, 1},
        {"RELAY", 0, -1, false, 0},
    };
    for (auto& c : cases) {
        LinkRig rig;
        rig.app.settings.unproto_path = c.path;
        rig.app.settings.hf = c.hf;
        rig.app.settings.beeps_off = c.beeps_off;
        double start = rig.plat.clk.monotonic();
        announce_send(rig.app);
        EXPECT_NEAR(rig.plat.clk.monotonic() - start, 0.2, 0.01);
        EXPECT_EQ(rig.plat.row(1).substr(59, 21), std::string(kSendingBanner));
        EXPECT_EQ(rig.plat.tones.size(), c.tones) << c.path;
        if (c.tones) {
            EXPECT_EQ(rig.plat.tones[0].frequency, 3000);
        }
        // The comparison yields a bool that must equal c.warning, so rows without a warning also
        // prove the text absent. With GATE in the path, hf 0 warns and hf -1 does not.
        EXPECT_EQ(rig.plat.row(10).substr(16, 49) == " You have GATE included in your VHF path!  Every ", c.warning)
            << c.path << " hf " << c.hf;
        EXPECT_EQ(rig.plat.beeps, c.warning ? 2 : 0);
    }
}

}  // namespace
}  // namespace kova
