#pragma once
// The message keys that ask: compose (S).

namespace kova {

struct App;

// S: the addressee and the text of a new message (messages/messages.h
// queues it).
void compose_message(App& app);

}  // namespace kova
