#pragma once
// A received monitor line, split once by reception into its header parts
// and its information field. Every step after the split (the message
// handler, the NMEA sentences, the position decoders, today's forms) reads
// these parts instead of slicing the line again.
#include <string>
#include <string_view>

namespace kova {

// What a report is by its first characters. Reception decides it when the
// header is split, and again after the two rewrites that change the
// report (a relayed object, a bare GGA body).
enum class ReportKind : unsigned char {
    None,           // the header has not been split
    Todays,         // one of today's forms that only they have (compressed, Mic-E, objects, items)
    Message,        // ":" as 10th character, or today's message form
    RelayedObject,  // "*" as 10th character: an object name in front of a timed report
    Nmea,           // "$": a station's GPS sentence sent raw
    BareGga,        // the body of a GGA sentence sent without its "$GPGGA,"
    Timed,          // "@", "*" or "z"
    Untimed,        // a "!" with "." 5 and "/" 9 characters after it
    Grid,           // "[" and a grid square
    Text,           // none of these: a query or a status text
};

struct Packet {
    std::string line;         // the line as it is being processed (prompts removed)
    // ---- the header "SOURCE>DESTINATION,PATH:information"
    std::string source;       // call sign of the sender, 3 to 9 characters
    std::string destination;  // the whole destination, up to the path's first "," or the ":"
    bool destination_ended = false;  // a "," or a ":" ends the destination
    std::string path;         // the digipeaters between the destination and the ":", as heard
    std::string info;         // the information field: everything after the ":"
    ReportKind kind = ReportKind::None;
    int bang = 0;             // info position (from 1) of an untimed position's "!", 0 for none
    // Line columns (from 1) of the ">" after the source and of the ":"
    // ending the header; 0 while not known.
    int gt = 0;
    int colon = 0;
    // ---- the bookkeeping of reception
    std::string name;         // source blank-padded to 9 (used in replies)
    std::string key;          // station key: name and a blank, or the object's name
    int slot = -1;            // LATEST slot of the sender
    std::string new_record;   // filled by a position decoder; empty when none took it
    bool same_text = false;
    bool ended = true;        // a carriage return ended the line (no time-out)

    // First character of the information field, 0 when it is empty.
    char type() const { return info.empty() ? '\0' : info[0]; }
    // The two characters of the destination that decide whether it is taken.
    std::string_view destination_prefix() const { return std::string_view(destination).substr(0, 2); }
    // The line up to and including the ":" that ends the header.
    std::string_view header() const {
        return std::string_view(line).substr(0, colon > 0 ? size_t(colon) : 0);
    }
};

}  // namespace kova
