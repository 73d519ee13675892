#include "platform/headless/wav_writer.h"

#include <algorithm>
#include <cmath>
#include <fstream>

#include "platform/errors.h"

namespace kova {

namespace {
constexpr int16_t kAmplitude = 8000;

void put16(std::string& out, uint16_t v) {
    out.push_back(char(v & 0xFF));
    out.push_back(char(v >> 8));
}
void put32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(char((v >> (8 * i)) & 0xFF));
}
}  // namespace

std::vector<int16_t> render_tones(const std::vector<TimedTone>& tones, int rate, double max_gap) {
    std::vector<int16_t> out;
    if (tones.empty()) return out;
    std::vector<TimedTone> sorted = tones;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const TimedTone& a, const TimedTone& b) { return a.start < b.start; });
    // Timeline position in seconds, shifted left by the silences cut so far.
    double shift = sorted.front().start;
    double end_so_far = sorted.front().start;
    for (const TimedTone& t : sorted) {
        if (t.start - end_so_far > max_gap) shift += t.start - end_so_far - max_gap;
        double s = t.start - shift;
        double e = s + std::max(0.0, t.duration);
        end_so_far = std::max(end_so_far, t.start + std::max(0.0, t.duration));
        size_t first = size_t(std::llround(s * rate));
        size_t last = size_t(std::llround(e * rate));
        if (out.size() < last) out.resize(last, 0);
        // A rest; and a tone the file cannot hold (the 20 kHz "silent"
        // rests of the Morse readout) would alias down into hearing.
        if (t.frequency < 37 || t.frequency > rate / 2.0) continue;
        for (size_t i = first; i < last; ++i) {
            // Phase counted from the tone's own start keeps every tone's first half-wave whole.
            double phase = std::fmod(double(i - first) * t.frequency / rate, 1.0);
            out[i] = phase < 0.5 ? kAmplitude : int16_t(-kAmplitude);
        }
    }
    return out;
}

void write_wav(const std::string& path, const std::vector<int16_t>& samples, int rate) {
    std::string out;
    uint32_t data_bytes = uint32_t(samples.size() * 2);
    out += "RIFF";
    put32(out, 36 + data_bytes);
    out += "WAVE";
    out += "fmt ";
    put32(out, 16);
    put16(out, 1);  // PCM
    put16(out, 1);  // mono
    put32(out, uint32_t(rate));
    put32(out, uint32_t(rate) * 2);
    put16(out, 2);
    put16(out, 16);
    out += "data";
    put32(out, data_bytes);
    for (int16_t s : samples) put16(out, uint16_t(s));
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    if (!f) throw PlatformError(kErrDeviceIO, "cannot write " + path);
    f.write(out.data(), std::streamsize(out.size()));
    if (!f) throw PlatformError(kErrDeviceIO, "cannot write " + path);
}

}  // namespace kova
