#pragma once
// State of the error trap, one member of App.
#include <memory>
#include <string>

#include "platform/platform.h"

namespace kova {

// Values the crash report shows; the modules that own them keep them current.
struct CrashValues {
    double work = 0;        // "a": the work number of the packet decoder
    double loop_index = 0;  // "I"
    double call_len = 0;    // "J": call-sign length of the packet being decoded
    double header_end = 0;  // "K": header-end position of that packet
    double x = 0, y = 0, x1 = 0, y1 = 0;  // the last two plotting points
    std::string input;      // the received line or the key being handled
    // "LM,PM": the tables' current LATEST and POSITS entries. The tables sit
    // above base/, so the App points these at them when it is made.
    const int* current_latest = nullptr;
    const int* current_posits = nullptr;
};

struct TrapState {
    int last_error = 0;
    // Why the last failure trapped happened, as the platform put it ("no
    // space left on the disk"); the file commands name it on the screen.
    std::string last_cause;
    std::string current_file;  // the name the trap reports
    // File channels for reading: 3 (configuration, map list, maps, backups)
    // and 5 (the track history being replayed). The trap closes both after
    // a file error.
    std::unique_ptr<InFile> file3, file5;
    CrashValues crash;
};

}  // namespace kova
