#include "stations/tables.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <utility>

#include "base/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/records.h"
#include "base/upcalls.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {


// Counts are kept in range even if a caller (a loaded backup) set them wrong.
int bounded(int v, int last) { return std::clamp(v, 0, last); }

// An index after entries lo..hi were removed and the later ones moved down.
int after_removal(int idx, int lo, int hi) {
    if (idx < lo) return idx;
    if (idx <= hi) return -1;
    return idx - (hi - lo + 1);
}

int after_swap(int idx, int a, int b) {
    if (idx == a) return b;
    if (idx == b) return a;
    return idx;
}

// ---- POSITS entries with their companions

// Entries from..last move down to `to` (< from) with their companions; the
// records are handed over, not copied. The caller blanks the rows left.
void move_posits_down(StationTables& t, int to, int from, int last) {
    if (from > last) return;
    auto move = [&](auto& a) { std::move(a.begin() + from, a.begin() + last + 1, a.begin() + to); };
    move(t.posits);
    move(t.send_time);
    move(t.send_interval);
    move(t.mark);
}

void blank_posits(StationTables& t, int k) {
    t.posits[k] = blanks(kPositsWidth);
    t.send_time[k] = 0;
    t.send_interval[k] = 0;
    t.mark[k] = 0;
}

void swap_posits(StationTables& t, int a, int b) {
    std::swap(t.posits[a], t.posits[b]);
    std::swap(t.send_time[a], t.send_time[b]);
    std::swap(t.send_interval[a], t.send_interval[b]);
    std::swap(t.mark[a], t.mark[b]);
    t.current_posits = after_swap(t.current_posits, a, b);
    t.hooked = after_swap(t.hooked, a, b);
    t.tracked = after_swap(t.tracked, a, b);
    t.alarm_station = after_swap(t.alarm_station, a, b);
}

// Entries lo..hi are gone and the ones above moved down: every POSITS index
// follows its entry or becomes -1, so a wrong station is never acted on.
void follow_posits_removal(StationTables& t, int lo, int hi) {
    t.current_posits = after_removal(t.current_posits, lo, hi);
    t.hooked = after_removal(t.hooked, lo, hi);
    t.tracked = after_removal(t.tracked, lo, hi);
    bool had_alarm_station = t.alarm_station >= 0;
    t.alarm_station = after_removal(t.alarm_station, lo, hi);
    // An alarm for a station that is gone could never be centred on.
    if (had_alarm_station && t.alarm_station < 0) t.alarm = false;
}

// ---- LATEST entries with their raw header and WHEN column

void zero_when_column(StationTables& t, int j) {
    if (j < 1 || j > kWhenStationLast) return;
    for (auto& slot : t.when) slot[size_t(j)] = 0;
}

// Entries from..last move down to `to` (< from) with their raw headers and
// their whole WHEN columns, every hour slot, so the counts stay with their
// station whatever slot is current; a row past the WHEN table's columns
// brings no counts. The caller blanks the rows left.
void move_latest_down(StationTables& t, int to, int from, int last) {
    if (from > last) return;
    std::move(t.latest.begin() + from, t.latest.begin() + last + 1, t.latest.begin() + to);
    std::move(t.raw_header.begin() + from, t.raw_header.begin() + last + 1, t.raw_header.begin() + to);
    int top = std::min(last, kWhenStationLast);  // the last row moved that has counts
    int with_counts = std::max(top - from + 1, 0);
    int end = std::min(to + last - from, kWhenStationLast);
    for (auto& slot : t.when) {
        if (with_counts > 0) std::memmove(&slot[size_t(to)], &slot[size_t(from)], size_t(with_counts) * sizeof slot[0]);
        for (int d = to + with_counts; d <= end; ++d) slot[size_t(d)] = 0;
    }
}

void blank_latest(StationTables& t, int k) {
    t.latest[k] = blanks(kLatestWidth);
    t.raw_header[k] = blanks(kHeaderWidth);
    zero_when_column(t, k);
}

void swap_latest(StationTables& t, int a, int b) {
    std::swap(t.latest[a], t.latest[b]);
    std::swap(t.raw_header[a], t.raw_header[b]);
    if (a <= kWhenStationLast && b <= kWhenStationLast)
        for (auto& slot : t.when) std::swap(slot[size_t(a)], slot[size_t(b)]);
    t.current_latest = after_swap(t.current_latest, a, b);
}

// The compared part of a key as the rows hold it: 9 characters, blank-padded.
std::array<char, kKeyLen> key_of(std::string_view s) {
    std::array<char, kKeyLen> k;
    k.fill(' ');
    std::memcpy(k.data(), s.data(), std::min(s.size(), k.size()));
    return k;
}

int find_in(const auto& rows, int count, int last, std::string_view key) {
    int n = bounded(count, last);
    const std::array<char, kKeyLen> k = key_of(key);
    for (int i = 0; i <= n; ++i) {
        const std::string& row = rows[size_t(i)];
        // Rows are kept at their full width; a short one is compared padded.
        if (row.size() >= k.size() ? std::memcmp(row.data(), k.data(), k.size()) == 0 : key_of(row) == k)
            return i;
    }
    return -1;
}

// Both lists start a record the same way: key at 1, receive time at 11,
// the rest from 18.
std::string new_record(std::string_view key, std::string_view dtg_blank, std::string_view tail,
                       int width) {
    static_assert(posits_col::kRecvTime == latest_col::kRecvTime &&
                  posits_col::kTail == latest_col::kText);
    std::string rec = blanks(size_t(width));
    PositsRecord r(rec);
    r.set_key(station_key(key));
    r.set_recv_field(dtg_blank);
    r.set_tail(tail);
    return fit(rec, width);
}

}  // namespace

StationTables::StationTables() {
    posits.fill(blanks(kPositsWidth));
    latest.fill(blanks(kLatestWidth));
    raw_header.fill(blanks(kHeaderWidth));
    all.fill(blanks(kAllWidth));
    track.fill(blanks(kTrackWidth));
    // Start-up gives the first object row its shortest interval.
    send_interval[1] = 8;
}

// ------------------------------------------------------------ records

bool tables_full(const StationTables& t) {
    return t.posits_count >= kPositsFull || t.latest_count >= kLatestFull;
}

// ------------------------------------------------------------ POSITS

int find_position(StationTables& t, std::string_view key) {
    t.current_posits = find_in(t.posits, t.posits_count, kPositsLast, key);
    return t.current_posits;
}

int add_position(StationTables& t, std::string_view key, std::string_view dtg_blank) {
    int old = bounded(t.posits_count, kPositsLast);
    int count = old + 1;
    if (count >= kPositsFull) {
        // Drop the oldest so that, with the new one, kPositsKeep remain.
        int drop = count - kPositsKeep;
        move_posits_down(t, 1, 1 + drop, old);
        for (int i = old - drop + 1; i <= old; ++i) blank_posits(t, i);
        follow_posits_removal(t, 1, drop);
        count = kPositsKeep;
    }
    t.posits_count = count;
    t.posits[count] = new_record(key, dtg_blank, kNewPositsTail, kPositsWidth);
    t.send_time[count] = 0;
    t.send_interval[count] = 8;
    t.mark[count] = 0;
    t.status_tag = kTagAdd;
    t.current_posits = count;
    return count;
}

bool position_moved(std::string_view stored, std::string_view incoming, bool posit_filter) {
    using namespace posits_col;
    bool fine = posit_filter;  // the 10-yard filter
    if (fine && columns(incoming, kSymbol, 1) == "_") return true;  // all WX data will be saved
    double threshold = fine ? kMoveThreshold10Yards : kMoveThreshold80Yards;
    return position_differs(stored, incoming, threshold);
}

bool store_position(App& app, int slot, std::string_view rec, bool force_moved) {
    StationTables& t = app.tables;
    if (slot < 0 || slot > kPositsLast) return false;
    std::string incoming = fit(rec, kPositsWidth);
    bool moved = force_moved || position_moved(t.posits[size_t(slot)], incoming, app.settings.posit_filter);
    t.posits[size_t(slot)] = incoming;

    if (moved && slot == t.alarm_station) t.alarm = true;

    if (moved) {
        t.track_index = bounded(t.track_index, kTrackLast);
        if (t.track_index >= kTrackFull) app.up.table_full(app, FullTable::Track);
        // Never past the last row, even if the hand-over left the buffer full.
        if (t.track_index >= kTrackLast) reseed_track_history(t);
        t.track_index += 1;
        t.track[size_t(t.track_index)] = incoming;
    }

    if (map_is_shown(app.screen)) app.up.entry_changed(app, slot, EntryChange::Stored);
    return moved;
}

void delete_position(StationTables& t, int k) {
    int count = bounded(t.posits_count, kPositsLast);
    if (k < 1 || k > count) return;  // the own station is never deleted
    move_posits_down(t, k, k + 1, count);
    blank_posits(t, count);
    t.posits_count = count - 1;
    follow_posits_removal(t, k, k);
}

// ------------------------------------------------------------ LATEST

int find_beacon_station(StationTables& t, std::string_view key) {
    t.current_latest = find_in(t.latest, t.latest_count, kLatestLast, key);
    return t.current_latest;
}

int add_beacon_station(StationTables& t, std::string_view key, std::string_view dtg_blank) {
    int old = bounded(t.latest_count, kLatestLast);
    int count = old + 1;
    if (count >= kLatestFull) {
        int drop = count - kLatestKeep;
        move_latest_down(t, 1, 1 + drop, old);
        for (int i = old - drop + 1; i <= old; ++i) blank_latest(t, i);
        count = kLatestKeep;
    }
    t.latest_count = count;
    // The slot may hold a moved-away entry's header and counts; a new
    // station starts with none.
    blank_latest(t, count);
    t.latest[count] = new_record(key, dtg_blank, kNewLatestText, kLatestWidth);
    t.status_tag = kTagAdd;
    t.current_latest = count;
    return count;
}

void delete_beacon_station(StationTables& t, int k) {
    int count = bounded(t.latest_count, kLatestLast);
    if (k < 1 || k > count) return;
    move_latest_down(t, k, k + 1, count);
    // The vacated last slot must not pass its counts to the next station added.
    blank_latest(t, count);
    t.latest_count = count - 1;
    t.current_latest = after_removal(t.current_latest, k, k);
}

// ------------------------------------------------------------ WHEN

void count_packet(StationTables& t, int j) {
    if (j < 1 || j > kWhenStationLast) return;
    if (t.hour_slot < 0 || t.hour_slot > kHourSlotLast) return;
    int16_t& cell = t.when[size_t(t.hour_slot)][size_t(j)];
    if (cell < kWhenCountMax) ++cell;  // a 16-bit count stops at its top
}

void open_hour_slot(StationTables& t, int hour) {
    t.hour_slot = bounded(t.hour_slot, kHourSlotLast - 1) + 1;
    auto& slot = t.when[size_t(t.hour_slot)];
    slot.fill(0);  // a new hour starts with no packets
    slot[0] = int16_t(hour);
    while (t.hour_slot > kHourSlotsKept) {
        for (int s = 1; s < kHourSlotLast; ++s) t.when[size_t(s)] = t.when[size_t(s + 1)];
        t.when[kHourSlotLast].fill(0);
        t.hour_slot -= 1;
    }
}

// ------------------------------------------------------------ ALL and track

void log_beacon(App& app, int j) {
    if (j < 0 || j > kLatestLast) return;
    log_line(app, app.tables.latest[size_t(j)]);
}

void log_line(App& app, std::string_view line) {
    if (store_log_line(app.tables, line)) app.up.table_full(app, FullTable::Log);
}

bool store_log_line(StationTables& t, std::string_view line) {
    t.all_index = bounded(t.all_index, kAllLast);
    // A list left full by an earlier hand-over is cut back before it overflows.
    if (t.all_index >= kAllLast) keep_last_log_lines(t);
    t.all_index += 1;
    t.all[size_t(t.all_index)] = fit(line, kAllWidth);
    return t.all_index >= kAllLast;
}

void keep_last_log_lines(StationTables& t) {
    int count = bounded(t.all_index, kAllLast);
    if (count <= kAllKept) return;
    for (int i = 1; i <= kAllKept; ++i) t.all[size_t(i)] = t.all[size_t(i + count - kAllKept)];
    for (int i = kAllKept + 1; i <= count; ++i) t.all[size_t(i)] = blanks(kAllWidth);
    t.all_index = kAllKept;
}

void reseed_track_history(StationTables& t) {
    int old = bounded(t.track_index, kTrackLast);
    int n = bounded(t.posits_count, kPositsLast);
    for (int i = 1; i <= n; ++i) t.track[size_t(i)] = fit(t.posits[size_t(i)], kTrackWidth);
    for (int i = n + 1; i <= old; ++i) t.track[size_t(i)] = blanks(kTrackWidth);
    t.track_index = n;
}

// ------------------------------------------------------------ whole tables

void clear_all(StationTables& t) {
    int nl = bounded(t.latest_count, kLatestLast);
    for (int j = 1; j <= nl; ++j) blank_latest(t, j);  // with all its counts
    t.latest_count = 0;
    int np = bounded(t.posits_count, kPositsLast);
    for (int i = 1; i <= np; ++i) blank_posits(t, i);
    t.posits_count = 0;
    t.tracked = -1;
    t.alarm_station = -1;
    t.alarm = false;
    if (t.hooked > 0) t.hooked = -1;
    if (t.current_posits > 0) t.current_posits = -1;
    if (t.current_latest > 0) t.current_latest = -1;
    int na = bounded(t.all_index, kAllLast);
    for (int i = 1; i <= na; ++i) t.all[size_t(i)] = blanks(kAllWidth);
    t.all_index = 0;
    t.hour_slot = 0;
}

void order_latest_by_time(StationTables& t) {
    using namespace latest_col;
    int n = bounded(t.latest_count, kLatestLast);
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (columns(t.latest[size_t(j)], kRecvTime, kRecvTimeLen) <
                columns(t.latest[size_t(i)], kRecvTime, kRecvTimeLen))
                swap_latest(t, i, j);
}

void order_posits_by_time(StationTables& t) {
    using namespace posits_col;
    int n = bounded(t.posits_count, kPositsLast);
    for (int i = 1; i <= n; ++i)
        for (int j = i + 1; j <= n; ++j)
            if (columns(t.posits[size_t(j)], kRecvTime, kRecvTimeLen) <
                columns(t.posits[size_t(i)], kRecvTime, kRecvTimeLen))
                swap_posits(t, i, j);
}

void order_by_time(StationTables& t, const std::function<void(std::string_view)>& show) {
    if (show) show(kOrderingLatestText);
    order_latest_by_time(t);
    if (show) show(kOrderingPositsText);
    order_posits_by_time(t);
}

std::optional<std::string> table_record(const StationTables& t, std::string_view list, int index) {
    int n = table_count(t, list);
    if (n < 0) return std::nullopt;
    int first = (list == "POSITS" || list == "LATEST") ? 0 : 1;
    if (index < first || index > n) return std::nullopt;
    if (list == "POSITS") return t.posits[size_t(index)];
    if (list == "LATEST") return t.latest[size_t(index)];
    if (list == "ALL") return t.all[size_t(index)];
    return t.track[size_t(index)];
}

int table_count(const StationTables& t, std::string_view list) {
    if (list == "POSITS") return bounded(t.posits_count, kPositsLast);
    if (list == "LATEST") return bounded(t.latest_count, kLatestLast);
    if (list == "ALL") return bounded(t.all_index, kAllLast);
    if (list == "TRACK") return bounded(t.track_index, kTrackLast);
    return -1;
}

}  // namespace kova
