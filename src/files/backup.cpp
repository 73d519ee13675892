#include "files/backup.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/numbers.h"
#include "base/trap.h"
#include "files/file_out.h"
#include "files/track_log.h"
#include "messages/messages.h"
#include "files/files_state.h"
#include "stations/tables.h"

namespace kova {

namespace {

constexpr int kMaxVhfDigits = 4;
constexpr int kMaxHfDigits = 6;
constexpr double kMaxLat = 90, kMaxLon = 180;
constexpr size_t kNoticeWidth = 79;


// ---- applying what was read

// A loaded entry starts without a header (the file holds none) and, until
// the WHEN counts are read, without counts.
LatestRow loaded_latest(const std::string& rec) { return LatestRow(rec); }

PositsRow loaded_posits(const std::string& rec) {
    PositsRow row(rec);
    row.send_interval = 8;
    return row;
}

// Replacing a list: the file's entries from slot 1.
// The WHEN counts stay by slot until the file's own are read (a file cut
// short before them leaves the table as it was).
void replace_latest(StationTables& t, const std::vector<std::string>& recs) {
    std::vector<Numbered<int16_t, kHourSlotLast>> counts;
    for (const LatestRow& row : t.latest) counts.push_back(row.when);
    t.latest.resize(0);
    auto kept = counts.begin();
    for (const std::string& rec : recs) {
        LatestRow& row = t.latest.push_back(loaded_latest(rec));
        if (kept != counts.end()) row.when = *kept++;
    }
    t.current_latest = -1;
}

void replace_posits(StationTables& t, const std::vector<std::string>& recs) {
    t.posits.resize(0);
    for (const std::string& rec : recs) t.posits.push_back(loaded_posits(rec));
    // The old entries are gone: nothing may point at their slots.
    for (int* index : {&t.current_posits, &t.hooked, &t.tracked, &t.alarm_station})
        if (*index > 0) *index = -1;
}

void replace_all(StationTables& t, const std::vector<std::string>& recs) {
    t.all.fill(blanks(kAllWidth));
    t.all_index = 0;
    for (const std::string& rec : recs) t.all[++t.all_index] = rec;
}

void replace_when(StationTables& t, const BackupImage& img) {
    t.slot_hour.fill(0);
    for (LatestRow& row : t.latest) row.when.fill(0);
    for (size_t s = 0; s < img.when.size(); ++s) {
        const std::vector<int16_t>& counts = img.when[s];
        for (size_t j = 0; j < counts.size(); ++j) {
            if (j == 0) t.slot_hour[int(s) + 1] = counts[0];
            else if (int(j) <= t.latest.count()) t.latest[int(j)].when[int(s) + 1] = counts[j];
        }
    }
    t.hour_slot = int(img.when.size());
}

// The message queues as they were saved: queued messages are due again at
// once on their first interval, as when composed.
void replace_messages(App& app, const MessageImage& mi) {
    MessageState& m = app.messages;
    double now = app.plat.clock().seconds();
    m.queue.fill({});
    m.queue_count = 0;
    for (const std::string& text : mi.queue) m.queue[++m.queue_count] = {text, now - 1, kMessageFirst};
    m.received.fill({});
    m.received_count = 0;
    for (size_t k = 0; k < mi.received.size(); ++k) m.received[++m.received_count] = {mi.received.at(k), mi.dupes.at(k)};
    m.mail.fill({});
    int n = 0;
    for (const std::string& e : mi.mail) m.mail[++n] = e;
    m.mail_newest = mi.mail_newest;
    m.line_number = mi.line_number;
    m.last_addressee = mi.last_addressee;
}

std::string load_notice(const std::string& name, const BackupImage& img, LoadMode mode) {
    std::string notice;
    if (img.stopped_line > 0) {
        std::vector<std::string> untouched;
        if (!img.latest_reached) untouched.push_back("LATEST");
        if (!img.posits_reached) untouched.push_back("POSITS");
        if (mode == LoadMode::Replace) {
            if (!img.all_reached) untouched.push_back("ALL");
            if (!img.when_reached) untouched.push_back("WHEN");
            if (img.messages && !img.messages->whole) untouched.push_back("messages");
        }
        notice = name + " stopped at line " + std::to_string(img.stopped_line) + " (" + img.stopped_why + ")";
        if (!untouched.empty()) {
            notice += ";";
            for (const auto& u : untouched) notice += " " + u;
            notice += " unchanged";
        }
    }
    int dropped = img.latest_dropped + img.posits_dropped + img.all_dropped;
    if (dropped > 0) {
        if (!notice.empty()) notice += ". ";
        notice += "Tables full: " + std::to_string(dropped) + " lines dropped (";
        std::string parts;
        auto part = [&](int n, const char* what) {
            if (n == 0) return;
            if (!parts.empty()) parts += ", ";
            parts += std::to_string(n) + " " + what;
        };
        part(img.latest_dropped, "LATEST");
        part(img.posits_dropped, "POSITS");
        part(img.all_dropped, "ALL");
        notice += parts + ")";
    }
    if (!img.posits_refused_lines.empty()) {
        if (!notice.empty()) notice += ". ";
        const auto& lines = img.posits_refused_lines;
        notice += name + (lines.size() > 1 ? " lines" : " line");
        for (size_t k = 0; k < lines.size(); ++k) notice += (k ? ", " : " ") + std::to_string(lines[k]);
        notice += lines.size() > 1 ? ": positions off the earth, left out" : ": position off the earth, left out";
    }
    if (notice.size() > kNoticeWidth) notice.resize(kNoticeWidth);
    return notice;
}

}  // namespace

// ------------------------------------------------------------ names

std::string save_file_name(std::string_view name) {
    std::string n(name);
    // Looked for from the third character, so "X.BK" gets ".BK" once more.
    if (n.find('.', 2) == std::string::npos) n += kBackupExtension;
    return n;
}

// A purely numeric answer gets the prefix of the band: on VHF "145" becomes "FREQ145" and on HF
// "14105" becomes "HF14105", each then given the extension. More digits than the band's limit stay
// without a prefix, so "14579" on VHF is looked for under that name. A dot counts as an extension
// only from the second character on.
std::string reload_file_name(std::string_view answer, bool hf) {
    std::string n = upper(answer);
    if (all_digits(n)) {
        if (!hf && n.size() <= size_t(kMaxVhfDigits)) n = "FREQ" + n;
        else if (hf && n.size() <= size_t(kMaxHfDigits)) n = "HF" + n;
    }
    if (n.find('.', 1) == std::string::npos) n += kBackupExtension;
    return n;
}

bool is_frequency_file(std::string_view name) {
    std::string n = upper(name);
    return n.rfind("FREQ", 0) == 0 || n.rfind("HF", 0) == 0;
}

MapWindow current_window(const App& app) {
    return {app.settings.map_lat, app.settings.map_lon, app.settings.map_range};
}

// The limits themselves are allowed, so a latitude of 90 passes, but a range of 0 does not. The
// finite test on the range is needed because infinity would pass the comparison with 0.
bool usable_window(const MapWindow& w) {
    return std::isfinite(w.lat) && std::isfinite(w.lon) && std::isfinite(w.range) && std::fabs(w.lat) <= kMaxLat &&
           std::fabs(w.lon) <= kMaxLon && w.range > 0;
}

// ------------------------------------------------------------ saving

std::string default_save_name(const App& app) {
    if (!app.files.frequency_file_name.empty()) return app.files.frequency_file_name;
    return "BK" + app.time.dtg + std::string(kBackupExtension);
}

bool write_backup_file(App& app, const std::string& name) {
    app.trap.current_file = name;
    std::string text = format_backup(app.tables, current_window(app), &app.messages);
    // Written whole or not at all: a failed save leaves the old file.
    if (!guarded(app, [&] { write_whole_file(app.plat, name, text); })) {
        app.files.save_failure = app.trap.last_cause;
        return false;
    }
    app.files.save_failure.clear();
    return true;
}

LogNotices write_logs_with_backup(App& app, const std::string& name) {
    LogNotices out;
    auto add = [&](LogNotices more) { out.insert(out.end(), more.begin(), more.end()); };
    if (upper(name) != kDefaultBackupName) {
        app.files.save_now = true;
        add(write_track_history(app));
        app.files.save_now = true;
        add(write_beacon_log(app));
    }
    add(sync_logs(app, true));
    return out;
}

// ------------------------------------------------------------ loading

namespace {

// Appending needs both lists in use; into an empty one the file replaces
// everything, its log lines and WHEN counts included.
bool appends(const StationTables& t, LoadMode mode) {
    return mode == LoadMode::Append && t.latest.count() >= 1 && t.posits.count() >= 1;
}

// What the file may fill: all of each table, or what an append leaves free.
BackupRoom load_room(const StationTables& t, bool append) {
    BackupRoom room(t.size);
    if (append) {
        room.latest = std::max(0, t.size.latest_keep() - t.latest.count());
        room.posits = std::max(0, t.size.posits_keep() - t.posits.count());
        room.log_and_when = false;
    }
    return room;
}

BackupImage read_backup_image(InFile& in, const BackupRoom& room) {
    NextLine next = [&]() -> std::optional<std::string> {
        try {
            if (in.eof()) return std::nullopt;
            return in.read_line();
        } catch (const PlatformError&) {
            return std::nullopt;  // a read that fails ends the file here
        }
    };
    return parse_backup(next, room);
}

void apply_window(Settings& s, const BackupImage& img) {
    if (!img.window || !usable_window(*img.window)) return;
    s.map_lat = img.window->lat;
    s.map_lon = img.window->lon;
    s.map_range = img.window->range;
}

void append_image(StationTables& t, const BackupImage& img) {
    // An appended entry is a station new to this run: no counts yet.
    if (img.latest_reached)
        for (const std::string& rec : img.latest) t.latest.push_back(loaded_latest(rec));
    if (img.posits_reached)
        for (const std::string& rec : img.posits) t.posits.push_back(loaded_posits(rec));
}

void replace_with_image(App& app, const BackupImage& img) {
    StationTables& t = app.tables;
    if (img.latest_reached) replace_latest(t, img.latest);
    if (img.posits_reached) replace_posits(t, img.posits);
    if (img.all_reached) replace_all(t, img.all);
    if (img.when_reached) replace_when(t, img);
    // The queues go together (the received list's room depends on the
    // queue): a section cut short leaves them as they were.
    if (img.messages && img.messages->whole) replace_messages(app, *img.messages);
}

// The load's notice with the unusable window added.
std::string window_notice(const std::string& name, const BackupImage& img, std::string notice) {
    if (!img.window || usable_window(*img.window)) return notice;
    std::string w = name + ": map window out of range, not moved";
    notice = notice.empty() ? w : notice + ". " + w;
    if (notice.size() > kNoticeWidth) notice.resize(kNoticeWidth);
    return notice;
}

}  // namespace

LoadResult load_backup_file(App& app, std::string_view name_in, LoadMode mode) {
    LoadResult result;
    std::string name(name_in);
    app.trap.current_file = name;
    std::unique_ptr<InFile> in;
    if (!guarded(app, [&] { in = app.plat.open_read(name); }) || !in) return result;
    if (is_frequency_file(name)) app.files.frequency_file_name = name;

    bool append = appends(app.tables, mode);
    BackupImage img = read_backup_image(*in, load_room(app.tables, append));
    in.reset();

    apply_window(app.settings, img);
    if (append) append_image(app.tables, img);
    else replace_with_image(app, img);

    result.loaded = true;
    result.notice = window_notice(name, img, load_notice(name, img, append ? LoadMode::Append : LoadMode::Replace));
    return result;
}

// Although it asks for Append, this becomes a full replacement, messages included, while LATEST or
// POSITS is still empty.
LoadResult reload_default(App& app) { return load_backup_file(app, kDefaultBackupName, LoadMode::Append); }

}  // namespace kova
