// The link over a real serial line: a socat pseudo-terminal pair opened
// through the channel factory, with a small peer thread playing the TNC
// (the "cmd:" prompt after Ctrl-C and each command, its path after "UN ",
// monitor lines on demand). The program's waits block on the wall clock
// and end at each input notice of the channel.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/table_rows.h"
#include "app/app.h"
#include "app/ports.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "platform/channels.h"
#include "platform/serial_test_util.h"
#include "platform/wall_clock.h"
#include "stations/tables.h"
#include "ui/notices.h"
#include "base/channels.h"
#include "support/app_setup.h"
#include "support/wall_platform.h"

namespace kova {
namespace {

class WallPlatform : public test::WallPlatformBase {
public:
    long waits = 0;
    // Ends at once when input came since the last wait ended: a notice
    // between the program's last look and this wait is not lost.
    int seen = 0;
    void wait_event(double max_seconds) override {
        ++waits;
        std::unique_lock<std::mutex> lock(notices.mu);
        notices.cv.wait_for(lock, std::chrono::duration<double>(std::max(max_seconds, 0.0)),
                            [&] { return notices.count != seen; });
        seen = notices.count;
    }
};

// The TNC at the far end of the line.
class PeerTnc {
public:
    explicit PeerTnc(int fd) : fd_(fd), thread_([this] { run(); }) {}
    ~PeerTnc() {
        stop_ = true;
        thread_.join();
    }
    std::vector<std::string> lines() {
        std::lock_guard<std::mutex> lock(mu_);
        return lines_;
    }
    void say(const std::string& s) { test::write_fd(fd_, s); }

private:
    void run() {
        std::string line;
        while (!stop_) {
            char buf[256];
            ssize_t n = test::read_within(fd_, buf, sizeof buf);
            if (n <= 0) continue;
            for (ssize_t i = 0; i < n; ++i) {
                char c = buf[i];
                if (c == '\x03') {
                    line.clear();
                    converse_ = false;
                    say("\r\ncmd:");
                } else if (c == '\r') {
                    {
                        std::lock_guard<std::mutex> lock(mu_);
                        lines_.push_back(line);
                    }
                    if (!converse_) answer(line);
                    line.clear();
                } else {
                    line += c;
                }
            }
        }
    }
    void answer(const std::string& cmd) {
        if (cmd == "conv") {
            converse_ = true;
        } else if (cmd == "UN ") {
            say("UNPROTO KOVA VIA " + path_ + "\rcmd:");
        } else if (cmd.rfind("UN KOVA via ", 0) == 0) {
            path_ = cmd.substr(12);
            say("cmd:");
        } else {
            say("cmd:");
        }
    }

    int fd_;
    std::atomic<bool> stop_{false};
    bool converse_ = false;
    std::string path_ = "NONE";
    std::mutex mu_;
    std::vector<std::string> lines_;
    std::thread thread_;
};

class RealPort : public ::testing::Test {
protected:
    void SetUp() override {
        options.ports = {{"COM1:", pty.a}, {"COM2:", "none"}};
        app.settings.own_call = "W1ABC    ";
        app.settings.tnc_present = true;
        app.settings.unproto_path = "RELAY,WIDE";
        test::set_time_group(app, "230715");
        app.channels.tnc = open_channel(options, device_string("COM1:", "9600"), 2048, plat.clk, plat.notices.hook());
        peer = std::make_unique<PeerTnc>(pty.open_b());
    }

    test::SocatPair pty;
    Options options;
    WallPlatform plat;
    App app{plat};
    std::unique_ptr<PeerTnc> peer;
};

TEST_F(RealPort, InitializesTheTncAndReceivesAMonitorLine) {
    initialize_tnc(app);
    std::vector<std::string> expected = {"", "Echo off", "FLow off", "MCOM off", "PACLen 128", "MSTamp off",
                                         "SCR 0", "ACRD 0", "HEA off", "UN KOVA via RELAY,WIDE", "DIGi on",
                                         "LFadd off", "ALFP off", "AUTOLF off", "ALFD off", "B E 0", "MON ON",
                                         "MYA RELAY", "conv"};
    ASSERT_TRUE(plat.notices.wait_until([&] { return peer->lines().size() >= expected.size(); }));
    EXPECT_EQ(peer->lines(), expected);

    // The prompts the TNC answered with are drained as start-up does.
    plat.notices.wait_until([&] { return false; }, 200);
    app.channels.tnc->take(app.channels.tnc->waiting());

    peer->say("W1AW>KOVA,RELAY*:Hello over a real line\r\nK1XYZ>BEACON:Second\r\n");
    ASSERT_TRUE(plat.notices.wait_until([&] { return tnc_waiting(app) > 9; }));
    receive_packet(app);
    if (app.tables.latest.count() < 2) {
        // The second line may still have been on its way: the next pass takes it.
        plat.notices.wait_until([&] { return tnc_waiting(app) > 0; }, 1000);
        receive_packet(app);
    }
    EXPECT_EQ(rtrim(app.tables.latest.record(1)), "W1AW      230715 Hello over a real line");
    EXPECT_EQ(rtrim(app.tables.latest[1].raw_header), "W1AW>KOVA,RELAY*:");
    EXPECT_EQ(rtrim(app.tables.latest.record(2)), "K1XYZ     230715 Second");
}

TEST_F(RealPort, CommandModeExchangeAndPathReadBack) {
    initialize_tnc(app);
    app.link.pending_command = "BT hello";
    command_mode_exchange(app);
    EXPECT_NE(plat.screen().row_text(1).substr(59, 20), std::string(kNotRespondingBanner));
    auto lines = peer->lines();
    ASSERT_GE(lines.size(), 4u);
    std::vector<std::string> tail(lines.end() - 4, lines.end());
    EXPECT_EQ(tail, (std::vector<std::string>{"MYCALL W1ABC", "D", "BT hello", "conv"}));

    attention(app, true);
    delay(app, 0.1);
    flush(app);
    send_line(app, "UN ");
    read_line(app);
    EXPECT_EQ(path_from_unproto_answer(app.link.line), std::optional<std::string>("RELAY,WIDE"));
}

// A flood of 10,000 monitor lines (about 400 KB at once) over the pty, then
// one more: the reader takes from the pty only while the 2048-byte buffer
// has room, so every line reaches the link whole and in order.
TEST_F(RealPort, FloodOfTenThousandLinesIsTakenWholeAndInOrder) {
    std::vector<std::string> sent;
    std::string flood;
    for (int i = 0; i < 10000; ++i) {
        sent.push_back("K" + std::to_string(i) + ">APRS,WIDE2-1:!4903.50N/07201.75W-line " + std::to_string(i));
        flood += sent.back() + "\r\n";
    }
    sent.push_back("K1OK>BEACON:after the flood");
    flood += sent.back() + "\r\n";
    std::thread writer([&] { peer->say(flood); });
    std::vector<std::string> got;
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (got.size() < sent.size() && std::chrono::steady_clock::now() < until) {
        if (read_line(app, 30)) got.push_back(app.link.line);
    }
    writer.join();
    ASSERT_EQ(got.size(), sent.size());
    EXPECT_TRUE(got == sent);
    EXPECT_EQ(app.link.resyncs, 0u);
    EXPECT_EQ(app.channels.tnc->status().lost, 0u);
}

}  // namespace
}  // namespace kova
