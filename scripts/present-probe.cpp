// Preloaded into the windowed program by the measurement scripts: logs the
// wall-clock time of every SDL_RenderPresent to $KOVA_PRESENT_LOG, one line
// "N NANOSECONDS" each, so that start-up and idle figures can be taken from
// any build of the program, old or new, without changing it. With
// KOVA_PRESENT_STOP=1 the program stops itself (SIGSTOP) after its first
// present, so that the first picture can be looked at.
//
// With KOVA_PRESENT_ROWS (text rows, e.g. "24,25") and KOVA_PRESENT_TEXT_LOG
// it also reads those rows back from the picture about to be presented,
// as the window shows them (through the 4:3 frame and the stretch), and
// turns them into text by matching each cell against the screen font
// (KOVA_PRESENT_FONT, default the console's cp865-8x14). Whenever a row's
// text differs from what the last present showed it logs
// "NANOSECONDS ROW TEXT", the time taken after the present returned: the
// time the change reached the window system.
//   g++ -O2 -shared -fPIC $(sdl2-config --cflags) -o present-probe.so present-probe.cpp -ldl -lz
#include <SDL.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <time.h>
#include <unistd.h>
#include <zlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unordered_map>
#include <vector>

namespace {

long long now_ns() {
    timespec ts{};
    clock_gettime(CLOCK_REALTIME, &ts);
    return (long long)ts.tv_sec * 1000000000LL + ts.tv_nsec;
}

int open_log(const char* name) {
    const char* path = std::getenv(name);
    return path && *path ? ::open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644) : -1;
}

int log_fd() {
    static int fd = open_log("KOVA_PRESENT_LOG");
    return fd;
}

// The rows to read and the font to read them with.
struct TextReader {
    int fd = -1;
    int cell = 14;                  // glyph height; the picture is 25 cells high
    std::vector<int> rows;          // 1-based text rows
    std::vector<std::string> last;  // per row, the text of the last present
    // Bit rows (less the top and bottom one) -> character; the second and
    // third with the glyph's left or right column taken off, for a cell a
    // frame's side runs through.
    std::unordered_map<std::string, char> glyphs[3];
    std::vector<uint32_t> pixels;

    bool load_font(const char* path) {
        gzFile f = gzopen(path, "rb");
        if (!f) return false;
        std::vector<unsigned char> d;
        unsigned char buf[8192];
        int n;
        while ((n = gzread(f, buf, sizeof buf)) > 0) d.insert(d.end(), buf, buf + n);
        gzclose(f);
        size_t at = 0, size = 0;
        if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {  // PSF1
            at = 4;
            size = d[3];
        } else if (d.size() >= 32 && d[0] == 0x72 && d[1] == 0xb5) {  // PSF2
            at = d[8] | d[9] << 8;
            size = d[20] | d[21] << 8;
        }
        if (size == 0 || d.size() < at + 256 * size) return false;
        cell = int(size);
        // Printable ASCII only: the first glyph of a pattern wins, so a
        // blank is a space and not one of the other empty cells.
        for (int c = 32; c < 127; ++c) {
            std::string bits(reinterpret_cast<const char*>(&d[at + size_t(c) * size + 1]), size - 2);
            for (int k = 0; k < 3; ++k) glyphs[k].emplace(masked(bits, k), char(c));
        }
        return true;
    }

    static std::string masked(std::string bits, int k) {
        const unsigned char keep[3] = {0xFF, 0x7F, 0xFE};
        for (char& b : bits) b = char((unsigned char)b & keep[k]);
        return bits;
    }

    // The character of a cell's bit rows, '?' for none. A frame drawn over
    // the text row runs along the cell's top and bottom pixel rows, which
    // are left out, and its sides through the first and last column.
    char match(const std::string& bits) const {
        for (int k = 0; k < 3; ++k) {
            auto g = glyphs[k].find(masked(bits, k));
            if (g != glyphs[k].end()) return g->second;
        }
        return '?';
    }

    void start() {
        const char* want = std::getenv("KOVA_PRESENT_ROWS");
        if (!want || !*want) return;
        const char* font = std::getenv("KOVA_PRESENT_FONT");
        if (!load_font(font && *font ? font : "/usr/share/consolefonts/cp865-8x14.psf.gz")) return;
        for (const char* p = want; *p;) {
            char* end = nullptr;
            long r = std::strtol(p, &end, 10);
            if (end == p) break;
            if (r >= 1 && r <= 25) rows.push_back(int(r));
            p = *end ? end + 1 : end;
        }
        last.assign(rows.size(), std::string());
        fd = open_log("KOVA_PRESENT_TEXT_LOG");
    }

    // The text of one row of the picture the renderer holds now.
    std::string read_row(SDL_Renderer* r, int row) {
        int ow = 0, oh = 0;
        if (SDL_GetRendererOutputSize(r, &ow, &oh) != 0 || ow <= 0 || oh <= 0) return {};
        // The picture's 4:3 frame, centred between black bars.
        SDL_Rect f;
        if (ow * 3 > oh * 4) {
            f.h = oh;
            f.w = oh * 4 / 3;
        } else {
            f.w = ow;
            f.h = ow * 3 / 4;
        }
        f.x = (ow - f.w) / 2;
        f.y = (oh - f.h) / 2;
        const int h = 25 * cell, w = 640;
        // Window row of picture row y: the first whose source is y.
        auto wy = [&](int y) { return (y * f.h + h - 1) / h; };
        int top = wy((row - 1) * cell), bottom = wy(row * cell - 1) + 1;
        SDL_Rect band{f.x, f.y + top, f.w, bottom - top};
        pixels.resize(size_t(band.w) * size_t(band.h));
        if (SDL_RenderReadPixels(r, &band, SDL_PIXELFORMAT_ARGB8888, pixels.data(), band.w * 4) != 0) return {};
        auto at = [&](int x, int y) {  // picture pixel of this row's band
            int px = (2 * x + 1) * f.w / (2 * w);
            return pixels[size_t(wy((row - 1) * cell + y) - top) * size_t(band.w) + size_t(px)];
        };
        std::string text;
        std::string bits(size_t(cell - 2), '\0'), inverse(bits);
        for (int c = 0; c < 80; ++c) {
            // The background is the cell's commonest colour: a letter sets
            // fewer than half of its pixels.
            uint32_t colour[4] = {};
            int n[4] = {}, kinds = 0;
            for (int y = 1; y < cell - 1; ++y)
                for (int x = 0; x < 8; ++x) {
                    uint32_t p = at(c * 8 + x, y);
                    int k = 0;
                    while (k < kinds && colour[k] != p) ++k;
                    if (k == kinds && kinds < 4) colour[kinds++] = p;
                    if (k < kinds) ++n[k];
                }
            uint32_t bg = colour[0];
            for (int k = 1; k < kinds; ++k)
                if (n[k] > n[0]) bg = colour[k], n[0] = n[k];
            for (int y = 1; y < cell - 1; ++y) {
                unsigned char b = 0;
                for (int x = 0; x < 8; ++x)
                    if (at(c * 8 + x, y) != bg) b |= (unsigned char)(0x80 >> x);
                bits[size_t(y - 1)] = char(b);
                inverse[size_t(y - 1)] = char(~b);
            }
            char ch = match(bits);
            text += ch != '?' ? ch : match(inverse);
        }
        while (!text.empty() && text.back() == ' ') text.pop_back();
        return text;
    }

    // Before the present: the rows as they will be shown. After it: the
    // changed ones logged with the time.
    void look(SDL_Renderer* r, std::vector<std::string>& now) {
        now.clear();
        for (int row : rows) now.push_back(read_row(r, row));
    }
    void tell(const std::vector<std::string>& now, long long t) {
        for (size_t i = 0; i < rows.size() && i < now.size(); ++i) {
            if (now[i] == last[i]) continue;
            last[i] = now[i];
            std::string line = std::to_string(t) + " " + std::to_string(rows[i]) + " " + now[i] + "\n";
            (void)!::write(fd, line.data(), line.size());
        }
    }
};

TextReader& reader() {
    static TextReader* t = [] {
        auto* r = new TextReader;
        r->start();
        return r;
    }();
    return *t;
}

}  // namespace

extern "C" void SDL_RenderPresent(SDL_Renderer* r) {
    using Fn = void (*)(SDL_Renderer*);
    static Fn real = reinterpret_cast<Fn>(dlsym(RTLD_NEXT, "SDL_RenderPresent"));
    static long count = 0;
    static std::vector<std::string> text;
    TextReader& tr = reader();
    bool reading = tr.fd >= 0 && r;
    if (reading) tr.look(r, text);
    if (real) real(r);
    int fd = log_fd();
    long long t = now_ns();
    if (reading) tr.tell(text, t);
    if (fd < 0) return;
    char line[64];
    int n = std::snprintf(line, sizeof line, "%ld %lld\n", ++count, t);
    if (n > 0) (void)!::write(fd, line, size_t(n));
    if (count == 1) {
        const char* stop = std::getenv("KOVA_PRESENT_STOP");
        if (stop && *stop == '1') std::raise(SIGSTOP);
    }
}
