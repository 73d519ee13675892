// Preloaded into the windowed program by the measurement scripts: logs the
// wall-clock time of every SDL_RenderPresent to $KOVA_PRESENT_LOG, one line
// "N NANOSECONDS" each, so that start-up and idle figures can be taken from
// any build of the program, old or new, without changing it. With
// KOVA_PRESENT_STOP=1 the program stops itself (SIGSTOP) after its first
// present, so that the first picture can be looked at.
//   g++ -O2 -shared -fPIC -o present-probe.so present-probe.cpp -ldl
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

struct SDL_Renderer;

namespace {

int log_fd() {
    static int fd = [] {
        const char* path = std::getenv("KOVA_PRESENT_LOG");
        return path && *path ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
    }();
    return fd;
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* r) {
    using Fn = void (*)(SDL_Renderer*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static long count = 0;
    if (real) real(r);
    int fd = log_fd();
    if (fd < 0) return;
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    char line[64];
    int n = std::snprintf(line, sizeof line, "%ld %lld\n", ++count,
                          (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec);
    if (n > 0) (void)!::write(fd, line, size_t(n));
    if (count == 1) {
        const char* stop = std::getenv("KOVA_PRESENT_STOP");
        if (stop && *stop == '1') std::raise(SIGSTOP);
    }
}
