#pragma once
// The speaker's tones as a sound file, so that a headless run can be
// listened to afterwards.
#include <cstdint>
#include <string>
#include <vector>

namespace kova {

// One tone as the speaker played it: start and length in seconds on the
// platform clock. A frequency below 37 Hz is a rest.
struct TimedTone {
    double start = 0;
    double frequency = 0;
    double duration = 0;
};

// Square waves, as the PC speaker makes them. The timeline starts at the
// first tone; tones above half the sample rate are written as
// silence (sampled, they would alias down into hearing); silences longer than max_gap seconds are shortened to it so
// that a long run does not make a huge file of nothing.
std::vector<int16_t> render_tones(const std::vector<TimedTone>& tones, int sample_rate,
                                  double max_gap = 5.0);

// A 16-bit mono PCM WAV file. Throws PlatformError 57 when it cannot be written.
void write_wav(const std::string& path, const std::vector<int16_t>& samples, int sample_rate);

}  // namespace kova
