#pragma once
// Messages and mail: the outgoing queue, the received list and the mail ring.
namespace kova {

struct App;
struct Packet;

// The queues and lists; empty until messages are built.
struct MessageState {};

// A report whose 10th character is ":": a message, an acknowledgement or mail.
void receive_message(App& app, Packet& p);
// Every outgoing message's next send time becomes when (a query reply).
void reschedule_messages(App& app, double when);
// True when outgoing messages wait for their acknowledgement (time box " M").
bool messages_waiting(App& app);

}  // namespace kova
