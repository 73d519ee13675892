#pragma once
// The link keys that ask: the digipeater path (Ctrl-V).

namespace kova {

struct App;

// Ctrl-V: the path notes, the TNC's present path, and the question for a
// new one (link/tnc.h sets it).
void change_path(App& app);

}  // namespace kova
