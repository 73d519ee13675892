/*
 * Turns the link's events into row-1 banners, lines on rows 24 and 25, tones and the GATE box.
 * show_link_notice picks the place by kind; a send announcement holds its caller briefly and goes
 * on to gate_warning when a VHF path contains GATE. The port texts are only built here as strings,
 * and port_notice draws the one it is given.
 */
#include "ui/notices.h"

#include "base/app.h"
#include "base/colours.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "link/tnc.h"

namespace kova {

namespace {

constexpr int kBannerRow = 1;
constexpr int kBannerCol = 60;
// Columns 60 to 80; this many blanks wipe a banner whole.
constexpr int kBannerWidth = 21;
constexpr double kAnnounceWait = 0.2;
constexpr size_t kNewTextShown = 75;  // characters of the LATEST record after "Bcn:"
constexpr int kLineCol = 5;            // a line on row 25 stands after the room for its tag

// Each line is 49 characters long. gate_warning sizes its box by the first, so a longer line would
// run past the red and a shorter one leave a gap.
const char* const kGateLines[] = {
    " You have GATE included in your VHF path!  Every ",
    " BCN, POS, OBJ, MSG, ACK, etc, that your station ",
    " sends is being forced out onto HF via the local ",
    " GATEway.  HF is four times slower and a few VHF ",
    " stations with GATE set, will tie up the HF KOVA ",
    " net nationwide!  GATE was designed for HF boats ",
    " and mobiles to relay their  movements back home ",
    " onto VHF.  The net will choke if VHFers use it. ",
};
constexpr int kGateFirstRow = 10;
constexpr int kGateCol = 17;

// A row-1 banner from column 60, framed in yellow.
void row1_banner(App& app, std::string_view text) {
    write_at(app, kBannerRow, kBannerCol, text);
    // Characters are 8 pixels wide, so column 60 starts at x 472 and the frame's left side stands
    // at 468, clear of the text.
    app.plat.screen().box(8 * (kBannerCol - 1) - 4, 0, kRightEdge, app.geo.cell, kYellow);
}

}  // namespace

void show_link_notice(App& app, LinkNotice what, std::string_view text) {
    switch (what) {
    case LinkNotice::Sending: show_send_announcement(app); break;
    case LinkNotice::TncSilent: write_at(app, kBannerRow, kBannerCol, kNotRespondingBanner); break;
    case LinkNotice::Heard: write_at(app, kPanelRow, 1, pad(first_chars(text, kTextColumns), kTextColumns)); break;
    case LinkNotice::Line: row25_message(app, kLineCol, text); break;
    case LinkNotice::Tag: row25_message(app, 1, text); break;
    // Adds the frame only; text is not used for this kind.
    case LinkNotice::Sentence: frame_rows(app, kPanelRow, kMessageRow, kYellow); break;
    case LinkNotice::NewText:
        // The tag's 4 characters and at most 75 of the record make 79.
        write_at(app, kPanelRow, 1, "Bcn:" + std::string(first_chars(text, kNewTextShown)));
        frame_rows(app, kPanelRow, kPanelRow, kLightGreen);
        break;
    case LinkNotice::Morse:
        row25_message(app, kLineCol, text);
        write_at(app, kBannerRow, kBannerCol, kSendingCwBanner);
        // Not row1_banner, whose left side would stand 3 pixels further out (468 against 471).
        app.plat.screen().box(8 * (kBannerCol - 1) - 1, 0, kRightEdge, app.geo.cell, kYellow);
        break;
    }
}

void show_send_announcement(App& app) {
    row1_banner(app, kSendingBanner);
    if (!app.settings.beeps_off) app.plat.tone(3000, 1);
    delay(app, kAnnounceWait);
    // The TNC upper-cases the path, so a "gate" typed in lower case is GATE on the air.
    if (upper(app.settings.unproto_path).find("GATE") != std::string::npos && !app.settings.hf)
        gate_warning(app);
}

void gate_warning(App& app) {
    Framebuffer& s = app.plat.screen();
    int width = int(std::string_view(kGateLines[0]).size());
    int last_row = kGateFirstRow + int(std::size(kGateLines)) - 1;
    app.plat.beep();
    // 49 characters from column 17 span x 128 to 519, and eight lines from row 10 end on row 17.
    s.fill_box(8 * (kGateCol - 1), app.geo.row_top(kGateFirstRow), 8 * (kGateCol - 1 + width) - 1,
               app.geo.row_bottom(last_row), kLightRed);
    s.set_colour(kWhite, kLightRed);
    for (int i = 0; i < int(std::size(kGateLines)); ++i) write_at(app, kGateFirstRow + i, kGateCol, kGateLines[i]);
    // Without this, later text would come out white on red.
    s.set_colour(app.screen.text_fg, app.screen.text_bg);
    app.plat.beep();
}

void initialize_tnc_shown(App& app) {
    if (!tnc_usable(app)) return;
    row1_banner(app, kInitBanner);
    initialize_tnc(app);
    row1_banner(app, std::string(kBannerWidth, ' '));
}

void no_call_notice(App& app) {
    if (call_unset(app.settings)) banner(app, kNoCallNotice, kLightRed);
}

// An empty why reads "it went away". With retry_max_seconds above 0 the wait is told as doubling:
// 5 and 60 give "Retrying: 5 s doubling to 60 s..."; otherwise 5 gives "Reopening it every 5
// secs...". Fractions of a second are dropped.
std::string port_lost_text(std::string_view port, std::string_view why, const PortStatus& st) {
    std::string w = why.empty() ? std::string("it went away") : std::string(why);
    std::string head = std::string(port) + " port lost (" + w + ").  ";
    if (st.retry_max_seconds > 0)
        return head + "Retrying: " + std::to_string(int(st.retry_seconds)) + " s doubling to " +
               std::to_string(int(st.retry_max_seconds)) + " s...";
    return head + "Reopening it every " + std::to_string(int(st.retry_seconds)) + " secs...";
}

std::string port_back_text(std::string_view port, bool tnc) {
    return std::string(port) + " port back." + (tnc ? "  TNC initialized again." : "");
}

void port_notice(App& app, const std::string& text, bool lost) {
    write_at(app, kMessageRow, 1, std::string(kTextColumns, ' '));
    // The cut takes the end of the text, so a long cause from port_lost_text pushes out the retry
    // times first.
    banner(app, text.substr(0, kTextColumns - 1), lost ? kLightRed : kLightGreen);
}

}  // namespace kova
