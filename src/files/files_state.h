#pragma once
// State of the file commands, one member of App.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kova {

struct FilesState {
    // The last file loaded whose name begins with "FREQ" or "HF": the next
    // save's default name. Empty at start-up.
    std::string frequency_file_name;
    // A save under a unique name makes the track history and beacon log
    // writers write even with logging off; they clear it.
    bool save_now = false;
    // Why the last backup save failed ("" after one that worked).
    std::string save_failure;
    // The track history and the beacon log, each written by appending.
    struct Log {
        std::string name;                    // the minute's file, open in file
        std::unique_ptr<AppendFile> file;
        // Lines handed over and not yet on the disk, oldest first: kept
        // until a write succeeds, at most kMaxWaitingLines (the oldest go
        // first, counted in dropped).
        std::deque<std::string> waiting;
        size_t max_waiting = 100000;
        uint64_t dropped = 0;
        std::string cause;                   // why the last write failed
        std::string dropped_cause;           // why, when lines were dropped
        bool unsynced = false;               // appended since the last sync
        double last_sync = -1e9;             // monotonic seconds
        // The first `kept` rows of the table are already in the file (the
        // beacon log's last lines kept for the screen, the track history's
        // snapshot); kept_tail is the last of them as written, so a table
        // changed meanwhile (a load, a clear) is noticed.
        int kept = 0;
        std::string kept_tail;
    };
    Log track, beacon;

    // The traffic record (--record FILE), "" for none: its times count from
    // the first opening of the TNC channel, after record_offset seconds
    // already in the file.
    std::string traffic_record;
    bool record_started = false;
    double record_origin = 0, record_offset = 0;

    // What reading the configuration refused, one message a value.
    std::vector<std::string> config_notes;
};

}  // namespace kova
