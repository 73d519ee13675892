// Types keys into a window the way a keyboard does (XTest, through the X
// server's input path) and logs the wall-clock time of each, for
// scripts/measure-window.sh: from a key to its first change on the screen.
//   key-probe WINDOW_ID KEYSYMS COUNT SPACING_MS LOG
// Gives WINDOW_ID the input focus, then COUNT times: waits SPACING_MS
// (plus up to a quarter of it more, so the keys do not fall in step with
// the program's presents), logs "NANOSECONDS KEYSYM" and presses and
// releases the next of KEYSYMS (X keysym names, comma-separated, such as
// l,space, taken in turn).
//   g++ -O2 -o key-probe key-probe.cpp -lX11 -lXtst
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

long long now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

void sleep_ms(double ms) {
    timespec ts{time_t(ms / 1000), long((ms - double(time_t(ms / 1000)) * 1000) * 1e6)};
    while (nanosleep(&ts, &ts) != 0) {
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 6) {
        std::fprintf(stderr, "usage: key-probe WINDOW_ID KEYSYMS COUNT SPACING_MS LOG\n");
        return 2;
    }
    Window win = Window(std::strtoul(argv[1], nullptr, 0));
    std::vector<std::string> names;
    for (std::string_view all = argv[2]; !all.empty();) {
        size_t comma = all.find(',');
        names.emplace_back(all.substr(0, comma));
        all = comma == std::string_view::npos ? std::string_view() : all.substr(comma + 1);
    }
    int count = std::atoi(argv[3]);
    double spacing = std::atof(argv[4]);
    FILE* log = std::fopen(argv[5], "a");
    Display* d = XOpenDisplay(nullptr);
    std::vector<KeyCode> codes;
    for (const std::string& n : names) {
        KeySym sym = XStringToKeysym(n.c_str());
        codes.push_back(d && sym != NoSymbol ? XKeysymToKeycode(d, sym) : 0);
    }
    if (!d || !log || codes.empty() || std::count(codes.begin(), codes.end(), 0)) {
        std::fprintf(stderr, "key-probe: no display, log or key in %s\n", argv[2]);
        return 1;
    }
    int ev, err, major, minor;
    if (!XTestQueryExtension(d, &ev, &err, &major, &minor)) {
        std::fprintf(stderr, "key-probe: the X server has no XTest\n");
        return 1;
    }
    XSetInputFocus(d, win, RevertToParent, CurrentTime);
    XSync(d, False);
    std::mt19937 rng(20270101);
    std::uniform_real_distribution<double> extra(0, spacing / 4);
    for (int i = 0; i < count; ++i) {
        sleep_ms(spacing + extra(rng));
        size_t k = size_t(i) % codes.size();
        long long t = now_ns();
        XTestFakeKeyEvent(d, codes[k], True, CurrentTime);
        XTestFakeKeyEvent(d, codes[k], False, CurrentTime);
        XFlush(d);
        std::fprintf(log, "%lld %s\n", t, names[k].c_str());
        std::fflush(log);
    }
    XCloseDisplay(d);
    return 0;
}
