#include "ui/message_keys.h"

#include <string>

#include "base/app.h"
#include "base/colours.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "link/transmit.h"
#include "ui/notices.h"
#include "messages/messages.h"
#include "ui/message_window.h"

namespace kova {

namespace {
inline constexpr std::string_view kBufferFull = "*** Outgoing MSG buffer full!   ";
inline constexpr std::string_view kRagChewNotice =
    " ***  KOVA msgs are NOT efficient for RAG CHEWS on a busy freq!  Pse CNCT  *** ";
inline constexpr std::string_view kToPrompt = "To:";
inline constexpr std::string_view kTextPrompt = "Entr MsgText:           ";
constexpr int kWarningRow = kPanelRow;
// The text's prompt stands above the prompt box.
constexpr int kTextPromptRow = kPromptRow - 1;
}  // namespace

void compose_message(App& app) {
    int slot = open_message_slot(app);
    if (slot == 0) {
        write_at(app, kWarningRow, 1, kBufferFull);
        frame_rows(app, kWarningRow, kWarningRow, kLightRed);
        return;
    }
    banner(app, kRagChewNotice, kLightRed);
    show_message_window(app);
    no_call_notice(app);

    std::string previous = offered_addressee(app, slot);
    Framebuffer& s = app.plat.screen();
    open_prompt_box(app);
    s.print(std::string(kToPrompt) + (rtrim(previous).empty() ? " " : " (" + rtrim(previous) + ") "));
    std::string to = app.plat.input_line(kAddresseeWidth + 1);
    if (!to.empty() && to[0] == ' ') to.erase(0, 1);
    std::string addressee = to.empty() ? previous : pad(upper(to), kAddresseeWidth);
    std::string text;
    // A message to nobody cannot be sent: it ends the command like an empty text.
    if (!rtrim(addressee).empty()) {
        // The prompt stands above the prompt box, so that the whole row
        // takes the text: more than the 67 characters sent fit on it.
        write_at(app, kTextPromptRow, 1, pad(kTextPrompt, kTextColumns));
        open_prompt_box(app);
        text = app.plat.input_line();
        // Mended: the prompt stayed on row 22 after the text was in.
        write_at(app, kTextPromptRow, 1, std::string(kTextColumns, ' '));
    }
    close_prompt_box(app);
    if (text.empty()) {
        drop_message_slot(app, slot);
        show_message_window(app);
        return;
    }
    queue_message(app, slot, addressee, text);
    show_message_window(app);
    log_queued_message(app, slot);
}

void erase_message(App& app) {
    if (!message_window_shown(app)) return;
    erase_outgoing(app);
    show_message_window(app);
}

void kill_received(App& app) {
    if (!message_window_shown(app) || !kill_oldest_received(app)) return;
    show_message_window(app);
}

void message_key(App& app) {
    if (message_window_shown(app)) send_step_if_on_air(app, 'M');
    show_message_window(app);
    app.screen.last_command.clear();
}

}  // namespace kova
