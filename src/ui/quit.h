#pragma once
#include "base/app.h"

namespace kova {

// Q: explains the backup and waits for a key; Q there restores the TNC's
// own beacon and parameters, saves and ends the program; any other key
// resumes.
void quit_screen(App& app);

// The question after a failed save at quit.
inline constexpr const char* kQuitSaveChoice = "Save failed: R retry, N another name, Q quit without saving? ";

}  // namespace kova
