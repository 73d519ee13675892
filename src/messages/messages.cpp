// Messages are not built yet: a message report is taken and dropped, and no
// message waits.
#include "messages/messages.h"

namespace kova {

void receive_message(App&, Packet&) {}
void reschedule_messages(App&, double) {}
bool messages_waiting(App&) { return false; }

}  // namespace kova
