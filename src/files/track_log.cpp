#include "files/track_log.h"

#include <algorithm>
#include <unordered_set>

#include "base/numbers.h"
#include "base/trap.h"
#include "files/file_out.h"
#include "files/files_state.h"
#include "stations/tables.h"

namespace kova {

namespace {

// The most written by one append.
constexpr size_t kWritePiece = 65536;

bool log_wanted(const App& app) { return app.settings.log || app.files.save_now; }

// Whether lines wait in either log, for the panel's LOG mark.
void tell_waiting(const App& app, LogNotices& out) {
    bool waiting = !app.files.track.waiting.empty() || !app.files.beacon.waiting.empty();
    out.push_back({LogNotice::Kind::Waiting, "", waiting});
}

void tell_failure(const FilesState::Log& log, const std::string& name, LogNotices& out) {
    std::string text = name + " NOT WRITTEN: " + log.cause + "; " + std::to_string(log.waiting.size()) +
                       " lines wait";
    if (log.dropped > 0) text += ", " + std::to_string(log.dropped) + " dropped";
    out.push_back({LogNotice::Kind::Failed, text});
}

// Adds lines to those waiting, dropping the oldest beyond the bound.
void hand_over(FilesState::Log& log, const std::string* first, const std::string* last) {
    for (const std::string* r = first; r < last; ++r) {
        log.waiting.push_back(record_lines(r, r + 1));
        if (log.waiting.size() > log.max_waiting) {
            log.waiting.pop_front();
            ++log.dropped;
            log.dropped_cause = log.cause;
        }
    }
}

void sync_log(App& app, FilesState::Log& log, LogNotices& out) {
    if (!log.file || !log.unsynced) return;
    log.last_sync = app.plat.clock().monotonic();
    try {
        log.file->sync();
        log.unsynced = false;
    } catch (const PlatformError& e) {
        log.cause = e.cause;
        tell_failure(log, log.name, out);
    }
}

// NAME.EXT, or NAME-PART.EXT for the parts after the first of a log
// rotated by size.
std::string part_name(const std::string& name, int part) {
    if (part == 0) return name;
    size_t dot = name.rfind('.');
    return name.substr(0, dot) + "-" + std::to_string(part) + name.substr(dot);
}

// Writes what waits to the file of that name, opening it (and closing the
// last one) when the name is new. The lines stay waiting when it fails.
bool write_waiting(App& app, FilesState::Log& log, const std::string& name, LogNotices& out) {
    if (log.waiting.empty()) return true;
    app.trap.current_file = name;
    try {
        if (log.minute != name) {
            log.minute = name;
            log.part = 0;
        }
        // In pieces, so that a disk still full costs one piece a flush,
        // not all that waits.
        while (!log.waiting.empty()) {
            uint64_t limit = app.files.log_rotate_bytes;
            // A file that holds something and would go past the limit with
            // the next line is followed by the next part.
            if (log.file && limit > 0 && log.bytes > 0 && log.bytes + log.waiting.front().size() > limit) ++log.part;
            std::string target = part_name(name, log.part);
            if (!log.file || log.name != target) {
                sync_log(app, log, out);
                log.file.reset();
                log.name.clear();
                log.file = app.plat.open_append(target);
                log.name = target;
                log.bytes = app.plat.file_size(target).value_or(0);
            }
            std::string text;
            size_t n = 0;
            while (n < log.waiting.size() && (n == 0 || text.size() + log.waiting[n].size() <= kWritePiece) &&
                   (limit == 0 || n == 0 || log.bytes + text.size() + log.waiting[n].size() <= limit))
                text += log.waiting[n++];
            log.file->append(text);
            log.bytes += text.size();
            log.waiting.erase(log.waiting.begin(), log.waiting.begin() + long(n));
            log.unsynced = true;
        }
    } catch (const PlatformError& e) {
        // Mended: the lines were dropped with the failed write. They wait
        // for the next write instead (each later flush and the quit try
        // again), and the trap does not repeat it at once.
        log.cause = e.cause.empty() ? std::string(e.what()) : e.cause;
        tell_failure(log, name, out);
        tell_waiting(app, out);
        return false;
    }
    log.cause.clear();
    if (app.plat.clock().monotonic() - log.last_sync >= kSyncSeconds) sync_log(app, log, out);
    tell_waiting(app, out);
    return true;
}

// Mended: each flush repeated the rows kept from the last one in the same
// file. One flush of a table's rows 1..count. Rows 1..kept are in the file
// already (or, for the track history's snapshot, belong only at the start
// of a file): a flush into the same file writes only the rows after them,
// so each entry is in a file once; a new file gets them all. kept_handed:
// the kept rows went through the writer (so the last of them may still be
// waiting and must not be handed over twice).
void flush_rows(App& app, FilesState::Log& log, const std::string& name, const std::string* rows, int count,
                bool kept_handed, LogNotices& out) {
    if (log.kept > count || (log.kept > 0 && rows[log.kept] != log.kept_tail)) log.kept = 0;
    int from = log.kept + 1;
    if (name != log.minute) {
        int waiting_kept = kept_handed ? int(std::min<size_t>(log.waiting.size(), size_t(log.kept))) : 0;
        int before = log.kept - waiting_kept;
        if (kept_handed) {
            // The kept rows written before come first; the waiting ones follow in place.
            std::deque<std::string> head;
            for (int r = 1; r <= before; ++r) head.push_back(record_lines(&rows[r], &rows[r] + 1));
            log.waiting.insert(log.waiting.begin(), head.begin(), head.end());
        } else {
            // Lines still waiting from a failed flush come first in the new
            // file: a snapshot row the same as one of them would repeat it.
            std::unordered_set<std::string> waiting(log.waiting.begin(), log.waiting.end());
            for (int r = 1; r <= log.kept; ++r)
                if (!waiting.count(record_lines(&rows[r], &rows[r] + 1))) hand_over(log, &rows[r], &rows[r] + 1);
        }
    }
    hand_over(log, rows + from, rows + count + 1);
    write_waiting(app, log, name, out);
}

}  // namespace

std::string track_file_name(const App& app) { return "TK" + app.time.dtg + ".HST"; }
std::string beacon_log_name(const App& app) { return "BL" + app.time.dtg + ".LOG"; }

// last points one past the final record, and equal pointers give an empty text.
std::string record_lines(const std::string* first, const std::string* last) {
    std::string out;
    for (const std::string* r = first; r != last; ++r) {
        std::string line = rtrim(*r);
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';  // a stray line end would split the record
        out += line;
        out += "\r\n";
    }
    return out;
}

LogNotices write_track_history(App& app) {
    StationTables& t = app.tables;
    FilesState::Log& log = app.files.track;
    std::string name = track_file_name(app);
    int count = std::min(t.track_index, kTrackLast);
    LogNotices out;
    if (count <= 0) return out;
    if (log_wanted(app)) {
        out.push_back({LogNotice::Kind::Named, std::string(kTrackHistoryNotice) + name});
        app.files.save_now = false;
        flush_rows(app, log, name, t.track.data(), count, false, out);
    } else {
        write_waiting(app, log, log.minute.empty() ? name : log.minute, out);
    }
    reseed_track_history(t);
    log.kept = std::clamp(t.track_index, 0, kTrackLast);
    log.kept_tail = t.track[log.kept];
    out.push_back({LogNotice::Kind::Beep, {}});
    return out;
}

LogNotices write_beacon_log(App& app) {
    StationTables& t = app.tables;
    FilesState::Log& log = app.files.beacon;
    std::string name = beacon_log_name(app);
    int count = std::min(t.all_index, kAllLast);
    LogNotices out;
    if (count <= 0) return out;
    bool wanted = log_wanted(app);
    if (wanted) {
        out.push_back({LogNotice::Kind::Named, std::string(kBeaconLogNotice) + name});
        app.files.save_now = false;
        flush_rows(app, log, name, t.all.data(), count, true, out);
    } else {
        write_waiting(app, log, log.minute.empty() ? name : log.minute, out);
    }
    keep_last_log_lines(t);
    // The rows left were handed over with this flush (none when logging is off).
    log.kept = wanted ? std::clamp(t.all_index, 0, kAllLast) : 0;
    log.kept_tail = t.all[log.kept];
    out.push_back({LogNotice::Kind::Beep, {}});
    return out;
}

LogNotices sync_logs(App& app, bool now) {
    LogNotices out;
    for (FilesState::Log* log : {&app.files.track, &app.files.beacon})
        if (now || app.plat.clock().monotonic() - log->last_sync >= kSyncSeconds) sync_log(app, *log, out);
    return out;
}

std::vector<std::string> finish_logs(App& app, LogNotices& out) {
    std::vector<std::string> lost;
    const std::pair<FilesState::Log*, std::string> logs[] = {{&app.files.track, track_file_name(app)},
                                                             {&app.files.beacon, beacon_log_name(app)}};
    for (auto& [log, name] : logs) {
        write_waiting(app, *log, log->minute.empty() ? name : log->minute, out);
        sync_log(app, *log, out);
        if (!log->waiting.empty() || log->dropped > 0)
            lost.push_back(std::to_string(log->waiting.size() + log->dropped) + " lines for " +
                           (log->name.empty() ? name : log->name) + " not written: " +
                           (log->cause.empty() ? log->dropped_cause : log->cause));
    }
    return lost;
}

namespace {

// The names this program gives its log files: TK or BL, six digits, and
// "-PART" when rotated.
bool log_file_name(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < 8) return false;
    for (size_t i = 2; i < 8; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    if (dot == 8) return true;
    if (name[8] != '-' || dot == 9) return false;
    for (size_t i = 9; i < dot; ++i)
        if (name[i] < '0' || name[i] > '9') return false;
    return true;
}

}  // namespace

void tidy_station_files(App& app) {
    guarded(app, [&] {
        app.plat.remove_stale_temporaries();
        for (const char* pattern : {"TK??????*.HST", "BL??????*.LOG"})
            for (const std::string& name : app.plat.list_files(pattern))
                if (log_file_name(name)) app.plat.cut_torn_line(name);
    });
}

// The search starts at the second character, so a leading "." is not taken for an extension:
// "TK051432" and ".A" get ".HST", "A.TXT" stays. An empty answer would become ".HST", which is why
// choose_track_file tests for it first.
std::string track_choice_name(std::string_view answer) {
    std::string name(answer);
    if (name.find('.', 1) == std::string::npos) name += ".HST";
    return name;
}

}  // namespace kova
