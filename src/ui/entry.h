#pragma once
// Manual station and object entry.
namespace kova {

struct App;

// What manual entry asks first: while either list is at its manual limit,
// shows the full-tables notice on row 23 in the prompt box outlined red and
// returns true (the caller then adds nothing).
bool refuse_when_full(App& app);

// Change: the entry dialogue on POSITS slot, its position taken from the
// cursor (current_position_text); the hooked-station commands' "C" and Ins
// on the map run it. Not built yet: it changes nothing.
void change_entry(App& app, int slot);

}  // namespace kova
