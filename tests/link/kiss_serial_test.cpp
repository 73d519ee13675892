// A KISS TNC on a serial line ("kiss:/dev/ttyX"): a socat pseudo-terminal
// pair, the program's end opened through the channel factory at the
// configured speed, a small peer on the other end that speaks KISS only.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "support/table_rows.h"
#include "base/numbers.h"
#include "app/ports.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "platform/channels.h"
#include "platform/kiss_channel.h"
#include "platform/kiss_frame.h"
#include "platform/serial_test_util.h"
#include "platform/wall_clock.h"
#include "stations/tables.h"
#include "ui/notices.h"
#include "base/channels.h"
#include "support/app_setup.h"
#include "support/wall_platform.h"

namespace kova {
namespace {

using test::WallPlatform;

// The KISS TNC: keeps the frames it is sent (as monitor lines, or the
// decoder's tag) and sends the frames it is told to.
class KissPeer {
public:
    explicit KissPeer(int fd) : fd_(fd), thread_([this] { run(); }) {}
    ~KissPeer() {
        stop_ = true;
        thread_.join();
        close(fd_);
    }
    std::vector<std::string> frames() {
        std::lock_guard<std::mutex> lock(mu_);
        return frames_;
    }
    size_t bytes_in() { return bytes_; }
    void hear(const std::string& monitor_line) {
        test::write_fd(fd_, kiss::kiss_wrap(kiss::encode_ui(*kiss::parse_monitor_line(monitor_line))));
    }

private:
    void run() {
        kiss::Unframer u;
        while (!stop_) {
            char buf[512];
            ssize_t n = test::read_within(fd_, buf, sizeof buf);
            if (n <= 0) continue;
            bytes_ += size_t(n);
            std::vector<kiss::Unframer::Frame> got;
            u.feed(std::string_view(buf, size_t(n)), got);
            std::lock_guard<std::mutex> lock(mu_);
            for (auto& f : got) {
                auto d = kiss::decode_ax25(f.data);
                frames_.push_back(std::to_string(f.type) + " " +
                                  (d.fault == kiss::Fault::None ? kiss::monitor_line(d.frame)
                                                                : std::string(kiss::fault_tag(d.fault))));
            }
        }
    }

    int fd_;
    std::atomic<bool> stop_{false};
    std::atomic<size_t> bytes_{0};
    std::mutex mu_;
    std::vector<std::string> frames_;
    std::thread thread_;
};

// Takes what the TNC sends until the table holds count stations (10 s at
// most).
void take_packets(App& app, WallPlatform& plat, int count) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (app.tables.latest.count() < count && std::chrono::steady_clock::now() < until) {
        plat.wait_event(0.5);
        if (tnc_waiting(app) > 0) receive_packet(app);
    }
}

TEST(KissSerial, TheLinkWorksThroughAKissTncOnAPty) {
    test::SocatPair pty;
    Options options;
    options.ports = {{"COM1:", "kiss:" + pty.a}, {"COM2:", "none"}};
    WallPlatform plat;
    App app{plat};
    app.settings.own_call = "W1ABC-9  ";
    app.settings.tnc_present = true;
    app.settings.unproto_path = "RELAY,WIDE2-1";
    test::set_time_group(app, "230715");
    app.channels.tnc = open_channel(options, device_string("COM1:", "4800"), kTncBuffer, plat.clk, plat.notices.hook());
    KissPeer peer(pty.open_b());

    initialize_tnc(app);
    flush(app);
    app.link.pending_command = "BT KOVA here";
    command_mode_exchange(app);
    EXPECT_NE(plat.screen().row_text(1).substr(59, 20), std::string(kNotRespondingBanner));
    send_line(app, "z230715/4012.34N/10530.12W/Default Posit");
    ASSERT_TRUE(plat.notices.wait_until([&] { return !peer.frames().empty(); }, 10000));
    // One data frame on port 0, and none of the commands: a KISS TNC would
    // send each as a packet.
    EXPECT_EQ(peer.frames(),
              (std::vector<std::string>{"0 W1ABC-9>KOVA,RELAY,WIDE2-1:z230715/4012.34N/10530.12W/Default Posit"}));
    EXPECT_EQ(peer.bytes_in(), kiss::kiss_wrap(kiss::encode_ui(*kiss::parse_monitor_line(
                                   "W1ABC-9>KOVA,RELAY,WIDE2-1:z230715/4012.34N/10530.12W/Default Posit")))
                                   .size());

    // The path read back as the path change does.
    attention(app, true);
    flush(app);
    send_line(app, "UN ");
    read_line(app);
    EXPECT_EQ(path_from_unproto_answer(app.link.line), std::optional<std::string>("RELAY,WIDE2-1"));
    send_line(app, "conv");

    peer.hear("W1AW>KOVA,RELAY*:Hello over a KISS line");
    peer.hear("K1XYZ-7>BEACON:Second");
    take_packets(app, plat, 2);
    EXPECT_EQ(rtrim(app.tables.latest.record(1)), "W1AW      230715 Hello over a KISS line");
    EXPECT_EQ(rtrim(app.tables.latest[1].raw_header), "W1AW>KOVA,RELAY*:");
    EXPECT_EQ(rtrim(app.tables.latest.record(2)), "K1XYZ-7   230715 Second");
}

// A KISS TNC not plugged in when the program starts: the port waits for it,
// and when it comes the TNC is initialized (the KISS channel keeps the path)
// and its frames are taken.
TEST(KissSerial, AKissTncPluggedInAfterTheStartIsInitializedAndHeard) {
    char tmpl[] = "/tmp/kova-late-XXXXXX";
    ASSERT_TRUE(mkdtemp(tmpl));
    std::string path = std::string(tmpl) + "/tnc";
    Options options;
    options.ports = {{"COM1:", "kiss:" + path}, {"COM2:", "none"}};
    WallPlatform plat;
    App app{plat};
    app.settings.own_call = "W1ABC-9  ";
    app.settings.tnc_present = true;
    app.settings.unproto_path = "RELAY,WIDE2-1";
    test::set_time_group(app, "230715");
    app.channels.tnc = open_channel(options, device_string("COM1:", "4800"), kTncBuffer, plat.clk, plat.notices.hook());
    auto* kiss = dynamic_cast<KissChannel*>(app.channels.tnc.get());
    ASSERT_TRUE(kiss);
    EXPECT_EQ(kiss->status().open_failure, path + ": No such file or directory");
    EXPECT_TRUE(tnc_port_down(app));
    initialize_tnc(app);  // as at start-up: nothing reaches a TNC that is not there
    EXPECT_EQ(kiss->unproto().find("RELAY,WIDE2-1"), std::string::npos);

    test::SocatPair pty(path);
    KissPeer peer(pty.open_b());
    ASSERT_TRUE(plat.notices.wait_until([&] { return !tnc_port_down(app); }, 20000));
    watch_tnc_port(app);
    EXPECT_EQ(rtrim(plat.screen().row_text(25)), "TNC port back.  TNC initialized again.");
    EXPECT_NE(kiss->unproto().find("RELAY,WIDE2-1"), std::string::npos) << kiss->unproto();
    EXPECT_FALSE(kiss->command_mode());

    peer.hear("W1AW>KOVA,RELAY*:Hello after the plug");
    take_packets(app, plat, 1);
    EXPECT_EQ(rtrim(app.tables.latest.record(1)), "W1AW      230715 Hello after the plug");
}

}  // namespace
}  // namespace kova
