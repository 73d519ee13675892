#pragma once
// A received packet as reception splits it and hands it on to the message
// handler, the NMEA sentences and the position decoders.
#include <string>

namespace kova {

// The working values of one monitor line, handed to the decoders. Positions
// are 1-based line columns; 0 while not known.
struct Packet {
    std::string line;        // the line as it is being processed
    std::string source;      // call sign of the sender, 3 to 9 characters
    std::string name;        // source blank-padded to 9 (used in replies)
    std::string key;         // station key: name and a blank, or the object's name
    std::string destination; // the first two characters after the ">"
    int gt = 0;              // the ">" after the source
    int colon = 0;           // the ":" ending the header
    char type = 0;           // first report character
    std::string report;      // everything after the ":"
    int slot = -1;           // LATEST slot of the sender
    std::string new_record;  // filled by a position decoder; empty when none took it
    bool same_text = false;
    bool ended = true;       // a carriage return ended the line (no time-out)
};

}  // namespace kova
