#pragma once
// The backup file's text: writing it byte for byte, and reading it back
// into an image that the load then applies to the tables. Reading never
// trusts the file: counts only say how many lines a section has, at most
// what the tables can take is kept, and reading stops (remembering the line)
// where the file ends early or holds no number where one belongs.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "messages/messages.h"
#include "stations/tables.h"

namespace kova {

inline constexpr std::string_view kDefaultBackupName = "BACKUP.BK";
inline constexpr std::string_view kBackupExtension = ".BK";
inline constexpr int kPrintZone = 14;  // columns of a print zone on line 1

// The map window a backup file carries (longitude west positive).
struct MapWindow {
    double lat = 0, lon = 0, range = 0;
};

// The message queues after the WHEN counts: a marker line with the counts
// (queue, received, mail) and the line number given last, the "To:"
// default, the queued, received and mail entries as they stand, the
// received entries' duplicate counts. Only when there is something to keep:
// a file without it is the same as ever, and loads as ever.
inline constexpr std::string_view kMessagesMarker = "KOVA-MESSAGES";

// The whole file: counts, window, LATEST 1..NB, POSITS 1..NP, ALL 1..NL and
// the WHEN counts of hour slots 1..NH for entries 0..NB, the last without a
// line end; then the message queues of m, when given and not empty.
std::string format_backup(const StationTables& t, const MapWindow& w, const MessageState* m = nullptr);

// The message queues as read (entries as stored, never more than the lists
// hold).
struct MessageImage {
    std::vector<std::string> queue, received, mail;  // mail: ring slots 1..n
    std::vector<int> dupes;                          // one per received entry
    int line_number = 0;
    int mail_newest = 0;
    std::string last_addressee;
    bool whole = false;                              // read to its end
};

// How many lines of each section the tables can take; the rest are skipped.
struct BackupRoom {
    explicit BackupRoom(const TableSizes& s = {})
        : latest(s.latest_full()), posits(s.posits_full()), when_entries(s.when_last() + 1) {}
    int latest;
    int posits;
    int all = kAllLast - 1;        // one below the cut-back point
    int hours = kHourSlotsKept;
    int when_entries;              // entries 0..N+20

    bool log_and_when = true;      // only a replacing load reads them
};

// What was read; sections the reader did not reach are marked so.
struct BackupImage {
    // Counts as the file gives them, rounded and at least 0; never indexes.
    long long nb = 0, np = 0, nl = 0, nh = 0;
    bool counts_read = false;
    std::optional<MapWindow> window;  // line 2, when it held three numbers
    std::vector<std::string> latest, posits, all;  // fitted to their widths
    bool latest_reached = false, posits_reached = false, all_reached = false, when_reached = false;
    int latest_dropped = 0, posits_dropped = 0, all_dropped = 0;  // lines beyond the room
    std::vector<int> posits_refused_lines;  // file lines of records left out for their position
    // when[s - 1][j]: hour slot s, entry j (j = 0 the slot's hour).
    std::vector<std::vector<int16_t>> when;
    std::optional<MessageImage> messages;  // the section, when the file has one
    int stopped_line = 0;     // line where reading stopped early; 0 when it read all
    std::string stopped_why;  // "ends early", "no number"
};

// Next line of the file without its line end; nullopt past the end.
using NextLine = std::function<std::optional<std::string>()>;

BackupImage parse_backup(const NextLine& next, const BackupRoom& room);

// "+" in column 18 becomes "*": a loaded object is not sent again until the
// operator takes it over.
std::string loaded_posits_record(std::string_view line);

}  // namespace kova
