#include "base/screen_areas.h"

#include <algorithm>
#include <cmath>

#include "base/channels.h"
#include "base/numbers.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {
constexpr double kKeyWaitSeconds = 15;
constexpr double kDaySeconds = 86400;
}  // namespace

void write_at(App& app, int row, int col, std::string_view text) {
    Framebuffer& s = app.plat.screen();
    ScreenState& st = app.screen;
    if (row == kPanelRow) st.row24 = ScreenState::Row24::Other;
    // The window is known by its "To " and "Fm " at the row's start.
    if (row == st.message_window_top && col <= 3) st.message_window_top = 0;
    s.locate(row, col);
    s.print(text);
}

void print_at_cursor(App& app, std::string_view text) {
    Framebuffer& s = app.plat.screen();
    // Mended: a message past column 80 ran on to the next row, and on row
    // 25 scrolled the whole screen up, never drawn again.
    int room = std::max(Framebuffer::kCols - s.cursor_col() + 1, 0);
    s.print(text.substr(0, std::min(text.size(), size_t(room))));
}

int write_wrapped(App& app, int row, std::string_view text) {
    // Lines of 79, so that none ends in the last column and wraps by itself.
    for (const std::string& l : wrap_words(text, 79)) {
        // Lines that would fall below row 25 are dropped, and the function then returns 26.
        if (row > 25) break;
        write_at(app, row++, 1, pad(l, 79));  // over what the row held
    }
    return row;
}

void frame_rows(App& app, int first, int last, int colour) {
    app.plat.screen().box(0, app.geo.row_top(first), kRightEdge, app.geo.row_bottom(last), colour);
}

void prompt_box_frame(App& app, int colour) {
    // With 14-pixel cells row 23 covers pixel rows 308 to 321, so the frame's horizontal lines lie
    // at 307 and 322, inside the neighbouring text rows.
    app.plat.screen().box(0, app.geo.row_top(kPromptRow) - 1, kRightEdge, app.geo.row_bottom(kPromptRow) + 1, colour);
}

void open_prompt_box(App& app) {
    write_at(app, kPromptRow, 1, std::string(79, ' '));
    prompt_box_frame(app, kLightCyan);
    app.plat.screen().locate(kPromptRow, 2);
}

void close_prompt_box(App& app) {
    write_at(app, kPromptRow, 1, std::string(kTextColumns, ' '));
    // Blanking row 23 cannot reach the frame's top and bottom lines, so they are drawn over in the
    // background colour.
    prompt_box_frame(app, app.screen.text_bg);
}

double elapsed_since(double start, double now) {
    double d = now - start;
    // From 86390 to 5 the difference is -86385, and adding a day gives 15 seconds. Only spans
    // shorter than a day come out right.
    return d < 0 ? d + kDaySeconds : d;
}

std::string key_wait(App& app) { return key_wait_for(app, kKeyWaitSeconds); }

std::string key_wait_for(App& app, double seconds) {
    Clock& clock = app.plat.clock();
    double start = clock.seconds();
    for (;;) {
        std::string k = app.plat.read_key();
        if (!k.empty()) return k == "\r" ? std::string() : upper(k);
        // Counted across midnight: a plain difference turns negative there
        // and would hold the program for most of a day.
        double waited = elapsed_since(start, clock.seconds());
        if (waited > seconds) return {};
        app.plat.present();
        // The extra hundredth lets a full sleep end past the limit, as the strict comparison above
        // needs.
        app.plat.wait_event(seconds - waited + 0.01);
    }
}

// A wait that crosses midnight is longer than asked: 5 seconds begun at 86398 end about 7 seconds
// later.
void delay(App& app, double seconds) {
    Clock& clock = app.plat.clock();
    double start = clock.seconds();
    for (;;) {
        double now = clock.seconds();
        if (now < start) start = now;  // midnight: the wait starts again from there
        double waited = now - start;
        // The small allowance keeps binary rounding of the difference from costing another round
        // when the time is already up.
        if (waited + 1e-6 >= seconds) return;  // readings are in hundredths
        app.plat.present();
        // Not past midnight, so that the first reading after it is midnight's.
        app.plat.wait_event(std::max(std::min(seconds - waited, kDaySeconds - now), 0.01));
    }
}

void row25_message(App& app, int col, std::string_view text) {
    if (message_line_held(app.screen)) return;
    if (app.screen.notice_held_until > 0 && app.plat.clock().monotonic() < app.screen.notice_held_until) return;
    int room = 80 - col;
    std::string_view shown = text.substr(0, size_t(std::max(room, 0)));
    if (col > 1 && col <= 80) {
        // The blanked row and the text written as one row, so that cells
        // already showing what they are to show are not drawn twice; the
        // cursor ends after the text as before.
        std::string row(80, ' ');
        row.replace(size_t(col - 1), shown.size(), shown);
        write_at(app, kMessageRow, 1, row);
        app.plat.screen().locate(kMessageRow, col + int(shown.size()));
        return;
    }
    if (col != 1) write_at(app, kMessageRow, 1, std::string(80, ' '));
    write_at(app, kMessageRow, col, shown);
}

void banner(App& app, std::string_view text, int colour) {
    write_at(app, kMessageRow, 1, text);
    frame_rows(app, kMessageRow, kMessageRow, colour);
}

std::string control_panel_text(const Settings& s, bool tnc_down, bool log_waiting) {
    std::string inst = tnc_down ? "| tnc " : "| TNC ";
    // A network modem's lines are not processed: the panel says so.
    if (s.tnc_present && s.tnc_kind != "TNC") inst = "|no RX";
    if (s.wx_present) inst = "| WX  ";
    if (s.df_present) inst = "| DF  ";
    if (s.spm) inst = "| SPM ";
    if (s.gps_present) inst = "| GPS ";
    auto field = [](bool v, const char* on, const char* off) { return std::string(v ? on : off); };
    return inst + field(s.xmt && !tnc_down, "| XMT ", "| xmt ") + field(s.up, "| UP ", "| up ") +
           field(s.dr, "| DR ", "| dr ") + (log_waiting ? field(s.log, "| LOG!", "| log!") : field(s.log, "| LOG ", "| log ")) +
           field(s.df, "| DF ", "| df ") + field(s.bcns, "| BCNS ", "| othr ") +
           field(s.cw, "| CW ", "| cw ") + field(s.hf, "| HF  ", "| VHF ") + "| " +
           pad(s.unproto_path, 21);
}

void control_panel(App& app) {
    app.screen.panel_refresh = false;
    if (!app.settings.tnc_present || call_unset(app.settings)) app.settings.xmt = false;
    write_at(app, kPanelRow, 1, control_panel_text(app.settings, tnc_port_down(app), app.screen.log_waiting));
    frame_rows(app, kPanelRow, kPanelRow, kYellow);
    app.screen.row24 = ScreenState::Row24::Panel;
}

void clear_screen(App& app, int colour) {
    app.plat.screen().clear(colour);
    app.screen.row24 = ScreenState::Row24::Other;
    app.screen.instrument_box = 0;
    app.screen.message_window_top = 0;
}

void beeps_switch(App& app) {
    // The switch flips first, so the beep sounds only when beeps have just been turned on.
    app.settings.beeps_off = !app.settings.beeps_off;
    if (app.settings.beeps_off) {
        write_at(app, 4, 1, " Beeps are  OFF ");
    } else {
        write_at(app, 4, 1, " Beeps are   ON ");
        app.plat.beep();
    }
}

void features_off_notice(App& app, const FeatureFlags& f) {
    std::string letters;
    const std::pair<bool, char> order[] = {{f.all, 'A'},     {f.border, 'B'}, {f.call, 'C'}, {f.heading, 'H'},
                                           {f.label, 'L'},   {f.road, 'R'},   {f.water, 'W'}};
    for (auto [on, letter] : order) {
        if (!on) {
            letters += letter;
            letters += ' ';
        }
    }
    if (letters.empty()) return;
    write_at(app, 1, 18, " Features OFF = " + letters);
    // Columns are 8 pixels wide, so column 18 starts at x 136. With all seven letters the text has
    // 30 characters and ends at x 375, inside the box.
    app.plat.screen().box(136, 0, 384, app.geo.cell - 1, kYellow);
}

void resume_notice(App& app) {
    Framebuffer& s = app.plat.screen();
    clear_screen(app, kBlack);
    s.locate(1, 1);
    s.print("KOVA HAS RESUMED PROCESSING...");
    write_at(app, kPromptRow, 1, kNextCommandPrompt);
}

}  // namespace kova
