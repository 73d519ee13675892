#include "platform/sdl_platform.h"

#define SDL_MAIN_HANDLED
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "platform/channels.h"
#include "platform/desktop.h"
#include "platform/wall_clock.h"

namespace kova {

namespace {

constexpr double kTicksPerSecond = 18.2;
constexpr const char* kNoDisplayHelp =
    "Start KOVA on the desktop, or over ssh with X forwarding (ssh -X); without a display, "
    "scenario scripts run with: kova --headless --script FILE";
constexpr int kSampleRate = 44100;
constexpr int16_t kAmplitude = 4000;  // about an eighth of full scale
constexpr double kInaudible = 18000;  // Hz
// Long Morse read-outs queue many tones; beyond this the queue stops growing.
constexpr size_t kMaxTones = 8192;
// Seconds of silence after which the sound device is closed.
constexpr double kSpeakerCloseAfter = 3;
// A wait that ends for a channel's input less than this after the last one
// did lets more input gather first: a feed's reader hands over every few
// lines, and a wake-up for each (through the window system) cost more than
// reading them.
constexpr double kInputGather = 0.002;

// Lets reader threads wake the event wait, even while the platform is being
// torn down: after that their notices go nowhere.
struct Waker {
    std::mutex mu;
    bool alive = true;
    Uint32 event_type = 0;
    std::atomic<bool> pending{false};

    void notify() {
        std::lock_guard<std::mutex> lock(mu);
        if (!alive || pending.exchange(true)) return;
        SDL_Event ev{};
        ev.type = event_type;
        SDL_PushEvent(&ev);
    }
};

// The channels the logic holds, so waits can end at a simulated device's
// next input.
struct ChannelList {
    std::vector<SerialChannel*> open;
};

class TrackedChannel : public SerialChannel {
public:
    TrackedChannel(std::unique_ptr<SerialChannel> inner, std::shared_ptr<ChannelList> list)
        : inner_(std::move(inner)), list_(std::move(list)) {
        list_->open.push_back(inner_.get());
    }
    ~TrackedChannel() override {
        auto& v = list_->open;
        v.erase(std::remove(v.begin(), v.end(), inner_.get()), v.end());
    }
    int waiting() override { return inner_->waiting(); }
    std::string take(int n) override { return inner_->take(n); }
    void write(std::string_view text, bool cr) override { inner_->write(text, cr); }
    void close() override { inner_->close(); }
    std::optional<double> next_event_time() override { return inner_->next_event_time(); }
    // The device's coming and going, which the link shows on row 25.
    PortStatus status() override { return inner_->status(); }
    void set_station(const StationPlace& place) override { inner_->set_station(place); }
    bool start_as_tnc(std::string_view call) override { return inner_->start_as_tnc(call); }

private:
    std::unique_ptr<SerialChannel> inner_;
    std::shared_ptr<ChannelList> list_;
};

// Square-wave tones played by the audio callback from a queue. The device
// opens for the first tone, is paused as soon as its queue has played out
// and is closed after a few quiet seconds: SDL's audio thread wakes about
// 90 times a second for as long as the device is open, paused or not, and
// that was most of what the program cost while it waited.
struct Speaker {
    bool available = false;  // the audio subsystem started and a device could be opened
    SDL_AudioDeviceID device = 0;
    bool paused = true;
    double quiet_since = 0;  // monotonic seconds
    std::deque<Tone> queue;
    long samples_left = 0;
    double frequency = 0;
    double phase = 0;

    static void callback(void* user, Uint8* stream, int len) {
        auto* s = static_cast<Speaker*>(user);
        auto* out = reinterpret_cast<int16_t*>(stream);
        int n = len / int(sizeof(int16_t));
        for (int i = 0; i < n; ++i) {
            while (s->samples_left <= 0 && !s->queue.empty()) {
                Tone t = s->queue.front();
                s->queue.pop_front();
                s->samples_left = std::lround(t.ticks / kTicksPerSecond * kSampleRate);
                s->frequency = t.frequency;
            }
            if (s->samples_left <= 0) {
                out[i] = 0;
                continue;
            }
            --s->samples_left;
            // Below 37 Hz is a rest, as on the PC speaker.
            // At and above kInaudible (the Morse readout's 20 kHz rests) it is
            // silence too: a sampled square wave of it aliases into hearing.
            if (s->frequency < 37 || s->frequency >= kInaudible) {
                out[i] = 0;
                continue;
            }
            out[i] = s->phase < 0.5 ? kAmplitude : int16_t(-kAmplitude);
            s->phase += s->frequency / kSampleRate;
            if (s->phase >= 1) s->phase -= std::floor(s->phase);
        }
    }

    bool open() {
        if (device) return true;
        if (!available) return false;
        SDL_AudioSpec want{}, have{};
        want.freq = kSampleRate;
        want.format = AUDIO_S16SYS;
        want.channels = 1;
        want.samples = 512;
        want.callback = &Speaker::callback;
        want.userdata = this;
        queue.clear();
        samples_left = 0;
        phase = 0;
        paused = true;  // a device opens paused
        {
            QuietStderr quiet;
            device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        }
        // No sound device is no reason not to run: tones are dropped then.
        if (!device) available = false;
        return device != 0;
    }

    void close() {
        if (device) SDL_CloseAudioDevice(device);
        device = 0;
    }

    void play(double frequency, double ticks) {
        if (!(ticks > 0) || !open()) return;
        SDL_LockAudioDevice(device);
        if (queue.size() < kMaxTones) queue.push_back(Tone{frequency, ticks});
        SDL_UnlockAudioDevice(device);
        if (paused) {
            SDL_PauseAudioDevice(device, 0);
            paused = false;
        }
    }

    // From the main thread: pauses a device that has played everything it
    // was given, and closes one that has been quiet for a while.
    void settle(double now) {
        if (!device) return;
        if (paused) {
            if (now - quiet_since >= kSpeakerCloseAfter) close();
            return;
        }
        SDL_LockAudioDevice(device);
        bool done = queue.empty() && samples_left <= 0;
        SDL_UnlockAudioDevice(device);
        if (!done) return;
        // What the callback last wrote is played all the same.
        SDL_PauseAudioDevice(device, 1);
        paused = true;
        quiet_since = now;
    }
};

struct NavKey {
    SDL_Keycode sym;
    unsigned char plain, ctrl;
    char shifted;  // the digit Shift gives, 0 for none
};

constexpr NavKey kNavKeys[] = {
    {SDLK_HOME, key::kHome, 119, 0},      {SDLK_UP, key::kUp, 141, '8'},
    {SDLK_PAGEUP, key::kPgUp, key::kCtrlPgUp, 0}, {SDLK_LEFT, key::kLeft, 115, '4'},
    {SDLK_RIGHT, key::kRight, 116, '6'},  {SDLK_END, key::kEnd, 117, 0},
    {SDLK_DOWN, key::kDown, 145, '2'},    {SDLK_PAGEDOWN, key::kPgDn, key::kCtrlPgDn, 0},
    {SDLK_INSERT, key::kIns, 146, 0},     {SDLK_DELETE, key::kDel, 147, 0},
};

// Keypad keys: the digit, and the cursor key they are without NumLock.
struct PadKey {
    SDL_Keycode sym;
    char digit;
    SDL_Keycode nav;  // 0: none (keypad 5)
};

constexpr PadKey kPadKeys[] = {
    {SDLK_KP_0, '0', SDLK_INSERT}, {SDLK_KP_1, '1', SDLK_END},    {SDLK_KP_2, '2', SDLK_DOWN},
    {SDLK_KP_3, '3', SDLK_PAGEDOWN}, {SDLK_KP_4, '4', SDLK_LEFT}, {SDLK_KP_5, '5', 0},
    {SDLK_KP_6, '6', SDLK_RIGHT},  {SDLK_KP_7, '7', SDLK_HOME},   {SDLK_KP_8, '8', SDLK_UP},
    {SDLK_KP_9, '9', SDLK_PAGEUP}, {SDLK_KP_PERIOD, '.', SDLK_DELETE},
};

const NavKey* find_nav(SDL_Keycode sym) {
    for (const NavKey& k : kNavKeys)
        if (k.sym == sym) return &k;
    return nullptr;
}

}  // namespace

struct SdlPlatform::Impl {
    Options options;
    std::unique_ptr<SimPorts> sim;
    WallClock clock;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    // The picture scaled to the height of its frame in the window, kept in
    // a streaming texture 640 wide and as high as the frame: a change of a
    // few framebuffer rows uploads only the window rows that show them, and
    // copying those rows stretches them only along the row, so a part copied
    // lands exactly where a copy of the whole would put it.
    SDL_Texture* texture = nullptr;
    SDL_Rect frame{};          // where the picture sits in the window
    int out_w = 0, out_h = 0;  // the window's size in pixels
    int source_h = 0;          // framebuffer height the texture was made for
    // The renderer draws into the window's own picture buffer, which keeps
    // what was drawn: a present then needs to copy only the changed rows.
    bool keeps_picture = false;
    // The window needs the picture again (shown, exposed, resized) although
    // the framebuffer did not change.
    bool dirty = true;
    // Presents are spaced at least options.present_spacing apart: a feed
    // that changes the screen a thousand times a second is shown at the
    // monitor's rate, and the changes in between gather in the
    // framebuffer's band of rows.
    double last_present = -1e9;
    double last_input_wake = -1e9;  // when a wait last ended for a channel's input
    bool input_came = false;        // a channel's notice was taken since the last wait
    bool quit = false;
    // Keys and mouse events in the order they came.
    struct Input {
        std::string key;
        std::optional<MouseEvent> mouse;
    };
    std::deque<Input> keys;
    int picture_h = 350;  // the framebuffer's height, for the mouse
    // The key-down just handled was a Ctrl, Alt or keypad key: the text
    // event the same press may bring is not a key of its own.
    bool swallow_text = false;
    std::shared_ptr<Waker> waker = std::make_shared<Waker>();
    std::shared_ptr<ChannelList> channels = std::make_shared<ChannelList>();
    Speaker speaker;

    double wait_deadline(double max_seconds);

    void check_quit() const {
        if (quit) throw ProgramExit{0};
    }

    // Handles one event; true when a wait should end for it.
    bool handle(const SDL_Event& ev) {
        if (ev.type == waker->event_type) {
            waker->pending = false;
            input_came = true;
            return true;
        }
        switch (ev.type) {
        case SDL_QUIT:
            quit = true;
            return true;
        case SDL_WINDOWEVENT:
            switch (ev.window.event) {
            case SDL_WINDOWEVENT_CLOSE:
                quit = true;
                return true;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_RESIZED:
            case SDL_WINDOWEVENT_SIZE_CHANGED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
                dirty = true;
                return true;
            default:
                return false;
            }
        case SDL_KEYDOWN:
            return on_keydown(ev.key.keysym);
        case SDL_TEXTINPUT:
            return on_text(ev.text.text);
        case SDL_MOUSEBUTTONDOWN:
            return on_button(ev.button);
        case SDL_MOUSEWHEEL:
            return on_wheel(ev.wheel);
        default:
            return false;
        }
    }

    void push(std::string k) { keys.push_back(Input{std::move(k), std::nullopt}); }
    void push_ext(unsigned char scan) { push(key::extended(scan)); }

    // A window point (in the window's own units) to a pixel of the picture
    // through the letterbox; false outside the picture.
    bool to_picture(int wx, int wy, int& px, int& py) {
        SDL_Rect r = frame_in_window();
        if (r.w <= 0 || r.h <= 0) return false;
        int ww = 0, wh = 0;
        SDL_GetWindowSize(window, &ww, &wh);
        // On a high-density display the renderer has more pixels than the
        // window has points.
        double sx = ww > 0 ? double(out_w) / ww : 1, sy = wh > 0 ? double(out_h) / wh : 1;
        double ox = wx * sx - r.x, oy = wy * sy - r.y;
        if (ox < 0 || oy < 0 || ox >= r.w || oy >= r.h) return false;
        px = std::min(int(ox * Framebuffer::kWidth / r.w), Framebuffer::kWidth - 1);
        py = std::min(int(oy * picture_h / r.h), picture_h - 1);
        return true;
    }

    bool push_mouse(MouseEvent::Kind kind, int wx, int wy) {
        MouseEvent m;
        m.kind = kind;
        if (!to_picture(wx, wy, m.x, m.y)) return false;
        keys.push_back(Input{{}, m});
        return true;
    }

    bool on_button(const SDL_MouseButtonEvent& b) {
        if (b.which == SDL_TOUCH_MOUSEID) return false;
        if (b.button == SDL_BUTTON_LEFT) return push_mouse(MouseEvent::Kind::Left, b.x, b.y);
        if (b.button == SDL_BUTTON_RIGHT) return push_mouse(MouseEvent::Kind::Right, b.x, b.y);
        return false;
    }

    bool on_wheel(const SDL_MouseWheelEvent& w) {
        int dy = w.direction == SDL_MOUSEWHEEL_FLIPPED ? -w.y : w.y;
        if (dy == 0) return false;
        return push_mouse(dy > 0 ? MouseEvent::Kind::WheelUp : MouseEvent::Kind::WheelDown, w.mouseX, w.mouseY);
    }

    bool on_keydown(const SDL_Keysym& ks) {
        swallow_text = false;
        SDL_Keycode sym = ks.sym;
        Uint16 mod = ks.mod;
        bool shift = mod & KMOD_SHIFT;
        bool ctrl = mod & KMOD_CTRL;
        bool alt = (mod & KMOD_ALT) && !(mod & KMOD_MODE);  // AltGr types characters
        size_t before = keys.size();

        if (sym >= SDLK_F1 && sym <= SDLK_F10) {
            int i = int(sym - SDLK_F1);
            push_ext((unsigned char)(alt ? 104 + i : ctrl ? 94 + i : shift ? key::kShiftF1 + i : key::kF1 + i));
        } else if (sym == SDLK_F11 || sym == SDLK_F12) {
            int i = sym == SDLK_F12;
            push_ext((unsigned char)((alt ? 139 : ctrl ? 137 : shift ? 135 : 133) + i));
        } else if (const NavKey* nav = find_nav(sym)) {
            push_nav(*nav, shift, ctrl);
        } else if (const PadKey* pad = find_pad(sym)) {
            swallow_text = true;
            bool digits = bool(mod & KMOD_NUM) != shift;
            if (digits) {
                push(std::string(1, pad->digit));
            } else if (pad->nav) {
                push_nav(*find_nav(pad->nav), false, ctrl);
            }
        } else if (sym == SDLK_RETURN || sym == SDLK_KP_ENTER) {
            push(ctrl ? "\n" : "\r");  // Ctrl-Enter is a line feed on the PC
        } else if (sym == SDLK_ESCAPE) {
            push("\x1b");
        } else if (sym == SDLK_BACKSPACE) {
            push(ctrl ? "\x7f" : "\x08");
        } else if (sym == SDLK_TAB) {
            if (shift) push_ext(15);
            else push("\t");
        } else if (alt && !ctrl) {
            swallow_text = true;
            if (sym >= SDLK_a && sym <= SDLK_z) {
                unsigned char s = key::alt_scan(char(std::toupper(int(sym))));
                if (s) push_ext(s);
            } else if (sym >= SDLK_1 && sym <= SDLK_9) {
                push_ext((unsigned char)(120 + (sym - SDLK_1)));
            } else if (sym == SDLK_0) {
                push_ext(129);
            } else if (sym == SDLK_MINUS) {
                push_ext(130);
            } else if (sym == SDLK_EQUALS) {
                push_ext(131);
            }
        } else if (ctrl && !alt) {
            swallow_text = true;
            if (sym >= SDLK_a && sym <= SDLK_z) push(std::string(1, char(sym - SDLK_a + 1)));
            else if (sym == SDLK_LEFTBRACKET) push("\x1b");
            else if (sym == SDLK_BACKSLASH) push("\x1c");
            else if (sym == SDLK_RIGHTBRACKET) push("\x1d");
        }
        // Printable keys arrive as text input.
        return keys.size() != before;
    }

    void push_nav(const NavKey& nav, bool shift, bool ctrl) {
        if (ctrl) push_ext(nav.ctrl);
        else if (shift && nav.shifted) push(std::string(1, nav.shifted));
        else push_ext(nav.plain);
    }

    static const PadKey* find_pad(SDL_Keycode sym) {
        for (const PadKey& k : kPadKeys)
            if (k.sym == sym) return &k;
        return nullptr;
    }

    bool on_text(const char* text) {
        if (swallow_text) {
            swallow_text = false;
            return false;
        }
        size_t before = keys.size();
        // The keys of the program are plain ASCII; other characters have no
        // single-byte code the logic would know.
        for (const char* p = text; *p; ++p) {
            unsigned char c = static_cast<unsigned char>(*p);
            if (c >= 32 && c < 127) push(std::string(1, char(c)));
        }
        return keys.size() != before;
    }

    // Takes every waiting event without blocking.
    void pump() {
        SDL_Event ev;
        while (SDL_PollEvent(&ev)) handle(ev);
        speaker.settle(clock.monotonic());
    }

    bool has_news(const Framebuffer& fb) const { return dirty || !fb.changed_rows().empty(); }
    double next_present() const { return last_present + options.present_spacing; }
    bool picture_due(const Framebuffer& fb, double now) const { return has_news(fb) && now >= next_present(); }

    // Uploads the rows drawn on since the last repaint and shows them;
    // does nothing at all when nothing changed, and leaves the changes for
    // later when the last present is too recent, unless `now` is asked.
    void repaint(Framebuffer& fb, bool now = false) {
        if (!has_news(fb)) return;
        double t = clock.monotonic();
        if (!now && t < next_present()) return;
        last_present = t;
        Framebuffer::RowBand band = fb.take_changed_rows();
        int h = fb.height();
        SDL_Rect r = frame_in_window();
        if (!texture || r.w != frame.w || r.h != frame.h || h != source_h) {
            if (texture) SDL_DestroyTexture(texture);
            texture = r.w > 0 && r.h > 0 ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                            SDL_TEXTUREACCESS_STREAMING, fb.width(), r.h)
                                         : nullptr;
            if (!texture) {
                // No room to show it yet (a window of no size in the middle
                // of a resize): the picture stays due and is tried again.
                frame = {};
                dirty = true;
                return;
            }
            source_h = h;
            band = {0, h};  // a new texture holds nothing yet
            dirty = true;
        }
        if (r.x != frame.x || r.y != frame.y) dirty = true;
        frame = r;
        // Window rows y show framebuffer row y * h / frame.h.
        SDL_Rect rows{0, 0, fb.width(), 0};
        if (!band.empty()) {
            rows.y = (band.first * r.h + h - 1) / h;
            rows.h = (band.last * r.h + h - 1) / h - rows.y;
            if (rows.h > 0 && !upload(fb, rows)) return;
        }
        if (dirty || !keeps_picture) {
            // Only the bars are cleared: the picture covers the rest.
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_Rect bars[2];
            if (r.x > 0) {
                bars[0] = {0, 0, r.x, out_h};
                bars[1] = {r.x + r.w, 0, out_w - r.x - r.w, out_h};
            } else {
                bars[0] = {0, 0, out_w, r.y};
                bars[1] = {0, r.y + r.h, out_w, out_h - r.y - r.h};
            }
            SDL_RenderFillRects(renderer, bars, 2);
            SDL_RenderCopy(renderer, texture, nullptr, &r);
        } else if (rows.h > 0) {
            SDL_Rect to{r.x, r.y + rows.y, r.w, rows.h};
            SDL_RenderCopy(renderer, texture, &rows, &to);
        }
        SDL_RenderPresent(renderer);
        dirty = false;
    }

    // Both picture heights fill the same 4:3 frame the monitor showed,
    // centred between black bars.
    SDL_Rect frame_in_window() {
        SDL_GetRendererOutputSize(renderer, &out_w, &out_h);
        int ow = out_w, oh = out_h;
        SDL_Rect r;
        if (ow * 3 > oh * 4) {
            r.h = oh;
            r.w = oh * 4 / 3;
        } else {
            r.w = ow;
            r.h = ow * 3 / 4;
        }
        r.x = (ow - r.w) / 2;
        r.y = (oh - r.h) / 2;
        return r;
    }

    // Puts the framebuffer rows that window rows `rows` show into the
    // texture, in the texture's colours.
    bool upload(const Framebuffer& fb, const SDL_Rect& rows) {
        void* dst = nullptr;
        int pitch = 0;
        if (SDL_LockTexture(texture, &rows, &dst, &pitch) != 0) return false;
        bool mono = fb.mode() == ScreenMode::Cga640x200x2;
        uint32_t colours[16];
        for (int c = 0; c < 16; ++c) colours[c] = 0xFF000000u | kPalette[size_t(mono ? (c ? 15 : 0) : c)];
        int h = fb.height(), w = fb.width();
        const uint8_t* pix = fb.pixels().data();
        auto* out = static_cast<uint8_t*>(dst);
        int last_source = -1;
        for (int y = 0; y < rows.h; ++y, out += pitch) {
            int sy = (rows.y + y) * h / frame.h;
            if (sy == last_source) {
                std::memcpy(out, out - pitch, size_t(rows.w) * 4);  // the same row again
                continue;
            }
            last_source = sy;
            const uint8_t* src = pix + size_t(sy) * size_t(w);
            auto* o = reinterpret_cast<uint32_t*>(out);
            for (int x = 0; x < rows.w; ++x) o[x] = colours[src[x] & 15];
        }
        SDL_UnlockTexture(texture);
        return true;
    }
};

namespace {

void choose_renderer(const Options& options) {
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (options.accelerated) return;
    // SDL's software renderer and the window system's own picture
    // buffer. The picture is small and changes a few rows at a time;
    // without a GPU driver SDL's default, OpenGL, is software GL, which
    // took most of the memory, the start-up time and the idle time. An
    // SDL_RENDER_DRIVER in the environment still chooses another.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
}

[[noreturn]] void no_display() {
    throw std::runtime_error(std::string("no display to open the window on (DISPLAY and WAYLAND_DISPLAY are not "
                                         "set). ") + kNoDisplayHelp);
}

// SDL's video started on a real display, or a failure that says why.
void start_video() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    bool driver_asked = asked && *asked;
    // Without a display SDL would try every driver and some of them print
    // their complaints before ours ("XDG_RUNTIME_DIR is invalid").
    if (!display_present() && !driver_asked) no_display();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        std::string why = SDL_GetError();
        throw std::runtime_error("cannot open the window (" + why + "). " + kNoDisplayHelp);
    }
    // Without a display SDL falls back to drawing off the screen, which
    // looks like a hang; unless that driver was asked for, say so instead.
    const char* driver = SDL_GetCurrentVideoDriver();
    std::string d = driver ? driver : "";
    if ((d == "offscreen" || d == "dummy" || d == "evdev") && !driver_asked) {
        SDL_Quit();
        no_display();
    }
}

// A 4:3 window of 720 lines, smaller when the display is.
SDL_Window* open_window() {
    int h = 720;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.h > 0) h = std::min(h, usable.h * 9 / 10);
    h = std::max(h, 480);
    SDL_Window* window = SDL_CreateWindow("KOVA", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, h * 4 / 3, h,
                                          SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window) {
        std::string why = SDL_GetError();
        SDL_Quit();
        throw std::runtime_error("cannot open the window: " + why);
    }
    SDL_SetWindowMinimumSize(window, 320, 240);
    return window;
}

SDL_Renderer* open_renderer(SDL_Window* window) {
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        std::string why = SDL_GetError();
        SDL_DestroyWindow(window);
        SDL_Quit();
        throw std::runtime_error("cannot draw into the window: " + why);
    }
    return renderer;
}

}  // namespace

// The wait ends at the caller's limit or at the next event a channel
// has due (a retry, a silence check), whichever is first.
double SdlPlatform::Impl::wait_deadline(double max_seconds) {
    double deadline = clock.monotonic() + std::max(0.0, max_seconds);
    for (SerialChannel* c : channels->open)
        if (auto t = c->next_event_time()) deadline = std::min(deadline, *t);
    return deadline;
}

SdlPlatform::SdlPlatform(const Options& options, std::unique_ptr<SimPorts> sim)
    : impl_(std::make_unique<Impl>()) {
    Impl& m = *impl_;
    m.options = options;
    m.sim = std::move(sim);
    SDL_SetMainReady();
    QuietStderr quiet;
    choose_renderer(options);
    start_video();
    m.waker->event_type = SDL_RegisterEvents(1);
    m.window = open_window();
    m.renderer = open_renderer(m.window);
    SDL_RendererInfo info;
    m.keeps_picture = SDL_GetRendererInfo(m.renderer, &info) == 0 && std::strcmp(info.name, "software") == 0;
    SDL_StartTextInput();

    // The sound device itself opens with the first tone.
    m.speaker.available = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

SdlPlatform::~SdlPlatform() {
    Impl& m = *impl_;
    {
        std::lock_guard<std::mutex> lock(m.waker->mu);
        m.waker->alive = false;
    }
    m.speaker.close();
    if (m.texture) SDL_DestroyTexture(m.texture);
    if (m.renderer) SDL_DestroyRenderer(m.renderer);
    if (m.window) SDL_DestroyWindow(m.window);
    SDL_Quit();
}

void SdlPlatform::set_screen_mode(ScreenMode mode) {
    int refuse = impl_->options.refuse_modes;
    if ((mode == ScreenMode::Ega640x350 && refuse >= 1) || (mode == ScreenMode::Cga640x200x16 && refuse >= 2))
        throw PlatformError(kErrIllegalFunctionCall, "screen mode not available");
    Font font = load_cp437_font(mode == ScreenMode::Ega640x350 ? 14 : 8, impl_->options.font_dir);
    screen_.set_mode(mode, std::move(font));
    impl_->picture_h = screen_.height();
    impl_->dirty = true;
}

void SdlPlatform::present() {
    Impl& m = *impl_;
    // Called on every pass of a busy loop: too soon for a new picture, it
    // costs a clock reading; the next wait shows what gathered.
    if (!m.picture_due(screen_, m.clock.monotonic())) return;
    m.pump();
    m.repaint(screen_);
}

bool SdlPlatform::turn_due(double started) {
    Impl& m = *impl_;
    double now = m.clock.monotonic();
    return now - started >= m.options.present_spacing || m.picture_due(screen_, now);
}

std::string SdlPlatform::read_key() {
    Impl& m = *impl_;
    m.check_quit();
    m.pump();
    m.check_quit();
    while (!m.keys.empty() && m.keys.front().mouse) m.keys.pop_front();
    if (m.keys.empty()) return "";
    std::string k = std::move(m.keys.front().key);
    m.keys.pop_front();
    return k;
}

std::optional<MouseEvent> SdlPlatform::read_mouse() {
    Impl& m = *impl_;
    m.check_quit();
    m.pump();
    m.check_quit();
    if (m.keys.empty() || !m.keys.front().mouse) return std::nullopt;
    MouseEvent e = *m.keys.front().mouse;
    m.keys.pop_front();
    return e;
}

Clock& SdlPlatform::clock() { return impl_->clock; }

void SdlPlatform::wait_event(double max_seconds) {
    Impl& m = *impl_;
    m.check_quit();
    m.pump();
    m.check_quit();
    m.repaint(screen_);
    if (!m.keys.empty()) return;

    double deadline = m.wait_deadline(max_seconds);

    // A channel's input ends the wait, unless the last wait ended for input
    // only just now: then it gathers until kInputGather after that one, the
    // reader's notice left pending so that its further notices cost nothing.
    // A notice taken before the wait (by reading the keys) counts too, so
    // input that came after the pass looked is not left for the deadline.
    bool gathering = false, for_input = false;
    auto input_ends_wait = [&] {
        double gathered = m.last_input_wake + kInputGather;
        if (m.clock.monotonic() >= gathered) return for_input = true;
        gathering = true;
        m.waker->pending = true;
        deadline = std::min(deadline, gathered);
        return false;
    };
    if (!(m.input_came && input_ends_wait())) {
        for (;;) {
            // A picture held back for the spacing of presents is shown when
            // its time comes, within the wait.
            double until = deadline;
            bool picture_due = m.has_news(screen_) && m.next_present() < until;
            if (picture_due) until = m.next_present();
            double left = until - m.clock.monotonic();
            // Whole milliseconds, rounded up so a wait never ends just short
            // of its deadline; a day at most.
            int ms = left <= 0 ? 0 : int(std::min(std::ceil(left * 1000.0), 86400000.0));
            SDL_Event ev;
            int got = ms > 0 ? SDL_WaitEventTimeout(&ev, ms) : SDL_PollEvent(&ev);
            if (!got) {
                if (!picture_due) {
                    for_input = gathering;
                    break;
                }
                m.repaint(screen_, true);
                continue;
            }
            if (ev.type == m.waker->event_type) {
                if (input_ends_wait()) break;
                continue;
            }
            if (m.handle(ev)) break;
        }
    }
    m.waker->pending = false;
    m.input_came = false;
    if (for_input) m.last_input_wake = m.clock.monotonic();
    m.pump();
    m.repaint(screen_);
    m.check_quit();
}

void SdlPlatform::tone(double frequency, double ticks) { impl_->speaker.play(frequency, ticks); }

// The BASIC BEEP: 800 Hz for a quarter of a second.
void SdlPlatform::beep() { impl_->speaker.play(800, 0.25 * kTicksPerSecond); }

SdlPlatform::SpeakerState SdlPlatform::speaker_state() const {
    const Speaker& s = impl_->speaker;
    return s.device == 0 ? SpeakerState::Closed : s.paused ? SpeakerState::Paused : SpeakerState::Playing;
}

std::unique_ptr<SerialChannel> SdlPlatform::add_feed(std::unique_ptr<SerialChannel> tnc) {
    std::weak_ptr<Waker> waker = impl_->waker;
    return add_feed_channel(impl_->options, std::move(tnc), [waker] {
        if (auto w = waker.lock()) w->notify();
    });
}

std::unique_ptr<SerialChannel> SdlPlatform::open_serial(std::string_view device_string, int buffer_size) {
    std::weak_ptr<Waker> waker = impl_->waker;
    auto inner = open_channel(impl_->options, device_string, buffer_size, impl_->clock, [waker] {
        if (auto w = waker.lock()) w->notify();
    }, impl_->sim.get());
    return std::make_unique<TrackedChannel>(std::move(inner), impl_->channels);
}

void SdlPlatform::tell_failure(std::string_view text) { tell_start_failure(text); }

bool SdlPlatform::asks_before_start() const { return !started_from_terminal(); }

}  // namespace kova
