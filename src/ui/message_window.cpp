/*
 * Draws the queue and the received list as one window growing upwards from row 23, or the mail
 * ring as a full screen, and passes each arriving report through keeping, showing and answering.
 * message_window_rows tells the next redraw what to blank, message_window_top whether a window
 * stands. Redraws read MessageState, so change the lists first.
 */
#include "ui/message_window.h"

#include <string>

#include "base/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "messages/messages.h"

namespace kova {

namespace {

constexpr int kWarningRow = kPanelRow;
constexpr int kLastWindowRow = kPromptRow;  // the window ends on the prompt box's row

// Repeated copies of one message: the sender does not hear the acks.
void routing_warning(App& app, std::string_view sender) {
    app.plat.tone(500, 2);
    write_at(app, kWarningRow, 1,
             "Your ACKS to " + std::string(sender) + "may not be routed correctly.  Check your outgoing VIA path");
    frame_rows(app, kWarningRow, kWarningRow, kLightRed);
    app.plat.tone(500, 2);
}

}  // namespace

// The mode test is needed because read_mail leaves message_window_top as it was, and the covered
// window would still count as shown.
bool message_window_shown(const App& app) {
    return app.screen.message_window_top != 0 && app.screen.mode != DisplayMode::Mail;
}

void show_message_window(App& app) {
    const MessageState& m = app.messages;
    ScreenState& st = app.screen;
    if (st.mode == DisplayMode::Mail) {
        clear_screen(app, kBlack);
        st.mode = DisplayMode::Other;
        st.message_window_rows = 0;
    }
    int rows = m.queue_count + m.received_count;
    // With 5 rows shown before and 3 now, first is 21 and the loop blanks rows 19 and 20; a window
    // that grew blanks nothing.
    int first = kPanelRow - rows;
    // Rows a shorter window no longer covers are blanked.
    for (int row = kPanelRow - st.message_window_rows; row < first; ++row)
        write_at(app, row, 1, std::string(kTextColumns, ' '));
    int row = first;
    for (int k = 1; k <= m.queue_count; ++k)
        write_at(app, row++, 1, pad("To " + without_line_number(m.queue[k].text), kWindowWidth));
    for (int k = 1; k <= m.received_count; ++k)
        write_at(app, row++, 1, pad("Fm " + without_line_number(m.received[k].text), kWindowWidth));
    st.message_window_rows = rows;
    // 0 makes erase_message and kill_received return at once.
    st.message_window_top = rows > 0 ? first : 0;
    if (rows > 0) frame_rows(app, first, kLastWindowRow, kWindowColour);
    app.plat.beep();
}

void read_mail(App& app) {
    const MessageState& m = app.messages;
    clear_screen(app, kBlack);
    app.screen.mode = DisplayMode::Mail;
    app.screen.message_window_rows = 0;
    for (int i = 0; i < kMailSlots; ++i) {
        // Slots count from 1: with mail_newest 3 the rows run from slot 4 to the last slot, then
        // from 1 to 3.
        int k = (m.mail_newest + i) % kMailSlots + 1;
        write_at(app, i + 1, 1, first_chars(without_line_number(m.mail[k]), kTextColumns));
    }
    write_at(app, kPanelRow, 1, kMailBanner);
    frame_rows(app, kPanelRow, kPanelRow, kWindowColour);
}

void message_arrived(App& app, Packet& p) {
    MessageArrival a = receive_message(app, p);
    if (window_changed(a)) show_message_window(app);
    // Comes after the window, whose redraw from the mail screen clears everything and would wipe
    // the warning.
    if (a.routing_warning) routing_warning(app, a.sender);
    // The mail screen scrolls the new entry in above its banner.
    if (a.kind == MessageArrival::Kind::Mail && app.screen.mode == DisplayMode::Mail) read_mail(app);
    answer_message(app, a);
}

}  // namespace kova
