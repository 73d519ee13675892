#pragma once
// State of the file commands, one member of App.
#include <string>
#include <vector>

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
    // The track history and beacon log names this run last wrote: a second
    // write in the same minute appends to that file instead of replacing it.
    std::string last_track_file, last_log_file;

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
