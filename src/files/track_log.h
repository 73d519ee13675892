#pragma once
// The track history and the beacon log: the track table and the ALL list
// appended to "TKddhhmm.HST" and "BLddhhmm.LOG" when they fill or when a
// save forces it, then cut back to take new entries. The minute's file
// stays open between flushes; lines a failed write could not store wait
// for the next one.
#include <string>
#include <string_view>
#include <vector>

#include "base/app.h"

namespace kova {

inline constexpr std::string_view kTrackHistoryNotice = " | TRACK-HISTORY=";
inline constexpr std::string_view kBeaconLogNotice = " | BEACON-LOG=";

// What was appended goes to the disk (fdatasync) at most this often, and
// at every save and at quit.
inline constexpr double kSyncSeconds = 5;

// What a log step has to tell, in the order it happened, for ui/ to show
// (ui/log_notices.h): the file named behind the text cursor, a failure for
// row 25, whether lines wait (the panel's LOG mark), the beep.
struct LogNotice {
    enum class Kind { Named, Failed, Waiting, Beep } kind;
    std::string text;      // Named, Failed
    bool waiting = false;  // Waiting
};
using LogNotices = std::vector<LogNotice>;

// "TK" + local DDHHMM + ".HST" and "BL" + local DDHHMM + ".LOG".
std::string track_file_name(const App& app);
std::string beacon_log_name(const App& app);

// Writes the track history (when logging is on or a save forces it), then
// refills it from the POSITS list; called when the table is full and by
// the backup save.
LogNotices write_track_history(App& app);
// Writes the beacon log (when logging is on or a save forces it), then
// keeps the last 10 lines.
LogNotices write_beacon_log(App& app);

// Flushes to the disk what was appended to the log files and not yet
// flushed: now, or when kSyncSeconds have passed since the last flush.
LogNotices sync_logs(App& app, bool now);
// At quit: the waiting lines tried once more, everything flushed. What
// could still not be written, one text per log ("250 lines for
// TK241530.HST not written: no space left on the disk").
std::vector<std::string> finish_logs(App& app, LogNotices& notices);

// At start: what a crash left behind: the last line of a log file
// ("TKddhhmm.HST", "BLddhhmm.LOG") cut off when it has no line end, and
// the safe writer's temporary files removed.
void tidy_station_files(App& app);

// The typed name with ".HST" added when it has no "." after its first
// character; otherwise as typed.
std::string track_choice_name(std::string_view answer);

// A file of the record lines first..last, trailing blanks removed, each
// ended by CR LF.
std::string record_lines(const std::string* first, const std::string* last);

}  // namespace kova
