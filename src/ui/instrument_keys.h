#pragma once
// The instrument keys that ask: the beam heading (Ctrl-B).

namespace kova {

struct App;

// Ctrl-B: the heading, its quality and whether it stays (instruments/df.h
// stores them); the own report is due at once; weather reporting ends for
// the run.
void enter_beam_heading(App& app);

}  // namespace kova
