#include "platform/serial_posix.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <linux/serial.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/errors.h"
#include "platform/receive_buffer.h"

namespace kova {

namespace {

// A write that cannot get rid of its bytes in this time is a device fault.
constexpr int kWriteTimeoutMs = 10000;
constexpr int kConnectTimeoutMs = 5000;
constexpr size_t kReadChunk = 4096;

std::string errno_text() { return std::strerror(errno); }

// One device on a file descriptor with its receive buffer and reader
// thread. The reader takes from the operating system only while the
// buffer has room, so a flood waits in the kernel (and in TCP's flow
// control) instead of being thrown away. When the device goes away the
// reader marks the break in the input, closes it and reopens it every
// retry period, waiting on its wake pipe in between.
class FdChannel : public StreamChannel {
public:
    FdChannel(std::string name, const StreamOptions& o)
        : name_(std::move(name)), buf_(size_t(std::max(o.buffer_size, 1))), notify_(o.notify),
          retry_seconds_(o.retry_seconds > 0 ? o.retry_seconds : kRetrySeconds), greeting_(o.greeting),
          greeting_fn_(o.greeting_fn), retry_max_seconds_(std::max(o.retry_max_seconds, retry_seconds_)),
          silence_seconds_(o.silence_seconds), wait_for_device_(o.wait_for_device) {
        next_retry_ = retry_seconds_;
        state_.retry_seconds = retry_seconds_;
        state_.retry_max_seconds = o.retry_max_seconds > retry_seconds_ ? o.retry_max_seconds : 0;
    }
    ~FdChannel() override { shut(); }

    int waiting() override {
        std::lock_guard<std::mutex> lock(mu_);
        check_open();
        if (buf_.readable() == 0) {
            auto gap = buf_.pass_gap();
            if (gap.at && gap.lost > 0)
                throw PlatformError(kErrCommBufferOverflow, name_ + ": " + std::to_string(gap.lost) +
                                                                " bytes lost by the device");
        }
        return int(buf_.readable());
    }

    std::string take(int n) override {
        std::string out;
        {
            std::lock_guard<std::mutex> lock(mu_);
            check_open();
            if (n <= 0) return {};
            out = buf_.take(size_t(n));
        }
        // A reader that stopped for want of room goes on.
        if (!out.empty() && paused_.exchange(false)) poke();
        return out;
    }

    void write(std::string_view text, bool cr) override {
        std::string data(text);
        if (cr) data.push_back('\r');
        std::lock_guard<std::mutex> wlock(wmu_);
        if (!open_) throw PlatformError(kErrBadFileNumber, name_ + ": channel not open");
        if (fd_ < 0) throw PlatformError(kErrDeviceIO, name_ + ": device not there (" + why_now() + ")");
        write_all(fd_, data);
    }

    void close() override { shut(); }

    void reconnect() override {
        if (!open_) return;
        relogin_ = true;
        poke();
    }

    PortStatus status() override {
        std::lock_guard<std::mutex> lock(mu_);
        PortStatus s = state_;
        s.breaks = buf_.gaps_passed();
        s.lost = buf_.bytes_lost();
        return s;
    }

protected:
    // Opens the device; returns the descriptor or -1 with a reason, setting
    // absent_ when the device is only not there yet. A wait inside (a TCP
    // connect) ends early when wake becomes readable.
    virtual int connect_fd(std::string& why, int wake) = 0;
    virtual ssize_t put(int fd, const char* p, size_t n) { return ::write(fd, p, n); }
    // Bytes the device itself lost since the last call (a serial driver's
    // overrun counts); 0 where the device cannot tell.
    virtual uint64_t device_losses(int) { return 0; }

    // Opens for the first time; failures are 52 (the program goes on without
    // the channel). Mended: a device missing at start-up was never tried
    // again; with wait_for_device the channel starts lost instead, to be
    // reopened by the reader like one that went away.
    void open_first() {
        std::string why;
        absent_ = false;
        int fd = connect_fd(why, -1);
        bool wait = fd < 0 && wait_for_device_ && absent_;
        if (fd < 0 && !wait) throw PlatformError(kErrBadFileNumber, name_ + ": " + why);
        int pipefd[2];
        if (::pipe2(pipefd, O_CLOEXEC | O_NONBLOCK) != 0) {
            ::close(fd);
            throw PlatformError(kErrBadFileNumber, name_ + ": " + errno_text());
        }
        wake_read_ = pipefd[0];
        wake_write_ = pipefd[1];
        if (wait) {
            state_.up = false;
            state_.why = why;
            state_.open_failure = name_ + ": " + why;
        } else {
            try {
                greet(fd);
            } catch (const PlatformError& e) {
                ::close(fd);
                throw PlatformError(kErrBadFileNumber, e.what());
            }
        }
        fd_ = fd;
        open_ = true;
        reader_ = std::thread([this] { reader_loop(); });
    }

private:
    void check_open() {
        if (!open_) throw PlatformError(kErrBadFileNumber, name_ + ": channel not open");
    }

    std::string why_now() {
        std::lock_guard<std::mutex> lock(mu_);
        return state_.why;
    }

    void write_all(int fd, const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = put(fd, data.data() + done, data.size() - done);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{fd, POLLOUT, 0};
                int r = ::poll(&p, 1, kWriteTimeoutMs);
                if (r == 0) throw PlatformError(kErrDeviceIO, name_ + ": write timed out");
                if (r < 0 && errno != EINTR) throw PlatformError(kErrDeviceIO, name_ + ": " + errno_text());
                if (r > 0 && (p.revents & (POLLERR | POLLHUP)) && !(p.revents & POLLOUT))
                    throw PlatformError(kErrDeviceIO, name_ + ": device went away");
                continue;
            }
            // The reader notices the loss itself and starts reopening.
            throw PlatformError(kErrDeviceIO, name_ + ": " + (n < 0 ? errno_text() : "nothing written"));
        }
    }

    void greet(int fd) {
        std::string g = greeting_fn_ ? greeting_fn_() : greeting_;
        if (!g.empty()) write_all(fd, g);
        connected_at_ = std::chrono::steady_clock::now();
    }

    void poke() {
        char c = 1;
        (void)!::write(wake_write_, &c, 1);
    }

    void drain_wake() {
        char b[64];
        while (::read(wake_read_, b, sizeof b) > 0) {
        }
    }

    void shut() {
        if (reader_.joinable()) {
            stopping_ = true;
            poke();
            reader_.join();
        }
        std::lock_guard<std::mutex> wlock(wmu_);
        for (int* f : {&fd_, &wake_read_, &wake_write_}) {
            if (*f >= 0) ::close(*f);
            *f = -1;
        }
        std::lock_guard<std::mutex> lock(mu_);
        open_ = false;
    }

    void tell() {
        if (notify_) notify_();
    }

    // Reads while the device is there; returns why it went away, "" when
    // the channel is being closed.
    std::string read_until_lost(int fd) {
        std::vector<char> chunk(kReadChunk);
        auto last_input = std::chrono::steady_clock::now();
        for (;;) {
            size_t room;
            {
                std::lock_guard<std::mutex> lock(mu_);
                room = buf_.room();
                if (room == 0) paused_ = true;
            }
            // Mended: what did not fit used to be thrown away; now the
            // device's input waits in the kernel until there is room.
            // No room: only the wake pipe is watched (take() pokes it), so a
            // hang-up pending on the device cannot make poll spin.
            pollfd p[2] = {{room > 0 ? fd : -1, POLLIN, 0}, {wake_read_, POLLIN, 0}};
            int timeout = -1;
            if (silence_seconds_ > 0 && room > 0) {
                // A full buffer is the program's delay, not the device's silence.
                double quiet = std::chrono::duration<double>(std::chrono::steady_clock::now() - last_input).count();
                if (quiet >= silence_seconds_) return silence_text();
                timeout = int((silence_seconds_ - quiet) * 1000) + 1;
            }
            int r = ::poll(p, 2, timeout);
            if (r < 0) {
                if (errno == EINTR) continue;
                return errno_text();
            }
            if (p[1].revents) {
                drain_wake();
                if (stopping_) return {};
                if (relogin_) return kRelogin;
            }
            if (room == 0) {
                last_input = std::chrono::steady_clock::now();
                continue;
            }
            if (p[0].revents & (POLLIN | POLLHUP | POLLERR)) {
                ssize_t n = ::read(fd, chunk.data(), std::min(room, chunk.size()));
                if (n > 0) {
                    last_input = std::chrono::steady_clock::now();
                    uint64_t lost = device_losses(fd);
                    {
                        std::lock_guard<std::mutex> lock(mu_);
                        // Where in the chunk the device lost bytes is not
                        // known; the gap goes in front of it.
                        if (lost > 0) buf_.mark_gap(lost);
                        buf_.push(std::string_view(chunk.data(), size_t(n)));
                    }
                    tell();
                    continue;
                }
                if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
                return n == 0 ? "end of stream" : errno_text();
            }
            if (p[0].revents & POLLNVAL) return "descriptor closed";
        }
    }

    void reader_loop() {
        int fd;
        {
            std::lock_guard<std::mutex> wlock(wmu_);
            fd = fd_;
        }
        // Started without its device: first wait for it to appear.
        if (fd < 0 && (fd = reconnect_after_wait()) < 0) return;
        while (!stopping_) {
            std::string why = read_until_lost(fd);
            if (stopping_) return;
            {
                std::lock_guard<std::mutex> wlock(wmu_);
                ::close(fd_);
                fd_ = -1;
            }
            if (why == kRelogin) {
                // Asked for: at once, and no loss unless it fails.
                relogin_ = false;
                {
                    std::lock_guard<std::mutex> lock(mu_);
                    buf_.mark_gap(0);
                }
                fd = connect_now(why);
                if (fd >= 0) continue;
            }
            // Mended: a lost device went unnoticed until a write; now it is
            // said at once and reopened every retry period.
            double lasted = std::chrono::duration<double>(std::chrono::steady_clock::now() - connected_at_).count();
            if (lasted >= retry_max_seconds_) next_retry_ = retry_seconds_;
            {
                std::lock_guard<std::mutex> lock(mu_);
                buf_.mark_gap(0);  // the line in progress is broken off
                state_.up = false;
                ++state_.losses;
                state_.why = why;
            }
            tell();
            fd = reconnect_after_wait();
            if (fd < 0) return;
        }
    }

    // One try; the descriptor, or -1 with why.
    int connect_now(std::string& why) {
        int fd = connect_fd(why, wake_read_);
        if (fd < 0) return -1;
        std::lock_guard<std::mutex> wlock(wmu_);
        try {
            greet(fd);
        } catch (const PlatformError& e) {
            why = e.what();
            ::close(fd);
            return -1;
        }
        fd_ = fd;
        return fd;
    }

    std::string silence_text() const {
        return "nothing heard for " + std::to_string(int(silence_seconds_)) + " s";
    }

    static constexpr const char* kRelogin = "\x01relogin";

    // Tries after each retry wait (growing up to the longest one) until the
    // device is back; -1 when closing.
    int reconnect_after_wait() {
        for (;;) {
            double wait = next_retry_;
            next_retry_ = std::min(next_retry_ * 2, retry_max_seconds_);
            auto until = std::chrono::steady_clock::now() + std::chrono::duration<double>(wait);
            for (;;) {
                // A poke from take() while down, or a reconnect asked for,
                // does not shorten the wait.
                auto left = std::chrono::duration<double>(until - std::chrono::steady_clock::now()).count();
                if (left <= 0) break;
                pollfd p{wake_read_, POLLIN, 0};
                int r = ::poll(&p, 1, int(left * 1000) + 1);
                if (r > 0) drain_wake();
                if (stopping_) return -1;
            }
            relogin_ = false;
            std::string why;
            int fd = connect_now(why);
            if (stopping_) {
                if (fd >= 0) {
                    std::lock_guard<std::mutex> wlock(wmu_);
                    ::close(fd_);
                    fd_ = -1;
                }
                return -1;
            }
            if (fd < 0) {
                std::lock_guard<std::mutex> lock(mu_);
                state_.why = why;
                continue;
            }
            {
                std::lock_guard<std::mutex> lock(mu_);
                state_.up = true;
                ++state_.returns;
            }
            tell();
            return fd;
        }
    }

protected:
    std::string name_;
    bool absent_ = false;  // the last connect_fd failed only for want of the device

private:
    std::mutex mu_;   // the buffer and the state
    std::mutex wmu_;  // the descriptor and writes to it
    ReceiveBuffer buf_;
    PortStatus state_;
    bool open_ = false;
    std::atomic<bool> stopping_{false};
    std::atomic<bool> paused_{false};
    int fd_ = -1, wake_read_ = -1, wake_write_ = -1;
    std::thread reader_;
    InputNotify notify_;
    double retry_seconds_;
    std::string greeting_;
    std::function<std::string()> greeting_fn_;
    double retry_max_seconds_;
    double silence_seconds_;
    double next_retry_;
    std::atomic<bool> relogin_{false};
    std::chrono::steady_clock::time_point connected_at_ = std::chrono::steady_clock::now();
    bool wait_for_device_;
};

bool speed_constant(int speed, speed_t& out) {
    static const std::pair<int, speed_t> table[] = {
        {50, B50},         {75, B75},         {110, B110},       {134, B134},       {150, B150},
        {200, B200},       {300, B300},       {600, B600},       {1200, B1200},     {1800, B1800},
        {2400, B2400},     {4800, B4800},     {9600, B9600},     {19200, B19200},   {38400, B38400},
        {57600, B57600},   {115200, B115200}, {230400, B230400}, {460800, B460800}, {500000, B500000},
        {576000, B576000}, {921600, B921600}, {1000000, B1000000},
    };
    for (auto& [s, c] : table)
        if (s == speed) {
            out = c;
            return true;
        }
    return false;
}

class TtyChannel : public FdChannel {
public:
    TtyChannel(std::string path, speed_t speed, const StreamOptions& o)
        : FdChannel(path, o), path_(std::move(path)), speed_(speed) {
        open_first();
    }

protected:
    int connect_fd(std::string& why, int) override {
        int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            // No device node (an adapter not plugged in, a pty not made yet).
            absent_ = errno == ENOENT || errno == ENODEV || errno == ENXIO;
            why = errno_text();
            return -1;
        }
        termios t{};
        if (::tcgetattr(fd, &t) != 0) {
            why = "not a serial device (" + errno_text() + ")";
            ::close(fd);
            return -1;
        }
        ::cfmakeraw(&t);
        t.c_cflag &= ~(CSIZE | PARENB | CSTOPB | CRTSCTS);
        t.c_cflag |= CS8 | CLOCAL | CREAD;
        t.c_iflag &= ~(IXON | IXOFF | IXANY);
        t.c_cc[VMIN] = 1;
        t.c_cc[VTIME] = 0;
        ::cfsetispeed(&t, speed_);
        ::cfsetospeed(&t, speed_);
        if (::tcsetattr(fd, TCSANOW, &t) != 0) {
            why = "cannot set the line (" + errno_text() + ")";
            ::close(fd);
            return -1;
        }
        counts_known_ = false;
        return fd;
    }

    // The driver's overrun counters: bytes the UART or the tty buffer lost
    // because nobody took them in time. Pseudo-terminals have none.
    uint64_t device_losses(int fd) override {
        serial_icounter_struct c{};
        if (::ioctl(fd, TIOCGICOUNT, &c) != 0) return 0;
        uint64_t total = uint64_t(c.overrun) + uint64_t(c.buf_overrun);
        uint64_t lost = counts_known_ && total > last_count_ ? total - last_count_ : 0;
        counts_known_ = true;
        last_count_ = total;
        return lost;
    }

private:
    std::string path_;
    speed_t speed_;
    bool counts_known_ = false;
    uint64_t last_count_ = 0;
};

class TcpChannel : public FdChannel {
public:
    TcpChannel(std::string host, std::string port, const StreamOptions& o)
        : FdChannel(host + ":" + port, o), host_(std::move(host)), port_(std::move(port)) {
        open_first();
    }

protected:
    int connect_fd(std::string& why, int wake) override {
        absent_ = false;
        if (host_.empty()) {  // a malformed target, not a server that is not up yet
            why = "no host named";
            return -1;
        }
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        int rc = ::getaddrinfo(host_.c_str(), port_.c_str(), &hints, &list);
        if (rc != 0) {
            absent_ = rc == EAI_AGAIN;  // the name server may answer later
            why = ::gai_strerror(rc);
            return -1;
        }
        int fd = -1;
        why = "cannot connect";
        for (addrinfo* a = list; a && fd < 0; a = a->ai_next) {
            int s = ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
            if (s < 0) continue;
            int r = ::connect(s, a->ai_addr, a->ai_addrlen);
            if (r != 0 && errno == EINPROGRESS) {
                pollfd p[2] = {{s, POLLOUT, 0}, {wake, POLLIN, 0}};
                r = ::poll(p, wake >= 0 ? 2 : 1, kConnectTimeoutMs);
                if (r > 0 && !p[0].revents) r = 0;  // being closed
                int err = 0;
                socklen_t len = sizeof err;
                if (r >= 1 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
                    r = 0;
                } else {
                    errno = r == 0 ? ETIMEDOUT : err;
                    r = -1;
                }
            }
            if (r == 0) {
                int one = 1;
                ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                // Mended: a peer that vanished without closing (a pulled
                // network cable, a machine switched off) was never noticed.
                int idle = kKeepIdleSeconds, interval = kKeepIntervalSeconds, probes = kKeepProbes;
                unsigned int unacked_ms = unsigned(kKeepIdleSeconds + kKeepIntervalSeconds * kKeepProbes) * 1000u;
                ::setsockopt(s, SOL_SOCKET, SO_KEEPALIVE, &one, sizeof one);
                ::setsockopt(s, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
                ::setsockopt(s, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
                ::setsockopt(s, IPPROTO_TCP, TCP_KEEPCNT, &probes, sizeof probes);
                ::setsockopt(s, IPPROTO_TCP, TCP_USER_TIMEOUT, &unacked_ms, sizeof unacked_ms);
                fd = s;
            } else {
                // Nobody listening yet, or the host not reachable yet.
                int e = errno;
                absent_ = absent_ || e == ECONNREFUSED || e == ETIMEDOUT || e == EHOSTUNREACH ||
                          e == ENETUNREACH || e == EHOSTDOWN || e == ENETDOWN || e == ECONNRESET;
                why = errno_text();
                ::close(s);
            }
        }
        ::freeaddrinfo(list);
        return fd;
    }

    // No SIGPIPE when the peer has gone; the write reports 57 instead.
    ssize_t put(int fd, const char* p, size_t n) override { return ::send(fd, p, n, MSG_NOSIGNAL); }

private:
    std::string host_, port_;
};

}  // namespace

std::unique_ptr<SerialChannel> open_tty_channel(const std::string& path, int speed, const StreamOptions& o) {
    speed_t c;
    if (!speed_constant(speed, c))
        throw PlatformError(kErrBadFileNumber, path + ": unsupported speed " + std::to_string(speed));
    return std::make_unique<TtyChannel>(path, c, o);
}

std::unique_ptr<SerialChannel> open_tcp_channel(const std::string& host, const std::string& port,
                                                const StreamOptions& o) {
    return std::make_unique<TcpChannel>(host, port, o);
}

std::unique_ptr<StreamChannel> open_tcp_stream(const std::string& host, const std::string& port,
                                               const StreamOptions& o) {
    return std::make_unique<TcpChannel>(host, port, o);
}

std::unique_ptr<SerialChannel> open_tty_channel(const std::string& path, int speed, int buffer_size,
                                                InputNotify notify) {
    StreamOptions o;
    o.buffer_size = buffer_size;
    o.notify = std::move(notify);
    return open_tty_channel(path, speed, o);
}

std::unique_ptr<SerialChannel> open_tcp_channel(const std::string& host, const std::string& port,
                                                int buffer_size, InputNotify notify) {
    StreamOptions o;
    o.buffer_size = buffer_size;
    o.notify = std::move(notify);
    return open_tcp_channel(host, port, o);
}

}  // namespace kova
