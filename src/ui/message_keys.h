#pragma once
// The message keys: compose (S) asks; erase (E), kill (K) and send now (M)
// act while the message window is shown (ui/message_window.h), and redraw it.

namespace kova {

struct App;

// S: the addressee and the text of a new message (messages/messages.h
// queues it).
void compose_message(App& app);
void erase_message(App& app);  // E
void kill_received(App& app);  // K
void message_key(App& app);    // M

}  // namespace kova
