#pragma once
// State of the packet link, one member of App: the TNC channel's receive
// buffer and current line, the pending TNC command, a connected station's line and
// what the receive step keeps from one line to the next.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kova {

// The Morse readouts waiting for the speaker (link/morse.h).
struct MorseState {
    std::deque<std::vector<Tone>> waiting;  // readouts not yet given to the speaker
    double speaker_free_at = 0;             // monotonic seconds when the given tones end
    unsigned long dropped = 0;              // readouts dropped from a full queue
};

struct LinkState {
    std::string buffer;           // received from the TNC, not yet split into lines
    std::string line;             // the last line taken from the buffer
    std::string pending_command;  // sent at the next command-mode exchange ("BT ...")
    std::string status_text;      // handed to talk mode ("*** CONN..." on a connect)
    std::string last_line;        // last monitor line of the receive step
    std::string nmea_call;        // station key of the last packet, for a lone $GPVTG
    std::string tnc_call;         // own call as the TNC knows it
    bool kiss = false;            // the TNC's port plays a TNC in front of a KISS TNC
    bool netcon = false;          // NETCON switch
    // After a gap in the input (bytes lost, or the port gone and back) the
    // broken line is thrown away and what follows up to the next line end.
    uint64_t breaks_seen = 0;     // the channel's gaps already acted on
    bool resync = false;          // dropping up to the next line end
    uint64_t discarded = 0;       // bytes thrown away that way
    uint64_t resyncs = 0;         // times it happened
    long broken_lines = 0;        // lines turned away as broken (line_was_broken)
    MorseState morse;
};

}  // namespace kova
