#include "platform/serial_posix.h"

#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/errors.h"

namespace kova {

namespace {

// A write that cannot get rid of its bytes in this time is a device fault.
constexpr int kWriteTimeoutMs = 10000;
constexpr int kConnectTimeoutMs = 5000;

std::string errno_text() { return std::strerror(errno); }

// One open descriptor with its receive buffer and reader thread. When the
// device goes away (TCP peer closed, USB adapter unplugged) writes try to
// open it again once and report 57 if that fails, so the error trap's
// repeat can recover a glitch.
class FdChannel : public SerialChannel {
public:
    FdChannel(std::string name, int buffer_size, InputNotify notify)
        : name_(std::move(name)), capacity_(size_t(std::max(buffer_size, 1))),
          ring_(capacity_), notify_(std::move(notify)) {}
    ~FdChannel() override { shut(); }

    int waiting() override {
        std::lock_guard<std::mutex> lock(mu_);
        check_readable();
        return int(count_);
    }

    std::string take(int n) override {
        std::lock_guard<std::mutex> lock(mu_);
        check_readable();
        size_t k = n > 0 ? std::min(size_t(n), count_) : 0;
        std::string out;
        out.reserve(k);
        for (size_t i = 0; i < k; ++i) out.push_back(ring_[(head_ + i) % capacity_]);
        head_ = (head_ + k) % capacity_;
        count_ -= k;
        return out;
    }

    void write(std::string_view text, bool cr) override {
        if (!open_) throw PlatformError(kErrBadFileNumber, name_ + ": channel not open");
        std::string data(text);
        if (cr) data.push_back('\r');
        if (broken_) reopen();
        size_t done = 0;
        while (done < data.size()) {
            ssize_t n = put(fd_, data.data() + done, data.size() - done);
            if (n > 0) {
                done += size_t(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
                pollfd p{fd_, POLLOUT, 0};
                int r = ::poll(&p, 1, kWriteTimeoutMs);
                if (r == 0) throw PlatformError(kErrDeviceIO, name_ + ": write timed out");
                if (r < 0 && errno != EINTR) throw PlatformError(kErrDeviceIO, name_ + ": " + errno_text());
                if (r > 0 && (p.revents & (POLLERR | POLLHUP)) && !(p.revents & POLLOUT)) {
                    broken_ = true;
                    throw PlatformError(kErrDeviceIO, name_ + ": device went away");
                }
                continue;
            }
            std::string why = n < 0 ? errno_text() : "nothing written";
            broken_ = true;
            throw PlatformError(kErrDeviceIO, name_ + ": " + why);
        }
    }

    void close() override { shut(); }

protected:
    // Opens the device; returns the descriptor or -1 with a reason.
    virtual int connect_fd(std::string& why) = 0;
    virtual ssize_t put(int fd, const char* p, size_t n) { return ::write(fd, p, n); }

    // Opens for the first time; failures are 52 (the program goes on without
    // the channel).
    void open_first() {
        std::string why;
        int fd = connect_fd(why);
        if (fd < 0) throw PlatformError(kErrBadFileNumber, name_ + ": " + why);
        start(fd);
        open_ = true;
    }

private:
    void check_readable() {
        if (!open_) throw PlatformError(kErrBadFileNumber, name_ + ": channel not open");
        if (overflow_) {
            overflow_ = false;
            throw PlatformError(kErrCommBufferOverflow, name_ + ": receive buffer overflow");
        }
    }

    void start(int fd) {
        int pipefd[2];
        if (::pipe2(pipefd, O_CLOEXEC | O_NONBLOCK) != 0) {
            ::close(fd);
            throw PlatformError(kErrDeviceIO, name_ + ": " + errno_text());
        }
        fd_ = fd;
        wake_read_ = pipefd[0];
        wake_write_ = pipefd[1];
        broken_ = false;
        reader_ = std::thread([this, fd, w = wake_read_] { reader_loop(fd, w); });
    }

    void stop() {
        if (reader_.joinable()) {
            char c = 1;
            (void)!::write(wake_write_, &c, 1);
            reader_.join();
        }
        for (int* f : {&fd_, &wake_read_, &wake_write_}) {
            if (*f >= 0) ::close(*f);
            *f = -1;
        }
    }

    void reopen() {
        stop();
        std::string why;
        int fd = connect_fd(why);
        if (fd < 0) {
            broken_ = true;
            throw PlatformError(kErrDeviceIO, name_ + ": " + why);
        }
        start(fd);
    }

    void shut() {
        stop();
        std::lock_guard<std::mutex> lock(mu_);
        open_ = false;
    }

    void reader_loop(int fd, int wake) {
        std::vector<char> buf(4096);
        for (;;) {
            pollfd p[2] = {{fd, POLLIN, 0}, {wake, POLLIN, 0}};
            int r = ::poll(p, 2, -1);
            if (r < 0) {
                if (errno == EINTR) continue;
                break;
            }
            if (p[1].revents) return;
            if (p[0].revents & POLLIN) {
                ssize_t n = ::read(fd, buf.data(), buf.size());
                if (n > 0) {
                    push(buf.data(), size_t(n));
                    continue;
                }
                if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
                break;  // end of stream or a dead device
            }
            if (p[0].revents & (POLLHUP | POLLERR | POLLNVAL)) break;
        }
        broken_ = true;
        if (notify_) notify_();  // waits end; the next write opens the device again
    }

    void push(const char* p, size_t n) {
        {
            std::lock_guard<std::mutex> lock(mu_);
            size_t room = capacity_ - count_;
            size_t k = std::min(room, n);
            for (size_t i = 0; i < k; ++i) ring_[(head_ + count_ + i) % capacity_] = p[i];
            count_ += k;
            // Input that does not fit is lost; the logic hears about it.
            if (k < n) overflow_ = true;
        }
        if (notify_) notify_();
    }

protected:
    std::string name_;

private:
    std::mutex mu_;
    size_t capacity_;
    std::vector<char> ring_;
    size_t head_ = 0, count_ = 0;
    bool overflow_ = false;
    bool open_ = false;
    std::atomic<bool> broken_{false};
    int fd_ = -1, wake_read_ = -1, wake_write_ = -1;
    std::thread reader_;
    InputNotify notify_;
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
    TtyChannel(std::string path, speed_t speed, int buffer_size, InputNotify notify)
        : FdChannel(path, buffer_size, std::move(notify)), path_(std::move(path)), speed_(speed) {
        open_first();
    }

protected:
    int connect_fd(std::string& why) override {
        int fd = ::open(path_.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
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
        return fd;
    }

private:
    std::string path_;
    speed_t speed_;
};

class TcpChannel : public FdChannel {
public:
    TcpChannel(std::string host, std::string port, int buffer_size, InputNotify notify)
        : FdChannel(host + ":" + port, buffer_size, std::move(notify)), host_(std::move(host)),
          port_(std::move(port)) {
        open_first();
    }

protected:
    int connect_fd(std::string& why) override {
        addrinfo hints{};
        hints.ai_family = AF_UNSPEC;
        hints.ai_socktype = SOCK_STREAM;
        addrinfo* list = nullptr;
        int rc = ::getaddrinfo(host_.c_str(), port_.c_str(), &hints, &list);
        if (rc != 0) {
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
                pollfd p{s, POLLOUT, 0};
                r = ::poll(&p, 1, kConnectTimeoutMs);
                int err = 0;
                socklen_t len = sizeof err;
                if (r == 1 && ::getsockopt(s, SOL_SOCKET, SO_ERROR, &err, &len) == 0 && err == 0) {
                    r = 0;
                } else {
                    errno = r == 0 ? ETIMEDOUT : err;
                    r = -1;
                }
            }
            if (r == 0) {
                int one = 1;
                ::setsockopt(s, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                fd = s;
            } else {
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

std::unique_ptr<SerialChannel> open_tty_channel(const std::string& path, int speed, int buffer_size,
                                                InputNotify notify) {
    speed_t c;
    if (!speed_constant(speed, c))
        throw PlatformError(kErrBadFileNumber, path + ": unsupported speed " + std::to_string(speed));
    return std::make_unique<TtyChannel>(path, c, buffer_size, std::move(notify));
}

std::unique_ptr<SerialChannel> open_tcp_channel(const std::string& host, const std::string& port,
                                                int buffer_size, InputNotify notify) {
    return std::make_unique<TcpChannel>(host, port, buffer_size, std::move(notify));
}

}  // namespace kova
