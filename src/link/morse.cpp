#include "link/morse.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <utility>

#include "base/app.h"
#include "base/upcalls.h"
#include "base/records.h"
#include "link/link_state.h"
#include "stations/tables.h"

namespace kova {

namespace {

constexpr double kTicksPerSecond = 18.2;
// The next readout goes to the speaker this long before the one before it
// ends, so that the main loop's once-a-second passes never leave a hole.
constexpr double kFeedAhead = 1.5;

struct MorseEntry {
    char c;
    const char* pattern;
};
// International Morse code; "-" a unit of tone, " " a unit of rest.
constexpr MorseEntry kMorseTable[] = {
    {' ', "        "},
    {'A', "- ---"}, {'B', "--- - - -"}, {'C', "--- - --- -"}, {'D', "--- - -"}, {'E', "-"},
    {'F', "- - --- -"}, {'G', "--- --- -"}, {'H', "- - - -"}, {'I', "- -"}, {'J', "- --- --- ---"},
    {'K', "--- - ---"}, {'L', "- --- - -"}, {'M', "--- ---"}, {'N', "--- -"}, {'O', "--- --- ---"},
    {'P', "- --- --- -"}, {'Q', "--- --- - ---"}, {'R', "- --- -"}, {'S', "- - -"}, {'T', "---"},
    {'U', "- - ---"}, {'V', "- - - ---"}, {'W', "- --- ---"}, {'X', "--- - - ---"},
    {'Y', "--- - --- ---"}, {'Z', "--- --- - -"},
    {'.', "- --- - --- - ---"}, {',', "--- --- - - --- ---"}, {'=', "--- - - - ---"},
    {'/', "--- - - --- -"},
    {'1', "- --- --- --- ---"}, {'2', "- - --- --- ---"}, {'3', "- - - --- ---"},
    {'4', "- - - - ---"}, {'5', "- - - - -"}, {'6', "--- - - - -"}, {'7', "--- --- - - -"},
    {'8', "--- --- --- - -"}, {'9', "--- --- --- --- -"}, {'0', "--- --- --- --- ---"},
    {'?', "- - --- --- - -"},
};

// Beacon entries: key (10), date-time group and blank (7), then the report,
// whose first 8 characters are its time field.
constexpr size_t kSkipFrom = 13, kSkipTo = 29;  // 1-based: after 13 comes 29
constexpr size_t kMessageColon = 14;

void give_to_speaker(App& app, const std::vector<Tone>& tones) {
    MorseState& m = app.link.morse;
    double now = app.plat.clock().monotonic();
    double start = std::max(now, m.speaker_free_at);
    double length = 0;
    for (const Tone& t : tones) {
        app.plat.tone(t.frequency, t.ticks);
        length += t.ticks / kTicksPerSecond;
    }
    m.speaker_free_at = start + length;
}

}  // namespace

std::string_view morse_pattern(char c) {
    for (const MorseEntry& e : kMorseTable)
        if (e.c == c) return e.pattern;
    return {};
}

std::string morse_text(std::string_view all_entry) {
    std::string text = "de " + std::string(all_entry);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (text.size() >= kMessageColon && text[kMessageColon - 1] == ':') return text;
    if (text.size() <= kSkipFrom) return text;
    std::string out = text.substr(0, kSkipFrom);
    if (text.size() >= kSkipTo) out += text.substr(kSkipTo - 1);
    return out;
}

std::vector<Tone> morse_tones(std::string_view text, double cw_speed) {
    double unit = (cw_speed > 0 ? cw_speed : kCwSpeedDefault) / kCwSpeedDefault;
    std::vector<Tone> out;
    for (char ch : text) {
        // Bytes above 127 are no letters: toupper only on plain ASCII.
        unsigned char u = static_cast<unsigned char>(ch);
        char c = u < 128 ? char(std::toupper(u)) : '\0';
        std::string_view p = c ? morse_pattern(c) : std::string_view{};
        if (p.empty()) continue;
        for (char e : p) out.push_back({e == '-' ? kMorseTone : kMorseRest, unit});
        out.push_back({kMorseRest, kMorseGapTicks});
    }
    return out;
}

void morse_readout(App& app, int all_index) {
    if (!app.settings.cw) return;
    if (all_index < 1 || all_index > kAllLast) return;
    const std::string& entry = app.tables.all[all_index];
    app.up.link_notice(app, LinkNotice::Morse, entry);
    std::string text = morse_text(entry);
    // Queued, a readout may follow a beep or another readout at once: a
    // word space ahead keeps it apart for the ear.
    std::vector<Tone> tones = morse_tones(" " + text, app.settings.cw_speed);
    MorseState& m = app.link.morse;
    // A flood of new beacons: the oldest readout not yet playing goes
    // (a bound the original queue did not have).
    if (m.waiting.size() >= kMorseQueueMax) {
        m.waiting.pop_front();
        ++m.dropped;
    }
    m.waiting.push_back(std::move(tones));
    morse_step(app);
}

void morse_step(App& app) {
    MorseState& m = app.link.morse;
    if (m.waiting.empty()) return;
    if (app.plat.clock().monotonic() + kFeedAhead < m.speaker_free_at) return;
    std::vector<Tone> next = std::move(m.waiting.front());
    m.waiting.pop_front();
    give_to_speaker(app, next);
}

}  // namespace kova
