#pragma once
// The instrument keys that ask: the beam heading (Ctrl-B) and the weather
// typed in by hand (Alt-E).

namespace kova {

struct App;

// Ctrl-B: the heading, its quality and whether it stays (instruments/df.h
// stores them); the own report is due at once; weather reporting ends for
// the run.
void enter_beam_heading(App& app);
// Alt-E: wind direction, speed, temperature and rain into the own record
// (instruments/weather.h); row 25 names the answers not taken.
void enter_weather(App& app);

}  // namespace kova
