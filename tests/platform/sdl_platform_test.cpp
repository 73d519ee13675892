// The window platform seen through the Platform interface: keys as the
// logic gets them, screen modes, waits that end on input, closing.
// Runs on SDL's offscreen video driver; the SdlX11 suite runs the same
// keys through a real X server when window_test.sh starts it under Xvfb.
#include <gtest/gtest.h>

#include <SDL.h>
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "app/sim_ports.h"
#include "platform/sdl_platform.h"
#include "serial_test_util.h"

namespace kova {
namespace {

using key::extended;

// Builds a fresh platform for each test and feeds it by putting events in SDL's own queue. Derived
// fixtures fill in options first and then call this SetUp, since the platform is constructed
// there.
class SdlPlatformTest : public ::testing::Test {
protected:
    void SetUp() override {
        // SDL picks its drivers when it is initialised, so the variables must be set before the
        // platform is made. The video driver is forced, while an audio driver already chosen in
        // the environment is kept (last argument 0).
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        plat = std::make_unique<SdlPlatform>(options);
    }
    // Destroys the platform while the members of a derived fixture still exist. C++ would
    // otherwise destroy those first, and the inherited plat after them.
    void TearDown() override { plat.reset(); }

    // Queues what one real press brings: key down, the text event if there is one, key up. Text
    // stays a separate argument because some presses, such as Alt+Q, can bring both a key event
    // and a letter.
    static void push_key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, const char* text = nullptr) {
        SDL_Event e{};
        e.type = SDL_KEYDOWN;
        e.key.state = SDL_PRESSED;
        e.key.keysym.sym = sym;
        e.key.keysym.scancode = SDL_GetScancodeFromKey(sym);
        e.key.keysym.mod = mod;
        SDL_PushEvent(&e);
        SDL_Event up = e;
        up.type = SDL_KEYUP;
        up.key.state = SDL_RELEASED;
        // What the system's text input makes of the same press follows it.
        if (text) push_text(text);
        SDL_PushEvent(&up);
    }
    static void push_text(const char* text) {
        SDL_Event t{};
        t.type = SDL_TEXTINPUT;
        // Text longer than the event's fixed buffer is cut, and the result is always terminated.
        std::snprintf(t.text.text, sizeof t.text.text, "%s", text);
        SDL_PushEvent(&t);
    }

    Options options;
    std::unique_ptr<SdlPlatform> plat;
};

// One press and the string the logic should read for it. The name also becomes the test's suffix,
// so it must be unique and consist of letters, digits and underscores.
struct KeyCase {
    const char* name;
    SDL_Keycode sym;
    Uint16 mod;
    const char* text;  // the text event the press brings, if any
    std::string expect;
};

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

// The base is already a Test, so the parameter comes in through WithParamInterface; TestWithParam
// would bring in a second Test base.
class SdlKeys : public SdlPlatformTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(SdlKeys, GiveExactlyOneKey) {
    const KeyCase& c = GetParam();
    push_key(c.sym, c.mod, c.text);
    EXPECT_EQ(plat->read_key(), c.expect);
    // A press can arrive as a key event and a text event. For a letter the text should supply the
    // key; for Ctrl+X or Alt+Q the key event does, and the text that follows must be swallowed.
    EXPECT_EQ(plat->read_key(), "") << "the press gave a second key";
}

const Uint16 kNum = KMOD_NUM;

// The right Alt key has two meanings: alone it makes an Alt key, as in alt_m, but with KMOD_MODE
// it is AltGr and the typed text counts, as in altgr_types. Shifted cursor keys give the digit
// found on the same keypad key, so Shift+Left is 4. Keypad digits depend on Num Lock: with it pad
// 4 types 4, without it the key is Left, and Shift without Num Lock gives the digit again.
INSTANTIATE_TEST_SUITE_P(
    Keys, SdlKeys,
    ::testing::Values(
        KeyCase{"letter", SDLK_a, 0, "a", "a"}, KeyCase{"shifted", SDLK_a, KMOD_LSHIFT, "A", "A"},
        KeyCase{"digit", SDLK_5, 0, "5", "5"}, KeyCase{"space", SDLK_SPACE, 0, " ", " "},
        KeyCase{"ctrl_a", SDLK_a, KMOD_LCTRL, nullptr, "\x01"},
        KeyCase{"ctrl_z", SDLK_z, KMOD_RCTRL, nullptr, "\x1a"},
        KeyCase{"ctrl_x_with_text", SDLK_x, KMOD_LCTRL, "x", "\x18"},
        KeyCase{"alt_q", SDLK_q, KMOD_LALT, "q", extended(16)},
        KeyCase{"alt_c", SDLK_c, KMOD_LALT, "c", extended(46)},
        KeyCase{"alt_m", SDLK_m, KMOD_RALT, "m", extended(50)},
        KeyCase{"altgr_types", SDLK_q, KMOD_RALT | KMOD_MODE, "@", "@"},
        KeyCase{"enter", SDLK_RETURN, 0, nullptr, "\r"}, KeyCase{"pad_enter", SDLK_KP_ENTER, 0, nullptr, "\r"},
        KeyCase{"ctrl_enter", SDLK_RETURN, KMOD_LCTRL, nullptr, "\n"},
        KeyCase{"ctrl_backspace", SDLK_BACKSPACE, KMOD_LCTRL, nullptr, "\x7f"},
        KeyCase{"shift_tab", SDLK_TAB, KMOD_LSHIFT, nullptr, extended(15)},
        KeyCase{"ctrl_home", SDLK_HOME, KMOD_LCTRL, nullptr, extended(119)},
        KeyCase{"alt_f1", SDLK_F1, KMOD_LALT, nullptr, extended(104)},
        KeyCase{"ctrl_f1", SDLK_F1, KMOD_LCTRL, nullptr, extended(94)},
        KeyCase{"alt_1", SDLK_1, KMOD_LALT, "1", extended(120)},
        KeyCase{"esc", SDLK_ESCAPE, 0, nullptr, "\x1b"}, KeyCase{"backspace", SDLK_BACKSPACE, 0, nullptr, "\x08"},
        KeyCase{"tab", SDLK_TAB, 0, nullptr, "\t"},
        KeyCase{"f1", SDLK_F1, 0, nullptr, extended(key::kF1)},
        KeyCase{"f10", SDLK_F10, 0, nullptr, extended(key::kF10)},
        KeyCase{"shift_f1", SDLK_F1, KMOD_LSHIFT, nullptr, extended(key::kShiftF1)},
        KeyCase{"shift_f10", SDLK_F10, KMOD_RSHIFT, nullptr, extended(93)},
        KeyCase{"home", SDLK_HOME, 0, nullptr, extended(key::kHome)},
        KeyCase{"up", SDLK_UP, 0, nullptr, extended(key::kUp)},
        KeyCase{"pgup", SDLK_PAGEUP, 0, nullptr, extended(key::kPgUp)},
        KeyCase{"left", SDLK_LEFT, 0, nullptr, extended(key::kLeft)},
        KeyCase{"right", SDLK_RIGHT, 0, nullptr, extended(key::kRight)},
        KeyCase{"end", SDLK_END, 0, nullptr, extended(key::kEnd)},
        KeyCase{"down", SDLK_DOWN, 0, nullptr, extended(key::kDown)},
        KeyCase{"pgdn", SDLK_PAGEDOWN, 0, nullptr, extended(key::kPgDn)},
        KeyCase{"ins", SDLK_INSERT, 0, nullptr, extended(key::kIns)},
        KeyCase{"del", SDLK_DELETE, 0, nullptr, extended(key::kDel)},
        KeyCase{"ctrl_pgdn", SDLK_PAGEDOWN, KMOD_LCTRL, nullptr, extended(key::kCtrlPgDn)},
        KeyCase{"ctrl_pgup", SDLK_PAGEUP, KMOD_LCTRL, nullptr, extended(key::kCtrlPgUp)},
        KeyCase{"shift_left", SDLK_LEFT, KMOD_LSHIFT, nullptr, "4"},
        KeyCase{"shift_right", SDLK_RIGHT, KMOD_LSHIFT, nullptr, "6"},
        KeyCase{"shift_up", SDLK_UP, KMOD_LSHIFT, nullptr, "8"},
        KeyCase{"shift_down", SDLK_DOWN, KMOD_LSHIFT, nullptr, "2"},
        KeyCase{"pad4_numlock", SDLK_KP_4, kNum, "4", "4"},
        KeyCase{"pad7_numlock", SDLK_KP_7, kNum, "7", "7"},
        KeyCase{"pad0_numlock", SDLK_KP_0, kNum, "0", "0"},
        KeyCase{"pad4_no_numlock", SDLK_KP_4, 0, nullptr, extended(key::kLeft)},
        KeyCase{"pad9_no_numlock", SDLK_KP_9, 0, nullptr, extended(key::kPgUp)},
        KeyCase{"pad8_shift_no_numlock", SDLK_KP_8, KMOD_LSHIFT, "8", "8"}),
    [](const auto& info) { return std::string(info.param.name); });

// Keys come from two kinds of event, text and key down. Mixing both kinds checks that they share
// one queue and do not overtake each other.
TEST_F(SdlPlatformTest, KeysComeInTheOrderTyped) {
    push_key(SDLK_h, KMOD_LSHIFT, "H");
    push_key(SDLK_i, 0, "i");
    push_key(SDLK_F1);
    push_key(SDLK_q, KMOD_LALT, "q");
    push_key(SDLK_1, KMOD_LSHIFT, "!");
    push_key(SDLK_RETURN);
    std::vector<std::string> got;
    // An empty string means that no key is waiting, which ends the loop.
    for (std::string k; !(k = plat->read_key()).empty();) got.push_back(k);
    EXPECT_EQ(got, (std::vector<std::string>{"H", "i", extended(key::kF1), extended(16), "!", "\r"}));
}

TEST_F(SdlPlatformTest, OnlyPrintableTextBecomesKeys) {
    // These two bytes are one UTF-8 character. It must be dropped whole, without leaving a stray
    // byte as a key.
    push_text("\xc3\xa9");  // no single-byte code for the logic
    push_text("ab");         // pasted or composed text: one key per character
    EXPECT_EQ(plat->read_key(), "a");
    EXPECT_EQ(plat->read_key(), "b");
    EXPECT_EQ(plat->read_key(), "");
}

TEST_F(SdlPlatformTest, ClosingTheWindowEndsTheProgram) {
    push_key(SDLK_a, 0, "a");
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&e);
    try {
        // An "a" was queued before the close event, yet the read must throw rather than return it:
        // closing wins over keys not yet read.
        plat->read_key();
        FAIL() << "read on after the window closed";
    } catch (const ProgramExit& x) {
        EXPECT_EQ(x.code, 0);
    }
    // And every later wait or read too.
    EXPECT_THROW(plat->wait_event(0.01), ProgramExit);
}

TEST_F(SdlPlatformTest, QuitEventEndsAWait) {
    std::thread t([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SDL_Event e{};
        e.type = SDL_QUIT;
        SDL_PushEvent(&e);
    });
    // The event comes from another thread after 100 ms, so the wait is already blocking when it
    // arrives. EXPECT_THROW catches the exit, which lets the join below run; destroying a thread
    // that was not joined would end the process.
    EXPECT_THROW(plat->wait_event(30), ProgramExit);
    t.join();
}

TEST_F(SdlPlatformTest, WaitRunsToItsTimeoutWithoutInput) {
    Clock& c = plat->clock();
    plat->wait_event(0);  // takes what start-up left in the queue
    double t0 = c.monotonic();
    plat->wait_event(0.3);
    double slept = c.monotonic() - t0;
    // The lower bound is slightly under 0.3 to allow for timer rounding, and the upper one is wide
    // so that a busy machine does not fail the test.
    EXPECT_GE(slept, 0.29);
    EXPECT_LT(slept, 5.0);
}

TEST_F(SdlPlatformTest, WaitEndsAtAKeyAndWhenKeysAreWaiting) {
    Clock& c = plat->clock();
    std::thread t([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        SDL_Event e{};
        e.type = SDL_TEXTINPUT;
        std::snprintf(e.text.text, sizeof e.text.text, "k");
        SDL_PushEvent(&e);
    });
    double t0 = c.monotonic();
    plat->wait_event(30);
    t.join();
    // The limit only has to tell a wait that was ended, after about 0.1 s, from one that ran its
    // full 30 seconds.
    EXPECT_LT(c.monotonic() - t0, 20.0);
    // The key is still there for the logic, and a wait with a key waiting
    // does not block.
    t0 = c.monotonic();
    plat->wait_event(30);
    EXPECT_LT(c.monotonic() - t0, 20.0);
    EXPECT_EQ(plat->read_key(), "k");
}

// The refusal level from the options, a mode to ask for and what should come of it. Height and
// cell are read for accepted modes, so refused rows leave them at 0.
struct ModeCase {
    int refuse;
    ScreenMode mode;
    bool refused;
    int height;
    int cell;
};

void PrintTo(const ModeCase& c, std::ostream* os) { *os << "refuse " << c.refuse << " mode " << int(c.mode); }

class SdlModes : public SdlPlatformTest, public ::testing::WithParamInterface<ModeCase> {
protected:
    void SetUp() override {
        // Has to come before the base SetUp, which constructs the platform from these options.
        options.refuse_modes = GetParam().refuse;
        SdlPlatformTest::SetUp();
    }
};

TEST_P(SdlModes, RefusesOrSetsUpTheMode) {
    const ModeCase& c = GetParam();
    if (c.refused) {
        try {
            plat->set_screen_mode(c.mode);
            FAIL() << "mode was not refused";
        } catch (const PlatformError& e) {
            // A refused mode is reported as a numbered platform error, so the caller can recognise
            // it and try another mode.
            EXPECT_EQ(e.number, kErrIllegalFunctionCall);
        }
        return;
    }
    plat->set_screen_mode(c.mode);
    Framebuffer& s = plat->screen();
    EXPECT_EQ(s.mode(), c.mode);
    // In the accepted modes height and cell height agree on 25 text rows: 350 / 14 and 200 / 8.
    EXPECT_EQ(s.height(), c.height);
    EXPECT_EQ(s.cell_height(), c.cell);
    s.locate(1, 1);
    s.print("KOVA");
    plat->present();  // draws into the window without complaint
    EXPECT_EQ(s.row_text(1).substr(0, 4), "KOVA");
}

INSTANTIATE_TEST_SUITE_P(Modes, SdlModes,
                         ::testing::Values(ModeCase{0, ScreenMode::Ega640x350, false, 350, 14},
                                           ModeCase{0, ScreenMode::Cga640x200x16, false, 200, 8},
                                           ModeCase{1, ScreenMode::Ega640x350, true, 0, 0},
                                           ModeCase{1, ScreenMode::Cga640x200x16, false, 200, 8},
                                           ModeCase{2, ScreenMode::Ega640x350, true, 0, 0},
                                           ModeCase{2, ScreenMode::Cga640x200x16, true, 0, 0},
                                           ModeCase{2, ScreenMode::Cga640x200x2, false, 200, 8}));

TEST_F(SdlPlatformTest, TonesAndBeepsQueueWithoutBlocking) {
    Clock& c = plat->clock();
    double t0 = c.monotonic();
    // Lengths are given in ticks of 18.2 to the second, so each of these tones lasts one second.
    // Calls that waited for their sound would take far longer than the limit below.
    for (int i = 0; i < 50; ++i) plat->tone(800 + i * 10, 18.2);  // 50 seconds of sound
    plat->tone(0, 5);   // a rest
    plat->tone(20, 5);  // below the speaker's range: a rest too
    plat->beep();
    EXPECT_LT(c.monotonic() - t0, 5.0);
}

// The window's picture as the renderer left it.
std::vector<uint32_t> window_pixels() {
    SDL_Window* w = nullptr;
    // The platform's window is found by trying SDL's window numbers from 1 upwards until one
    // exists.
    for (Uint32 id = 1; id < 10000 && !w; ++id) w = SDL_GetWindowFromID(id);
    SDL_Surface* s = w ? SDL_GetWindowSurface(w) : nullptr;
    // An empty result means that there is no surface or that its pixels are not 32 bits wide; the
    // caller skips the test in that case.
    if (!s || s->format->BytesPerPixel != 4) return {};
    std::vector<uint32_t> out;
    for (int y = 0; y < s->h; ++y) {
        // Rows are stepped by the pitch, which is in bytes and may be larger than the visible
        // width. Copying just s->w pixels keeps any padding out of the comparison.
        auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(s->pixels) + y * s->pitch);
        out.insert(out.end(), row, row + s->w);
    }
    return out;
}

// Presents of a few changed rows at a time leave the window exactly as a
// repaint of the whole picture does, in both picture heights.
TEST_F(SdlPlatformTest, PresentsOfChangedRowsAddUpToTheWholePicture) {
    options.present_spacing = 0;  // every present shows its rows
    plat.reset();
    plat = std::make_unique<SdlPlatform>(options);
    for (ScreenMode mode : {ScreenMode::Ega640x350, ScreenMode::Cga640x200x16}) {
        plat->set_screen_mode(mode);
        Framebuffer& fb = plat->screen();
        fb.clear(1);
        plat->present();
        for (int i = 0; i < 200; ++i) {
            fb.set_colour(i % 16, (i / 16) % 16);
            fb.locate(1 + i * 7 % 25, 1 + i * 13 % 70);
            fb.print("KOVA " + std::to_string(i));
            if (i % 3 == 0) fb.line(i * 3 % 640, i * 5 % fb.height(), i * 11 % 640, i * 7 % fb.height(), i % 15 + 1);
            if (i % 17 == 0) fb.fill_box(100, i % fb.height(), 200, i % fb.height() + 3, 12);
            plat->present();
        }
        std::vector<uint32_t> pieces = window_pixels();
        if (pieces.empty()) GTEST_SKIP() << "no window surface to read on this video driver";
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = SDL_WINDOWEVENT_EXPOSED;
        SDL_PushEvent(&e);
        plat->present();  // the whole picture again
        EXPECT_TRUE(pieces == window_pixels()) << "mode " << int(mode);
    }
}

// Presents come at most 60 a second: the changes of a burst of presents
// gather, and the next wait shows them all when the time comes, as a
// fresh window showing the final picture at once does.
TEST_F(SdlPlatformTest, ChangesHeldBackBetweenPresentsShowWithinTheNextWait) {
    auto wait_for = [&](double seconds) {
        double end = plat->clock().monotonic() + seconds;
        for (double now; (now = plat->clock().monotonic()) < end;) plat->wait_event(end - now);
    };
    auto draw = [&](bool present_each) {
        plat->set_screen_mode(ScreenMode::Ega640x350);
        Framebuffer& fb = plat->screen();
        fb.clear(1);
        if (present_each) plat->present();
        for (int i = 0; i < 100; ++i) {
            fb.locate(1 + i % 25, 1 + i * 3 % 70);
            fb.print("row " + std::to_string(i));
            fb.line(0, i * 3, 639, i * 3, i % 15 + 1);
            if (present_each) plat->present();
        }
        wait_for(0.3);
        return window_pixels();
    };
    std::vector<uint32_t> held = draw(true);
    if (held.empty()) GTEST_SKIP() << "no window surface to read on this video driver";
    plat.reset();
    plat = std::make_unique<SdlPlatform>(options);
    EXPECT_TRUE(held == draw(false));
}

// A long step of the main loop gives way when the held picture is due or
// when it has run for a present's spacing; an hour's spacing keeps the
// clock out of it.
TEST_F(SdlPlatformTest, ALongStepGivesWayWhenThePictureIsDueOrItsTimeIsUp) {
    plat.reset();
    options.present_spacing = 3600;
    plat = std::make_unique<SdlPlatform>(options);
    plat->set_screen_mode(ScreenMode::Ega640x350);
    Clock& clock = plat->clock();
    EXPECT_TRUE(plat->turn_due(clock.monotonic()));  // drawn and never shown
    plat->wait_event(0);                               // shown
    EXPECT_FALSE(plat->turn_due(clock.monotonic()));
    plat->screen().print("new");
    EXPECT_FALSE(plat->turn_due(clock.monotonic()));  // the next present is an hour off
    EXPECT_TRUE(plat->turn_due(clock.monotonic() - 3600));
}

// The sound device costs nothing while there is nothing to play: it opens
// for a tone, pauses once its tones have played, closes after a few quiet
// seconds, and a later tone opens it again.
TEST_F(SdlPlatformTest, SpeakerOpensForTonesAndClosesWhenQuiet) {
    using S = SdlPlatform::SpeakerState;
    EXPECT_EQ(plat->speaker_state(), S::Closed);
    // The length is in ticks, so this is a tenth of a second.
    plat->tone(800, 0.1 * 18.2);
    // Still closed straight after a tone means that the device could not be opened, so there is
    // nothing to test.
    if (plat->speaker_state() == S::Closed) GTEST_SKIP() << "no audio driver";
    EXPECT_EQ(plat->speaker_state(), S::Playing);
    Clock& c = plat->clock();
    // Waits in slices of 0.05 s and looks at the state after each one, giving up after 30 seconds.
    // The wait is part of the test: the platform gets its chance to pause or close the device
    // while the program idles.
    auto reaches = [&](S want) {
        for (double t0 = c.monotonic(); c.monotonic() - t0 < 30;) {
            plat->wait_event(0.05);
            if (plat->speaker_state() == want) return true;
        }
        return false;
    };
    EXPECT_TRUE(reaches(S::Paused));
    plat->beep();
    EXPECT_EQ(plat->speaker_state(), S::Playing);
    EXPECT_TRUE(reaches(S::Paused));
    // No tone is queued after the pause, so the quiet time can run out and the device closes.
    EXPECT_TRUE(reaches(S::Closed));
    plat->tone(400, 2);
    EXPECT_EQ(plat->speaker_state(), S::Playing);
    EXPECT_TRUE(reaches(S::Paused));
}

// Serial input wakes the window's wait, and reader threads keep draining
// the line while nobody waits.
class SdlSerial : public SdlPlatformTest {
protected:
    void SetUp() override {
        // COM1: is mapped to one end of a pseudo-terminal pair before the platform is built; the
        // test then plays the remote device through the other end.
        options.ports = {{"COM1:", pty.a}};
        SdlPlatformTest::SetUp();
        peer = pty.open_b();
    }
    void TearDown() override {
        close(peer);
        SdlPlatformTest::TearDown();
    }
    test::SocatPair pty;
    int peer = -1;
};

TEST_F(SdlSerial, InputEndsTheWait) {
    auto ch = plat->open_serial("COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    // Uses up events left from start-up. One of them could end the timed wait below before any
    // serial input came.
    plat->wait_event(0);
    Clock& c = plat->clock();
    std::thread t([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        test::write_fd(peer, "cmd:");
    });
    double t0 = c.monotonic();
    plat->wait_event(30);
    t.join();
    EXPECT_LT(c.monotonic() - t0, 20.0);
    // At least one byte, not four: the wait may end as soon as the first part of "cmd:" has
    // arrived.
    EXPECT_GE(ch->waiting(), 1);
}

// Input whose notice was taken while the keys were read, before the wait,
// ends the wait at once; input again right after a wait that ended for
// input ends the next one too (after gathering a moment), and so on: the
// reader's notices are never left unheard.
TEST_F(SdlSerial, InputNeverWaitsForTheDeadline) {
    auto ch = plat->open_serial("COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    plat->wait_event(0);
    Clock& c = plat->clock();
    auto input_then_wait = [&](bool read_keys_first) {
        int before = ch->waiting();
        test::write_fd(peer, "x");
        for (int i = 0; i < 300 && ch->waiting() == before; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (read_keys_first) (void)plat->read_key();
        double t0 = c.monotonic();
        plat->wait_event(30);
        return c.monotonic() - t0;
    };
    EXPECT_LT(input_then_wait(true), 20.0);
    for (int i = 0; i < 3; ++i) EXPECT_LT(input_then_wait(false), 20.0) << i;
    EXPECT_EQ(ch->waiting(), 4);
}

TEST_F(SdlSerial, InputArrivingOutsideWaitsIsKept) {
    auto ch = plat->open_serial("COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    std::string line = "N0CALL>APRS,RELAY*:>status\r\n";
    test::write_fd(peer, line);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // the logic busy elsewhere
    // No wait_event was called since the write, so all 28 bytes must have been collected in the
    // background.
    EXPECT_EQ(ch->waiting(), int(line.size()));
    EXPECT_EQ(ch->take(100), line);
    ch->write("K", true);
    // With true as its second argument, write adds a carriage return to the text.
    EXPECT_EQ(test::read_fd(peer, 2), "K\r");
}

// The window's channel passes on what its device does: a TCP peer (a KISS
// software TNC) that goes away shows as down, and as back once it listens
// again.
TEST_F(SdlPlatformTest, ATcpPeerGoingAwayShowsInTheChannelStatus) {
    int srv = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    int one = 1;
    setsockopt(srv, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(srv, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    listen(srv, 4);
    socklen_t len = sizeof a;
    // The port was left at 0, so bind let the system choose a free one; it is read back here to
    // build the device name.
    getsockname(srv, reinterpret_cast<sockaddr*>(&a), &len);
    options.ports = {{"COM1:", "kiss:tcp:127.0.0.1:" + std::to_string(ntohs(a.sin_port))}};
    // The fixture's platform was built without this port, so it has to be replaced. The explicit
    // reset comes first because make_unique would otherwise construct the new platform while the
    // old one still existed.
    plat.reset();
    plat = std::make_unique<SdlPlatform>(options);
    auto ch = plat->open_serial("COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    int peer = accept4(srv, nullptr, nullptr, SOCK_CLOEXEC);
    ASSERT_GE(peer, 0);
    EXPECT_TRUE(ch->status().up);
    close(peer);
    // Also serves the second loop, which adds 10 seconds to it. That loop's limit is therefore 30
    // seconds from here, not 10 seconds from the reconnect.
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ch->status().up && std::chrono::steady_clock::now() < until) plat->wait_event(0.2);
    EXPECT_FALSE(ch->status().up);
    EXPECT_EQ(ch->status().losses, 1u);
    // The reader connects again by itself.
    pollfd p{srv, POLLIN, 0};
    // Waits at most 20 seconds for the new connection. Calling accept4 straight away would hang
    // the test if none ever came.
    ASSERT_EQ(poll(&p, 1, 20000), 1);
    peer = accept4(srv, nullptr, nullptr, SOCK_CLOEXEC);
    while (!ch->status().up && std::chrono::steady_clock::now() < until + std::chrono::seconds(10))
        plat->wait_event(0.2);
    EXPECT_TRUE(ch->status().up);
    EXPECT_EQ(ch->status().returns, 1u);
    close(peer);
    close(srv);
}

TEST_F(SdlSerial, ChannelMayOutliveThePlatform) {
    auto ch = plat->open_serial("COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    // Only the channel is left now. The bytes written afterwards must still arrive, so its reading
    // may not depend on the platform object.
    plat.reset();
    test::write_fd(peer, "late");
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(ch->take(10), "late");
}

// The same keys through a real X server (window_test.sh runs these under
// Xvfb with KOVA_X11_TEST=1), sent to the window as a user's would be.
class SdlX11 : public ::testing::Test {
protected:
    void SetUp() override {
        // A skip in SetUp also keeps the test body from running, so plat may stay empty here.
        if (!std::getenv("KOVA_X11_TEST") || !std::getenv("DISPLAY")) GTEST_SKIP() << "needs the X server of window_test.sh";
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 0);
        plat = std::make_unique<SdlPlatform>(Options{});
        plat->set_screen_mode(ScreenMode::Ega640x350);
        plat->present();
        // The search waits for the window to appear, and timeout limits that to 10 seconds. The
        // name must match exactly, so other windows whose titles merely contain the word are not
        // picked.
        FILE* f = popen("timeout 10 xdotool search --sync --name '^KOVA$' 2>/dev/null", "r");
        char buf[64] = {0};
        // The first line printed is the window number in decimal. With no output window stays 0,
        // which the assertion below reports.
        if (f && fgets(buf, sizeof buf, f)) window = std::strtoul(buf, nullptr, 10);
        if (f) pclose(f);
        ASSERT_NE(window, 0u) << "window did not appear";
    }
    void send(const std::string& keys) {
        std::string cmd = "xdotool key --window " + std::to_string(window) + " " + keys;
        ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    }
    // Collects keys until n have come or 10 seconds are over, sleeping in wait_event whenever none
    // is ready. It can return more than n, so comparing the whole result also catches surplus
    // keys.
    std::vector<std::string> keys(size_t n) {
        std::vector<std::string> got;
        Clock& c = plat->clock();
        double until = c.monotonic() + 10;
        while (got.size() < n && c.monotonic() < until) {
            std::string k = plat->read_key();
            if (k.empty()) plat->wait_event(until - c.monotonic());
            else got.push_back(k);
        }
        // Nothing more may follow (a doubled key would show here).
        plat->wait_event(0.3);
        for (std::string k; !(k = plat->read_key()).empty();) got.push_back(k);
        return got;
    }
    std::unique_ptr<SdlPlatform> plat;
    unsigned long window = 0;
};

TEST_F(SdlX11, KeysSentToTheWindow) {
    send("a shift+b 7 space alt+q alt+m ctrl+a ctrl+x F1 F10 shift+F1 shift+F10 Home Up Prior Left Right End "
         "Down Next Insert Delete ctrl+Next ctrl+Prior shift+Left shift+Right shift+Up shift+Down "
         "Return Escape BackSpace Tab");
    // The order follows the names sent above. Prior and Next are X's names for Page Up and Page
    // Down, which stand here as 73 and 81, and as 132 and 118 with Ctrl.
    std::vector<std::string> want = {"a", "B", "7", " ", extended(16), extended(50), "\x01", "\x18",
                                     extended(59), extended(68), extended(84), extended(93),
                                     extended(71), extended(72), extended(73), extended(75), extended(77),
                                     extended(79), extended(80), extended(81), extended(82), extended(83),
                                     extended(118), extended(132), "4", "6", "8", "2", "\r", "\x1b", "\x08",
                                     "\t"};
    EXPECT_EQ(keys(want.size()), want);
}

// The speaker through SDL's file-writing audio driver: what comes out is a
// square wave of the asked frequency and length, with rests silent.
TEST(SdlSpeaker, TonesComeOutAsQueued) {
    // The process number keeps test runs at the same time from writing to the same file.
    std::string file = "/tmp/kova-speaker-" + std::to_string(getpid()) + ".raw";
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", file.c_str(), 1);
    {
        SdlPlatform plat{Options{}};
        plat.tone(800, 0.2 * 18.2);  // 0.2 s
        plat.tone(0, 0.1 * 18.2);    // rest
        plat.tone(400, 0.1 * 18.2);  // 0.1 s
        // The queue holds 0.4 s of sound and rest, so 0.9 s leaves room for all of it to be
        // written. Leaving the block then destroys the platform before the file is read.
        std::this_thread::sleep_for(std::chrono::milliseconds(900));
    }
    std::vector<int16_t> s;
    if (FILE* f = std::fopen(file.c_str(), "rb")) {
        int16_t buf[4096];
        size_t n;
        while ((n = std::fread(buf, sizeof buf[0], 4096, f)) > 0) s.insert(s.end(), buf, buf + n);
        std::fclose(f);
    }
    std::remove(file.c_str());
    if (s.empty()) GTEST_SKIP() << "no disk audio driver in this SDL";

    // Splits the samples into runs of sound and of silence.
    struct Run {
        bool sound;
        size_t length;
        int flips;
        int peak;
    };
    // Neighbouring samples of the same kind are merged, so the recording becomes an alternating
    // list of sound and silence. Silence means samples of exactly 0.
    std::vector<Run> runs;
    for (size_t i = 0; i < s.size(); ++i) {
        bool sound = s[i] != 0;
        if (runs.empty() || runs.back().sound != sound) runs.push_back({sound, 0, 0, 0});
        Run& r = runs.back();
        // Counts sign changes within one run. The length test makes sure that the previous sample
        // belongs to the same run, and it also keeps i - 1 from being read at the very first
        // sample.
        if (sound && r.length > 0 && (s[i] > 0) != (s[i - 1] > 0)) ++r.flips;
        r.peak = std::max(r.peak, std::abs(int(s[i])));
        ++r.length;
    }
    std::vector<Run> sounds;
    for (const Run& r : runs)
        if (r.sound) sounds.push_back(r);
    // Only sounding runs are counted, so silence before, between and after the tones does not
    // matter here.
    ASSERT_EQ(sounds.size(), 2u);
    // At 44100 samples a second, 0.2 s is 8820 samples and 800 Hz changes sign 320 times in it.
    // The second tone should have 4410 samples and 80 changes. A difference of 2 is allowed for
    // tones that do not start or stop exactly on a sample or period.
    EXPECT_NEAR(double(sounds[0].length), 0.2 * 44100, 2);
    EXPECT_NEAR(sounds[0].flips, 2 * 800 * 0.2, 2);  // two sign changes a period
    EXPECT_NEAR(double(sounds[1].length), 0.1 * 44100, 2);
    EXPECT_NEAR(sounds[1].flips, 2 * 400 * 0.1, 2);
    EXPECT_GT(sounds[0].peak, 1000);   // audible
    EXPECT_LT(sounds[0].peak, 16000);  // but modest
    // The rest between them lasts its 0.1 s.
    for (size_t i = 1; i + 1 < runs.size(); ++i)
        if (runs[i - 1].sound && runs[i + 1].sound) {
            // Reached for silence with sound on both sides, which leaves out the quiet before the
            // first tone and after the last. The expected length is 4410 samples.
            EXPECT_NEAR(double(runs[i].length), 0.1 * 44100, 2);
        }
}

// A simulated device's next output ends the wait, on the wall clock.
TEST(SdlSim, NextOutputOfASimulatedDeviceEndsTheWait) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    std::string traffic = "/tmp/kova-traffic-" + std::to_string(getpid()) + ".txt";
    if (FILE* f = std::fopen(traffic.c_str(), "w")) {
        // The number in front is the time in seconds at which the simulated device gives out the
        // line.
        std::fputs("0.4 N0CALL>APRS:>hello\n", f);
        std::fclose(f);
    }
    Options o;
    o.ports = {{"COM1:", "sim:tnc:" + traffic}};
    // The maker of simulated ports is passed in, which is what lets the platform open the sim:
    // device named in the options.
    SdlPlatform plat(o, make_sim_ports());
    auto ch = plat.open_serial("COM1:9600,N,8,1,CS0,DS0,CD0", 2048);
    // The file can go already, as the device has read its traffic by the time open_serial returns.
    std::remove(traffic.c_str());
    Clock& c = plat.clock();
    double t0 = c.monotonic();
    std::string got;
    // A wait may end early or with just part of the line there, so pieces are gathered until the
    // text is complete or 20 seconds have passed. One wait may last 30 seconds, so if the output
    // does not end it the time check at the end fails.
    while (got.find("hello") == std::string::npos && c.monotonic() - t0 < 20) {
        plat.wait_event(30);
        got += ch->take(ch->waiting());
    }
    EXPECT_NE(got.find("N0CALL>APRS:>hello"), std::string::npos) << got;
    // A little under the 0.4 s in the traffic file, because the device was opened before t0 was
    // read.
    EXPECT_GE(c.monotonic() - t0, 0.35);
    EXPECT_LT(c.monotonic() - t0, 20.0);
}

}  // namespace
}  // namespace kova
