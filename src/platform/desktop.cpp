#include "platform/desktop.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>


#include <cerrno>
#include <cstring>

#include "platform/text.h"
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace kova {

bool started_from_terminal() { return isatty(STDIN_FILENO) || isatty(STDERR_FILENO); }

bool display_present() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* v = std::getenv(name);
        if (v && *v) return true;
    }
    return false;
}

void tell_start_failure(std::string_view text) {
    std::fprintf(stderr, "kova: %.*s\n", int(text.size()), text.data());
    std::fflush(stderr);
    if (!display_present() || started_from_terminal()) return;
    // The message window breaks lines only where the text does.
    std::string msg;
    for (const std::string& l : wrap_words(text, 72)) msg += (msg.empty() ? "" : "\n") + l;
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "KOVA cannot start", msg.c_str(), nullptr);
}

QuietStderr::QuietStderr() {
    std::fflush(stderr);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (null < 0) return;
    saved_ = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0);
    if (saved_ >= 0) dup2(null, STDERR_FILENO);
    close(null);
}

QuietStderr::~QuietStderr() {
    if (saved_ < 0) return;
    std::fflush(stderr);
    dup2(saved_, STDERR_FILENO);
    close(saved_);
}

namespace {

// A tool started, its output read from fd: should idle() or line() throw
// (the window closed), the tool goes too.
struct Child {
    pid_t pid;
    int fd;
    bool reaped = false;
    ~Child() {
        close(fd);
        if (!reaped) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
    }
};

// Starts argv with no input, its output and errors into out; 0 or the error.
int spawn_into(const std::vector<std::string>& argv, int out, pid_t& pid) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out, STDERR_FILENO);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    int rc = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc;
}

// The tool's output until it closes, a line at a time (blank lines left
// out), idle() at least every tenth of a second.
void read_lines(int fd, const std::function<void(std::string_view)>& line, const std::function<void()>& idle) {
    std::string held;
    char buf[4096];
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int n = poll(&p, 1, 100);
        if (n < 0 && errno != EINTR) break;
        if (n > 0) {
            ssize_t got = read(fd, buf, sizeof buf);
            if (got < 0 && errno == EINTR) continue;
            if (got <= 0) break;
            for (char c : std::string_view(buf, size_t(got))) {
                if (c == '\n' || c == '\r') {
                    if (!held.empty()) line(held);
                    held.clear();
                } else {
                    held += c;
                }
            }
        }
        idle();
    }
    if (!held.empty()) line(held);
}

// Waits for the tool to end: its exit status, 128 + the signal that ended it.
int exit_code(Child& child) {
    int status = 0;
    while (waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
    }
    child.reaped = true;
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return 127;
}

}  // namespace

int run_tool(const std::vector<std::string>& argv, const std::function<void(std::string_view)>& line,
             const std::function<void()>& idle) {
    if (argv.empty()) return 127;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return 127;
    pid_t pid = 0;
    int rc = spawn_into(argv, fds[1], pid);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        line(argv[0] + ": " + std::strerror(rc));
        return 127;
    }
    Child child{pid, fds[0]};
    read_lines(child.fd, line, idle);
    return exit_code(child);
}

}  // namespace kova
