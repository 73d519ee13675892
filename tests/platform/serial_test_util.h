#pragma once
// Helpers of the serial tests: a socat pseudo-terminal pair and a channel
// notice that tests can wait on.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <string>

#include "platform/channels.h"
#include "platform/platform.h"

namespace kova::test {

// Two linked pseudo-terminals, DIR/a and DIR/b: what one end writes the
// other reads.
class SocatPair {
public:
    SocatPair() {
        char tmpl[] = "/tmp/kova-pty-XXXXXX";
        if (!mkdtemp(tmpl)) throw std::runtime_error("mkdtemp failed");
        dir = tmpl;
        start(dir + "/a");
    }
    // A pair again at the place of an earlier one (a cable plugged back in).
    explicit SocatPair(const std::string& at) {
        dir = std::filesystem::path(at).parent_path().string();
        std::filesystem::create_directories(dir);
        start(at);
    }

    // Kills socat at once (a pulled cable): no clean-up of its links.
    void pull() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
    }

private:
    void start(const std::string& link_a) {
        a = link_a;
        b = a + "-peer";
        int pipefd[2];
        if (pipe(pipefd) != 0) throw std::runtime_error("pipe failed");
        pid_ = fork();
        if (pid_ == 0) {
            dup2(pipefd[1], 2);
            close(pipefd[0]);
            close(pipefd[1]);
            std::string la = "pty,raw,echo=0,link=" + a, lb = "pty,raw,echo=0,link=" + b;
            execlp("socat", "socat", "-d", "-d", la.c_str(), lb.c_str(), (char*)nullptr);
            _exit(127);
        }
        close(pipefd[1]);
        log_ = pipefd[0];
        // socat says so on its log once both ends exist.
        std::string seen;
        auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (seen.find("starting data transfer loop") == std::string::npos) {
            int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                               until - std::chrono::steady_clock::now()).count());
            pollfd p{log_, POLLIN, 0};
            if (left <= 0 || poll(&p, 1, left) <= 0) throw std::runtime_error("socat did not start: " + seen);
            char buf[512];
            ssize_t n = read(log_, buf, sizeof buf);
            if (n <= 0) throw std::runtime_error("socat ended: " + seen);
            seen.append(buf, size_t(n));
        }
    }

public:
    ~SocatPair() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (log_ >= 0) close(log_);
        std::error_code ec;
        std::filesystem::remove_all(dir, ec);
    }
    SocatPair(const SocatPair&) = delete;
    SocatPair& operator=(const SocatPair&) = delete;

    // Opens end b for the test's side of the line.
    int open_b() const {
        int fd = open(b.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (fd < 0) throw std::runtime_error("cannot open " + b);
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);
        tcsetattr(fd, TCSANOW, &t);
        return fd;
    }

    std::string dir, a, b;

private:
    pid_t pid_ = -1;
    int log_ = -1;
};

// Reads exactly n bytes from fd, or what came within the time.
inline std::string read_fd(int fd, size_t n, int timeout_ms = 5000) {
    std::string out;
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
    while (out.size() < n) {
        int left = int(std::chrono::duration_cast<std::chrono::milliseconds>(
                           until - std::chrono::steady_clock::now()).count());
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || poll(&p, 1, left) <= 0) break;
        char buf[512];
        ssize_t k = read(fd, buf, std::min(sizeof buf, n - out.size()));
        if (k <= 0) break;
        out.append(buf, size_t(k));
    }
    return out;
}

inline void write_fd(int fd, const std::string& s) {
    size_t done = 0;
    while (done < s.size()) {
        ssize_t k = write(fd, s.data() + done, s.size() - done);
        if (k <= 0) throw std::runtime_error("write failed");
        done += size_t(k);
    }
}

// A listening TCP socket on loopback (port 0: any free one).
class Listener {
public:
    explicit Listener(int at = 0) {
        fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        int one = 1;
        setsockopt(fd_, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(uint16_t(at));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a);
        listen(fd_, 4);
        socklen_t len = sizeof a;
        getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
        port = ntohs(a.sin_port);
    }
    ~Listener() { stop(); }
    int accept_one(int timeout_ms = 5000) {
        pollfd p{fd_, POLLIN, 0};
        if (poll(&p, 1, timeout_ms) != 1) return -1;
        return accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    }
    void stop() {
        if (fd_ >= 0) close(fd_);
        fd_ = -1;
    }
    int port = 0;

private:
    int fd_ = -1;
};

// Counts the channel's input notices so a test can wait for input without
// sleeping.
struct Notices {
    std::mutex mu;
    std::condition_variable cv;
    int count = 0;

    InputNotify hook() {
        return [this] {
            std::lock_guard<std::mutex> lock(mu);
            ++count;
            cv.notify_all();
        };
    }
    int seen() {
        std::lock_guard<std::mutex> lock(mu);
        return count;
    }
    // Waits until pred() holds, re-checking at each notice; false on time-out.
    template <class Pred>
    bool wait_until(Pred pred, int timeout_ms = 5000) {
        auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
        std::unique_lock<std::mutex> lock(mu);
        for (;;) {
            int seen = count;
            lock.unlock();
            if (pred()) return true;
            lock.lock();
            if (!cv.wait_until(lock, until, [&] { return count != seen; })) return pred();
        }
    }
};

}  // namespace kova::test
