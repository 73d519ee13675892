#pragma once
// Track replay (Alt-R): the track memory or a track history file played
// back on the map record by record, with a pause between records.
#include <string>

namespace kova {

struct App;

constexpr double kReplaySlow = 0.4;   // seconds per record, the start
constexpr double kReplayFast = 0.04;

// Alt-R: asks for the source, the file and the station filter, then plays.
// Holds the main loop until it ends.
void replay_tracks(App& app);
// The track history file choice of the replay: the explanation, the
// listing of "*.hst" and the question. "" when nothing was typed.
std::string choose_track_file(App& app);

}  // namespace kova
