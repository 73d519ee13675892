#include <algorithm>
#include "support/table_rows.h"
#include "app/startup.h"

#include <gtest/gtest.h>

#include <fstream>

#include "support/fake_platform.h"
#include "base/numbers.h"
#include "stations/probe.h"
#include "stations/tables.h"

namespace kova {
namespace {

using test::FakePlatform;

struct StartupTest : ::testing::Test {
    FakePlatform plat;
    App app{plat};
    StartupTest() {
        plat.clk.day = 23;
        plat.clk.set(7, 15, 0);
        write_file("MAPLIST.map", "47.6\r\n122.3\r\n16\r\n0\r\n* BEGIN *\r\n");
    }
    void write_file(const std::string& name, const std::string& text) {
        std::ofstream(plat.file(name), std::ios::binary) << text;
    }
    int run(std::vector<std::string> args, double seconds) {
        plat.stop_at = plat.clk.mono + seconds;
        return run_program(app, args);
    }
};

const char* kConfig =
    "W1ABC     010000 z010000/4736.37N/12219.93W>Home\r\n"
    "COM1:\r\nTNC\r\n-1 \r\n9600\r\n 0 \r\n 47.6 \r\n 122.3 \r\n 16 \r\n\r\nRELAY,WIDE\r\n 0 \r\n-1 \r\n"
    "COM2:\r\n 0 \r\n4800\r\n 0 \r\n 0 \r\n 0 \r\n 60 \r\n 300 \r\n 0 \r\n 0 \r\n";

TEST_F(StartupTest, FirstRunAsksAndOpensTheTnc) {
    // Call sign, TNC on COM1 at 9600 VHF, no instrument, UTC.
    for (const char* l : {"k1abc", "", "", "", "", "0"}) plat.type_line(l);
    EXPECT_EQ(run({}, 3), 0);
    EXPECT_TRUE(plat.keys.empty());
    EXPECT_EQ(app.settings.own_call, "K1ABC    ");
    EXPECT_EQ(plat.devices, (std::vector<std::string>{"COM1:9600,N,8,1,CS0,DS0,CD0"}));
    EXPECT_EQ(app.settings.config_name, "\\CFIG308.KOV");
    EXPECT_EQ(app.trap.current_file, "COMM");
    EXPECT_EQ(app.settings.query_repeats, 0);  // two queries went out in the first seconds
    // The TNC's initialization, then the two queries (the first beacon follows).
    const auto& sent = plat.channels[0]->sent;
    ASSERT_GE(sent.size(), 3u);
    EXPECT_EQ(sent.front(), "\x3\r");
    auto conv = std::find(sent.begin(), sent.end(), "conv\r");
    ASSERT_LE(conv + 3, sent.end());
    EXPECT_EQ(std::vector<std::string>(conv, conv + 3),
              (std::vector<std::string>{"conv\r", "?KOVA?\r", "?KOVA?\r"}));
    EXPECT_EQ(rtrim(app.tables.latest.record(0)), "K1ABC     230715 z230715/KOVA 3.08 on line.");
    EXPECT_EQ(rtrim(app.tables.posits.record(0)), "K1ABC     230715 z230715/0000.00N/00000.00W/Default Posit");
    EXPECT_EQ(app.settings.own_position, "z230715/0000.00N/00000.00W/Default Posit");
    EXPECT_EQ(app.link.tnc_call, "K1ABC");
    // The map window comes from the map list's first lines.
    EXPECT_EQ(app.map.home_lat, 47.6);
    EXPECT_EQ(app.map.home_lon, 122.3);
    EXPECT_EQ(app.map.home_range, 16);
    // The two notices run on from each other over rows 23 and 24.
    EXPECT_EQ(plat.row(23), "** MAP is defaulted to Lat/Long/Rng given on 1st 3 lines of MAPLIST.map file ***");
    EXPECT_EQ(plat.row(24), "* Use text  editor to customize these lines to your prefered area and range **  ");
    // The map replaced the title screen; its first-run hint holds row 25.
    EXPECT_EQ(app.screen.mode, DisplayMode::Map);
    EXPECT_EQ(plat.at(25, 1, 24), "*****  Hit H for Help...");
}

TEST_F(StartupTest, ConfiguredRunShowsThePanel) {
    write_file("CFIG308.KOV", kConfig);
    EXPECT_EQ(run({}, 2), 0);
    EXPECT_EQ(app.settings.own_call, "W1ABC    ");
    EXPECT_FALSE(app.settings.own_position_unset);
    EXPECT_EQ(rtrim(app.tables.posits.record(0)), "W1ABC     230715 z010000/4736.37N/12219.93W>Home");
    EXPECT_EQ(app.map.home_lat, 47.6);
    EXPECT_EQ(app.map.home_range, 16);
    // The GPS channel opens after the TNC.
    EXPECT_EQ(plat.devices, (std::vector<std::string>{"COM1:9600,N,8,1,CS0,DS0,CD0", "COM2:4800,N,8,1,CS0,DS0,CD0"}));
    EXPECT_EQ(rtrim(plat.row(24)), "| GPS | XMT | UP | DR | LOG | DF | BCNS | cw | VHF | RELAY,WIDE");
}

TEST_F(StartupTest, SwitchChoosesTheFile) {
    write_file("CFIG308.WX", kConfig);
    plat.stop_at = plat.clk.mono + 20;  // the dialogue would wait
    EXPECT_EQ(run({"/WX"}, 2), 0);
    EXPECT_EQ(app.settings.config_name, "\\CFIG308.WX");
    EXPECT_EQ(app.settings.own_call, "W1ABC    ");
}

TEST_F(StartupTest, TncPendingInputIsDiscarded) {
    write_file("CFIG308.KOV", kConfig);
    app.settings.xmt = false;  // no queries, so nothing else touches the channel
    plat.stop_at = plat.clk.mono + 0.5;
    run_program(app, {});
    ASSERT_FALSE(plat.channels.empty());
    EXPECT_EQ(plat.channels[0]->waiting(), 0);
}

TEST_F(StartupTest, CgaFallBack) {
    plat.refuse_modes = 1;
    write_file("CFIG308.KOV", kConfig);
    run({}, 1);
    EXPECT_EQ(app.geo.marker, ScreenMarker::Cga);
    EXPECT_EQ(plat.screen().height(), 200);
    EXPECT_EQ(plat.screen().mode(), ScreenMode::Cga640x200x16);
}

TEST_F(StartupTest, ProbeSeesTheTablesDuringTheRun) {
    write_file("CFIG308.KOV", kConfig);
    run({}, 1);
    EXPECT_EQ(plat.probe, nullptr);  // detached when the run ends
    TableProbe probe(app);
    EXPECT_EQ(probe.count("POSITS"), 0);
    EXPECT_EQ(rtrim(probe.record("POSITS", 0).value_or("")), "W1ABC     230715 z010000/4736.37N/12219.93W>Home");
    EXPECT_EQ(probe.record("posits", 1), std::nullopt);
    EXPECT_EQ(probe.count("WHEN"), 1);  // the start in hour 7 opened slot 1
    EXPECT_EQ(probe.record("WHEN", 1), " 7");
}

}  // namespace
}  // namespace kova
