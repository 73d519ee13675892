#pragma once
// The platform of the tests over a real line: the wall clock, no keys, no
// sound, and the channel's input notices to wait on.
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

#include "platform/serial_test_util.h"
#include "platform/wall_clock.h"

namespace kova::test {

// Everything but the wait, which a test may need to end differently.
class WallPlatformBase : public Platform {
public:
    WallClock clk;
    Notices notices;
    void set_screen_mode(ScreenMode m) override { screen_.set_mode(m, Font{}); }
    std::string read_key() override { return ""; }
    Clock& clock() override { return clk; }
    void tone(double, double) override {}
    void beep() override {}
    std::unique_ptr<SerialChannel> open_serial(std::string_view, int) override { return nullptr; }
};

// Waits block on the wall clock and end at each input notice of the channel.
class WallPlatform : public WallPlatformBase {
public:
    void wait_event(double max_seconds) override {
        int seen = notices.seen();
        std::unique_lock<std::mutex> lock(notices.mu);
        notices.cv.wait_for(lock, std::chrono::duration<double>(std::max(max_seconds, 0.0)),
                            [&] { return notices.count != seen; });
    }
};

// One read of a peer thread's loop: what came on fd within poll_ms, at most
// size bytes; 0 or less when nothing came.
inline ssize_t read_within(int fd, char* buf, size_t size, int poll_ms = 20) {
    pollfd p{fd, POLLIN, 0};
    if (poll(&p, 1, poll_ms) <= 0) return 0;
    return read(fd, buf, size);
}

}  // namespace kova::test
