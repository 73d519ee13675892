#pragma once
// Manual station and object entry.
namespace kova {

struct App;

// What manual entry asks first: while either list is at its manual limit,
// shows the full-tables notice on row 23 in the prompt box outlined red and
// returns true (the caller then adds nothing).
bool refuse_when_full(App& app);

}  // namespace kova
