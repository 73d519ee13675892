/*
 * Runs the screen as a terminal on a serial port, with one loop for the TNC and one for the
 * instrument. Each pass first takes what the port has waiting and prints it through a Terminal,
 * then reads one key and sends it to the port, and sleeps in the platform only when neither gave
 * anything. Escape leaves either loop; the TNC loop also ends when no key has come for too long.
 */
#include "ui/talk.h"

#include <string>

#include "base/app.h"
#include "base/channels.h"
#include "base/colours.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "base/trap.h"
#include "link/link_state.h"
#include "link/tnc.h"

namespace kova {

namespace {

constexpr char kCursorLeft = 29, kCursorRight = 28, kBell = 7;
// What a Backspace shows: back, the block mark over the character, back.
constexpr std::string_view kErasedMark = "\x1d\x16\x1d";

}  // namespace

void Terminal::print(App& app, std::string_view text) {
    Framebuffer& s = app.plat.screen();
    for (char ch : text) {
        unsigned char c = (unsigned char)ch;
        if (c == '\r') {
            s.newline();
            after_cr_ = true;
            continue;
        }
        // The flag is a member because a CR may end one chunk and its LF begin the next. "\r\n"
        // gives one new line and "\r\n\n" two, since the first LF clears the flag.
        bool lf_after_cr = c == '\n' && after_cr_;
        after_cr_ = false;
        if (lf_after_cr) continue;
        switch (c) {
        case '\n': s.newline(); break;
        case kCursorLeft: s.locate(s.cursor_row(), s.cursor_col() - 1); break;
        case kCursorRight: s.locate(s.cursor_row(), s.cursor_col() + 1); break;
        case kBell: app.plat.beep(); break;
        default: s.print(std::string_view(&ch, 1)); break;
        }
    }
}

void talk_to_tnc(App& app, std::string_view status) {
    if (!tnc_usable(app)) return;
    Framebuffer& s = app.plat.screen();
    Clock& clock = app.plat.clock();

    talk_attention(app);
    clear_screen(app, kBlack);
    s.locate(1, 1);
    s.print(status, true);
    s.locate(kMessageRow, 1);
    talk_setup(app, std::string_view(status).starts_with("*** CONN"));
    s.print(kTalkNotice);
    // The conversation fills the screen from under the status line.
    s.locate(2, 1);
    app.screen.mode = DisplayMode::Other;

    // Set after the status line and the notice are printed, so only the conversation gets these
    // colours; they are put back once the loop ends.
    if (app.geo.marker == ScreenMarker::Ega) s.set_colour(kWhite, kBlue);
    Terminal term;
    bool backspace_echo = false;  // the last key was Backspace
    double limit = talk_inactivity_limit(app.settings);
    double last_key = clock.seconds();

    for (;;) {
        int n = tnc_waiting(app);
        if (n > 0) {
            std::string got;
            guarded(app, [&] { got = app.channels.tnc->take(n); });
            // Some TNCs answer a Backspace with a "\" that the block mark already shows.
            if (!(got == "\\" && backspace_echo)) term.print(app, got);
            continue;
        }
        std::string k = app.plat.read_key();
        double now = clock.seconds();
        if (!k.empty()) {
            last_key = now;
            // Tested before sending, so the Escape that leaves talk mode never reaches the TNC.
            if (k == std::string(1, kEscape)) break;
            tnc_send_key(app, k);
            backspace_echo = k == std::string(1, kBackspace);
            if (backspace_echo) term.print(app, kErasedMark);
            continue;
        }
        // Counted across midnight, where the clock starts again from 0.
        double idle = elapsed_since(last_key, now);
        // Only keys move last_key, so text received from the TNC does not put off the end.
        if (idle > limit) break;
        app.plat.present();
        // The extra 0.01 carries the wake-up past the limit, as the test above is a strict one:
        // with a limit of 60 and 45 seconds idle it sleeps 15.01, then finds 60.01.
        app.plat.wait_event(limit - idle + 0.01);
    }

    s.set_colour(app.screen.text_fg, app.screen.text_bg);
    talk_end(app);
    resume_notice(app);
    app.screen.mode = DisplayMode::Other;
}

void talk_to_instrument(App& app) {
    const Settings& st = app.settings;
    if (!st.gps_present && !st.wx_present && !st.df_present) return;
    if (!app.channels.inst) return;
    clear_screen(app, kBlack);
    app.screen.mode = DisplayMode::Other;
    write_at(app, kMessageRow, 41, kInstTalkBanner);
    Terminal term;
    int echo_row = kMessageRow, echo_col = 1;
    for (;;) {
        int n = inst_waiting(app);
        if (n > 0) {
            std::string got;
            guarded(app, [&] { got = app.channels.inst->take(n); });
            term.print(app, got);
            continue;
        }
        std::string k = app.plat.read_key();
        if (k.empty()) {
            app.plat.present();
            app.plat.wait_event(1);
            continue;
        }
        if (k == std::string(1, kEscape)) break;
        // An extended key is longer than one character and shows as a blank, though it is written
        // to the port whole.
        write_at(app, echo_row, echo_col, k.size() == 1 ? k : std::string(" "));
        echo_col = echo_col >= kTextColumns ? 1 : echo_col + 1;
        guarded(app, [&] { app.channels.inst->write(k, false); });
        if (k == "\r") {
            guarded(app, [&] { app.channels.inst->write("\n", false); });
            // From the first Enter on, keys are echoed on this row, each new line from column 1
            // over the one before.
            echo_row = kPanelRow;
            echo_col = 1;
        }
    }
    clear_screen(app, kBlack);
    write_at(app, kPromptRow, 1, kNextCommandPrompt);
}

void connected_mode(App& app) {
    for (int i = 0; i < 3; ++i) {
        app.plat.tone(200, 3);
        app.plat.tone(700, 3);
        app.plat.tone(1500, 3);
    }
    talk_to_tnc(app, app.link.status_text);
}

}  // namespace kova
