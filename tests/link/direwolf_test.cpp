// The link through a real software TNC: direwolf, fed AFSK audio made by
// gen_packets on its standard input and reached through its KISS TCP port
// as "kiss:tcp:127.0.0.1:PORT". direwolf is only the radio modem here: what
// it heard comes back as KISS frames, what it sent shows in its log as
// "[0L] SRC>DEST,DIGI:info".
//
// Receive: each packet's audio goes in alone and is fed again (at most three
// times) until its monitor line was read, so the tables end up as from one
// pass of the lines, which a simulated TNC then gets for comparison.
// Transmit: the command-mode exchange and one report line each, as the
// transmission does; the log must show every report with the own call and
// the unproto path, and none of the commands.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "support/table_rows.h"
#include "base/numbers.h"
#include "app/ports.h"
#include "link/link_platform.h"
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

namespace fs = std::filesystem;
using SteadyClock = std::chrono::steady_clock;

constexpr int kSampleRate = 44100;
constexpr auto kStartDeadline = std::chrono::seconds(30);
constexpr auto kPacketDeadline = std::chrono::seconds(15);
constexpr int kFeedTries = 3;

bool have(const char* program) {
    return std::system(("command -v " + std::string(program) + " >/dev/null 2>&1").c_str()) == 0;
}

std::string read_file(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// A port no one listens on, in the range direwolf takes (it refuses ports
// above 49151, where most of Linux's ephemeral ports lie).
int free_port() {
    static unsigned seed = unsigned(getpid()) * 2654435761u ^ unsigned(SteadyClock::now().time_since_epoch().count());
    for (;;) {
        seed = seed * 1103515245u + 12345u;
        int port = 20000 + int((seed >> 8) % 29000);
        int s = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_ANY);
        a.sin_port = htons(uint16_t(port));
        bool ok = bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        if (ok) return port;
    }
}

// The samples of a WAV file: the "data" chunk, found by walking the chunks.
std::string wav_samples(const std::string& wav) {
    size_t at = 12;
    while (at + 8 <= wav.size()) {
        uint32_t n = uint8_t(wav[at + 4]) | uint8_t(wav[at + 5]) << 8 | uint8_t(wav[at + 6]) << 16 |
                     uint32_t(uint8_t(wav[at + 7])) << 24;
        if (wav.compare(at, 4, "data") == 0) return wav.substr(at + 8, n);
        at += 8 + n + (n & 1);
    }
    return {};
}

using test::WallPlatform;

// direwolf on a free KISS port, its standard input a pipe the test holds
// open (it ends at the end of its input), its output in a log file.
class Direwolf {
public:
    Direwolf() {
        char tmpl[] = "/tmp/kova-direwolf-XXXXXX";
        if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
        dir = tmpl;
        // A port taken between the look-up and direwolf's bind: another one.
        for (int attempt = 0; attempt < 5 && !started(); ++attempt) start();
    }
    ~Direwolf() {
        stop();
        std::error_code ec;
        if (!::testing::Test::HasFailure()) fs::remove_all(dir, ec);
    }

    bool started() const { return ready_; }
    std::string log() const { return read_file(dir / "dw.log"); }
    bool log_has(const std::string& text) const { return log().find(text) != std::string::npos; }
    // Waits until the log holds text; gives up early when it holds refusal.
    bool wait_log(const std::string& text, std::chrono::seconds limit = kPacketDeadline,
                  const std::string& refusal = "") const {
        auto until = SteadyClock::now() + limit;
        while (!log_has(text)) {
            if (SteadyClock::now() > until || !alive()) return log_has(text);
            if (!refusal.empty() && log_has(refusal)) return false;
            usleep(20000);
        }
        return true;
    }
    void feed(const std::string& samples) { test::write_fd(audio_, samples); }
    bool alive() const { return pid_ > 0 && waitpid(pid_, nullptr, WNOHANG) == 0; }

    // The audio of one monitor line, made by gen_packets.
    std::string packet_audio(const std::string& line) {
        fs::path txt = dir / ("p" + std::to_string(n_) + ".txt"), wav = dir / ("p" + std::to_string(n_) + ".wav");
        ++n_;
        // gen_packets keeps a line end inside the packet: none at the end.
        std::ofstream(txt, std::ios::binary) << line;
        std::string cmd = "gen_packets -r " + std::to_string(kSampleRate) + " -o " + wav.string() + " " +
                          txt.string() + " >/dev/null 2>&1";
        if (std::system(cmd.c_str()) != 0) return {};
        return wav_samples(read_file(wav));
    }

    fs::path dir;
    int port = 0;

private:
    void start() {
        stop();
        port = free_port();
        std::ofstream(dir / "dw.conf") << "ADEVICE stdin null\nARATE " << kSampleRate
                                       << "\nCHANNEL 0\nMYCALL N0TST\nKISSPORT " << port << "\nAGWPORT 0\n";
        int pipefd[2];
        if (pipe2(pipefd, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
        std::string conf = (dir / "dw.conf").string(), logp = (dir / "dw.log").string();
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipefd[0], 0);
            int out = open(logp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(out, 1);
            dup2(out, 2);
            execlp("direwolf", "direwolf", "-c", conf.c_str(), "-t", "0", "-q", "d", (char*)nullptr);
            _exit(127);
        }
        close(pipefd[0]);
        audio_ = pipefd[1];
        std::string ready = "Ready to accept KISS TCP client application 0 on port " + std::to_string(port) + " ";
        ready_ = wait_log(ready, kStartDeadline, "Bind failed") && !log_has("Invalid port");
    }
    void stop() {
        if (audio_ >= 0) close(audio_);  // the end of its input ends it
        audio_ = -1;
        if (pid_ <= 0) return;
        auto until = SteadyClock::now() + std::chrono::seconds(5);
        while (waitpid(pid_, nullptr, WNOHANG) == 0) {
            if (SteadyClock::now() > until) {
                kill(pid_, SIGKILL);
                waitpid(pid_, nullptr, 0);
                break;
            }
            usleep(20000);
        }
        pid_ = -1;
        ready_ = false;
    }

    pid_t pid_ = -1;
    int audio_ = -1;
    bool ready_ = false;
    int n_ = 0;
};

class DirewolfLink : public ::testing::Test {
protected:
    void SetUp() override {
        if (!have("direwolf") || !have("gen_packets")) GTEST_SKIP() << "direwolf is not installed (scripts/install-deps.sh)";
        dw = std::make_unique<Direwolf>();
        ASSERT_TRUE(dw->started()) << dw->log();
        Settings& s = app.settings;
        s.own_call = "W1ABC    ";
        s.tnc_present = true;
        s.unproto_path = "RELAY,WIDE";
        test::set_time_group(app, "151200");
        auto& t = app.tables;
        set_row(t.posits, 0, fit(s.own_call + " 151200 z151200/0000.00N/00000.00W/Default Posit", 80));
        set_row(t.latest, 0, fit(s.own_call + " 151200 z151200/KOVA 3.08 on line.", 128));

        Options options;
        options.ports = {{"COM1:", "kiss:tcp:127.0.0.1:" + std::to_string(dw->port)}, {"COM2:", "none"}};
        auto until = SteadyClock::now() + kStartDeadline;
        while (!app.channels.tnc) {
            try {
                app.channels.tnc = open_channel(options, device_string("COM1:", "9600"), kTncBuffer, plat.clk,
                                            plat.notices.hook());
            } catch (const PlatformError& e) {
                ASSERT_LT(SteadyClock::now(), until) << e.what();
                usleep(100000);
            }
        }
        ASSERT_TRUE(dw->wait_log("Attached to KISS TCP client application 0", kStartDeadline)) << dw->log();
        initialize_tnc(app);
        // The answers of the initialization, drained as start-up does.
        flush(app);
    }

    // True once a station's entry holds the header of the line.
    bool header_kept(const std::string& line) {
        std::string header = line.substr(0, line.find(':') + 1);
        for (int i = 1; i <= app.tables.latest.count(); ++i)
            if (rtrim(app.tables.latest[i].raw_header) == header) return true;
        return false;
    }

    WallPlatform plat;
    App app{plat};
    std::unique_ptr<Direwolf> dw;
};

TEST_F(DirewolfLink, HeardStationsFillTheTablesAsFromTheSimulatedTnc) {
    const std::vector<std::string> lines = {
        "N1ABC>KOVA,RELAY*,WIDE:@011230/4012.34N/10530.12W>/045/030/Mobile",   // position, relayed
        "N3QRS-9>KOVA:!4012.34N/10530.12W-Home station",                       // untimed position
        "N0ABC-7>KOVA,WIDE*:DOG      *011230/4012.34N/10530.12W'Lost dog",      // object
        "K2DEF>BEACON:Net tonight at 8 on the club repeater",                    // status text
        "K1XYZ-15>KOVA:W1ABC    :Are you on tonight?{12",                        // message to the own call
        "N4GRD>KOVA,RELAY,WIDE*:[FM18]Grid report",                               // grid, two hops used
    };
    // The own call set, as the first beacon's exchange does: the message's
    // acknowledgement then goes out as a frame.
    command_mode_exchange(app);
    for (const std::string& line : lines) {
        std::string audio = dw->packet_audio(line);
        ASSERT_FALSE(audio.empty()) << "gen_packets made nothing of " << line;
        std::string silence(size_t(kSampleRate), '\0');  // half a second of 16-bit samples
        bool heard = false;
        for (int attempt = 0; attempt < kFeedTries && !heard; ++attempt) {
            dw->feed(silence + audio + silence);
            auto until = SteadyClock::now() + kPacketDeadline;
            while (!heard && SteadyClock::now() < until) {
                plat.wait_event(0.5);
                if (tnc_waiting(app) > 0) receive_packet(app);
                heard = header_kept(line);
            }
        }
        ASSERT_TRUE(heard) << "never heard: " << line << "\nlast line: " << app.link.line << "\n" << dw->log();
    }

    // The same lines from the simulated TNC.
    test::LinkRig sim(nullptr, "W1ABC");
    for (const std::string& line : lines) process_monitor_line(sim.app, line);
    const StationTables &got = app.tables, &want = sim.app.tables;
    EXPECT_EQ(got.latest.count(), want.latest.count());
    EXPECT_EQ(got.posits.count(), want.posits.count());
    EXPECT_EQ(got.all_index, want.all_index);
    for (int i = 0; i <= want.latest.count(); ++i) {
        EXPECT_EQ(got.latest.record(i), want.latest.record(i)) << "LATEST " << i;
        EXPECT_EQ(got.latest[i].raw_header, want.latest[i].raw_header) << "header " << i;
    }
    for (int i = 0; i <= want.posits.count(); ++i) EXPECT_EQ(got.posits.record(i), want.posits.record(i)) << "POSITS " << i;
    for (int i = 0; i <= want.all_index; ++i) EXPECT_EQ(got.all[i], want.all[i]) << "ALL " << i;
    // And the lines did make stations: every sender's header is kept, the
    // positions and the object are in POSITS.
    for (const std::string& line : lines) EXPECT_TRUE(header_kept(line)) << line;
    // The message to the own call was acknowledged on the air.
    EXPECT_TRUE(dw->wait_log("[0L] W1ABC>KOVA,RELAY,WIDE:K1XYZ-15 :ack")) << dw->log();
    std::string posits;
    for (int i = 1; i <= got.posits.count(); ++i) posits += got.posits.record(i).substr(0, 10) + "|";
    EXPECT_EQ(posits, "N1ABC     |N3QRS-9   |DOG       |N4GRD     |");
}

TEST_F(DirewolfLink, ReportsGoOutAsFramesAndCommandsStayHome) {
    const std::vector<std::string> reports = {
        "KOVA 3.08 on line.",                                          // beacon
        "z151200/4012.34N/10530.12W/Default Posit",                   // own position
        "DOG      *151200/4012.34N/10530.12W'Lost dog",               // object
        "K1XYZ    :Are you on tonight?{12",                            // message
    };
    app.link.pending_command = "BT KOVA beacon text";
    for (const std::string& r : reports) {
        command_mode_exchange(app);
        EXPECT_NE(plat.screen().row_text(1).substr(59, 20), std::string(kNotRespondingBanner));
        send_line(app, r);
        ASSERT_TRUE(dw->wait_log("[0L] W1ABC>KOVA,RELAY,WIDE:" + r)) << dw->log();
    }
    // Only the four reports went on the air, in order.
    std::vector<std::string> sent;
    std::istringstream log(dw->log());
    for (std::string l; std::getline(log, l);)
        if (l.rfind("[0L] ", 0) == 0) sent.push_back(l.substr(5));
    std::vector<std::string> want;
    for (const auto& r : reports) want.push_back("W1ABC>KOVA,RELAY,WIDE:" + r);
    EXPECT_EQ(sent, want);
}

}  // namespace
}  // namespace kova
