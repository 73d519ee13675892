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

// A row past the WHEN table's columns has no counts.
void drop_counts_past_when(StationTables& t) {
    for (int j = t.size.when_last() + 1; j <= t.latest.count(); ++j) t.latest[j].when.fill(0);
}

// ---- ordering

// The exchange sort by receive time, latest last (for i, for j > i, swap
// when record j's time is lower), run on the keys alone: the result is the
// rows' new order, from index 0 for slot 1, which the rows then take in one
// move. The same swaps as on the rows themselves, so ties land alike.
template <class Row>
std::vector<int> exchange_order(const StationList<Row>& list, int col, int len) {
    int n = list.count();
    std::vector<std::pair<std::string, int>> keys;
    keys.reserve(size_t(n));
    for (int i = 1; i <= n; ++i) keys.emplace_back(std::string(columns(list.record(i), col, len)), i - 1);
    for (auto i = keys.begin(); i != keys.end(); ++i)
        for (auto j = i + 1; j != keys.end(); ++j)
            if (j->first < i->first) std::swap(*i, *j);
    std::vector<int> order;
    order.reserve(size_t(n));
    for (auto& k : keys) order.push_back(k.second);
    return order;
}

// Where each POSITS or LATEST index goes when the rows take order.
void follow_reorder(const std::vector<int>& order, std::initializer_list<int*> indexes) {
    std::vector<int> to(order.size());
    for (size_t i = 0; i < order.size(); ++i) to.at(size_t(order[i])) = int(i) + 1;
    for (int* idx : indexes)
        if (*idx >= 1 && *idx <= int(order.size())) *idx = to.at(size_t(*idx - 1));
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

StationTables::StationTables(int stations) {
    all.fill(blanks(kAllWidth));
    track.fill(blanks(kTrackWidth));
    set_table_size(*this, stations);
}

// ------------------------------------------------------------ records

void set_table_size(StationTables& t, int stations) {
    t.size.stations = std::clamp(stations, 2, kTableStationsMost);
    t.posits.resize(std::min(t.posits.count(), t.size.posits_last()));
    t.latest.resize(std::min(t.latest.count(), t.size.latest_last()));
    drop_counts_past_when(t);
}

bool tables_full(const StationTables& t) {
    return t.posits.count() >= t.size.posits_full() || t.latest.count() >= t.size.latest_full();
}

// ------------------------------------------------------------ POSITS

int find_position(StationTables& t, std::string_view key) {
    t.current_posits = t.posits.find(key);
    return t.current_posits;
}

int add_position(StationTables& t, std::string_view key, std::string_view dtg_blank) {
    int count = t.posits.count() + 1;
    if (count >= t.size.posits_full()) {
        // Drop the oldest so that, with the new one, N - 1 remain.
        int drop = count - t.size.posits_keep();
        t.posits.drop_oldest(drop);
        follow_posits_removal(t, 1, drop);
    }
    PositsRow& row = t.posits.push_back(PositsRow(new_record(key, dtg_blank, kNewPositsTail, kPositsWidth)));
    row.send_interval = 8;
    t.status_tag = kTagAdd;
    t.current_posits = t.posits.count();
    return t.current_posits;
}

bool position_moved(std::string_view stored, std::string_view incoming, bool posit_filter) {
    using namespace posits_col;
    bool fine = posit_filter;  // the 10-yard filter
    if (fine && columns(incoming, kSymbol, 1) == "_") return true;  // all WX data will be saved
    double threshold = fine ? kMoveThreshold10Yards : kMoveThreshold80Yards;
    return position_differs(stored, incoming, threshold);
}

bool store_position(App& app, int slot, std::string_view rec, bool force_moved, EntryChange why) {
    StationTables& t = app.tables;
    if (!t.posits.has(slot)) return false;
    std::string incoming = fit(rec, kPositsWidth);
    bool moved = force_moved || position_moved(t.posits.record(slot), incoming, app.settings.posit_filter);
    t.posits.set_record(slot, incoming);

    if (moved && slot == t.alarm_station) t.alarm = true;

    if (moved) {
        t.track_index = bounded(t.track_index, kTrackLast);
        if (t.track_index >= kTrackFull) app.up.table_full(app, FullTable::Track);
        // Never past the last row, even if the hand-over left the buffer full.
        if (t.track_index >= kTrackLast) reseed_track_history(t);
        t.track_index += 1;
        t.track[t.track_index] = std::move(incoming);
    }

    if (map_is_shown(app.screen)) app.up.entry_changed(app, slot, why);
    return moved;
}

void delete_position(StationTables& t, int k) {
    if (k < 1 || k > t.posits.count()) return;  // the own station is never deleted
    t.posits.erase(k);
    follow_posits_removal(t, k, k);
}

// ------------------------------------------------------------ LATEST

int find_beacon_station(StationTables& t, std::string_view key) {
    t.current_latest = t.latest.find(key);
    return t.current_latest;
}

int add_beacon_station(StationTables& t, std::string_view key, std::string_view dtg_blank) {
    int count = t.latest.count() + 1;
    if (count >= t.size.latest_full()) {
        int drop = count - t.size.latest_keep();
        t.latest.drop_oldest(drop);
        t.current_latest = after_removal(t.current_latest, 1, drop);
        drop_counts_past_when(t);
    }
    // A new station starts with no header and no counts.
    t.latest.push_back(LatestRow(new_record(key, dtg_blank, kNewLatestText, kLatestWidth)));
    t.status_tag = kTagAdd;
    t.current_latest = t.latest.count();
    return t.current_latest;
}

void delete_beacon_station(StationTables& t, int k) {
    if (k < 1 || k > t.latest.count()) return;
    t.latest.erase(k);
    drop_counts_past_when(t);
    t.current_latest = after_removal(t.current_latest, k, k);
}

// ------------------------------------------------------------ WHEN

void count_packet(StationTables& t, int j) {
    if (j < 1 || j > t.size.when_last() || j > t.latest.count()) return;
    if (t.hour_slot < 0 || t.hour_slot > kHourSlotLast) return;
    int16_t& cell = t.latest[j].when[t.hour_slot];
    if (cell < kWhenCountMax) ++cell;  // a 16-bit count stops at its top
}

int when_count(const StationTables& t, int hour_slot, int j) {
    if (hour_slot < 0 || hour_slot > kHourSlotLast) return 0;
    if (j == 0) return t.slot_hour[hour_slot];
    if (j > t.size.when_last()) return 0;
    return t.latest[j].when[hour_slot];
}

void open_hour_slot(StationTables& t, int hour) {
    t.hour_slot = bounded(t.hour_slot, kHourSlotLast - 1) + 1;
    size_t h = size_t(t.hour_slot);
    // A new hour starts with no packets.
    for (LatestRow& row : t.latest) row.when[h] = 0;
    t.latest.own().when[h] = 0;
    t.slot_hour[h] = int16_t(hour);
    while (t.hour_slot > kHourSlotsKept) {
        auto shift = [](auto& slots) {
            std::move(slots.begin() + 2, slots.end(), slots.begin() + 1);
            slots.back() = 0;
        };
        for (LatestRow& row : t.latest) shift(row.when);
        shift(t.latest.own().when);
        shift(t.slot_hour);
        t.hour_slot -= 1;
    }
}

// ------------------------------------------------------------ ALL and track

void log_beacon(App& app, int j) {
    if (!app.tables.latest.has(j)) return;
    log_line(app, app.tables.latest.record(j));
}

void log_line(App& app, std::string_view line) {
    if (store_log_line(app.tables, line)) app.up.table_full(app, FullTable::Log);
}

bool store_log_line(StationTables& t, std::string_view line) {
    t.all_index = bounded(t.all_index, kAllLast);
    // A list left full by an earlier hand-over is cut back before it overflows.
    if (t.all_index >= kAllLast) keep_last_log_lines(t);
    t.all_index += 1;
    t.all[t.all_index] = fit(line, kAllWidth);
    return t.all_index >= kAllLast;
}

void keep_last_log_lines(StationTables& t) {
    int count = bounded(t.all_index, kAllLast);
    if (count <= kAllKept) return;
    for (int i = 1; i <= kAllKept; ++i) t.all[i] = t.all[i + count - kAllKept];
    for (int i = kAllKept + 1; i <= count; ++i) t.all[i] = blanks(kAllWidth);
    t.all_index = kAllKept;
}

void reseed_track_history(StationTables& t) {
    int old = bounded(t.track_index, kTrackLast);
    // An addition (--stations): a large list seeds the track memory with its newest entries only,
    // leaving room for as many new points before the next hand-over.
    int n = std::min(t.posits.count(), kTrackReseedMost);
    int first = t.posits.count() - n;
    for (int i = 1; i <= n; ++i) t.track[i] = fit(t.posits.record(first + i), kTrackWidth);
    for (int i = n + 1; i <= old; ++i) t.track[i] = blanks(kTrackWidth);
    t.track_index = n;
}

// ------------------------------------------------------------ whole tables

void clear_all(StationTables& t) {
    t.latest.resize(0);
    t.posits.resize(0);
    t.tracked = -1;
    t.alarm_station = -1;
    t.alarm = false;
    if (t.hooked > 0) t.hooked = -1;
    if (t.current_posits > 0) t.current_posits = -1;
    if (t.current_latest > 0) t.current_latest = -1;
    int na = bounded(t.all_index, kAllLast);
    for (int i = 1; i <= na; ++i) t.all[i] = blanks(kAllWidth);
    t.all_index = 0;
    t.hour_slot = 0;
}

void order_latest_by_time(StationTables& t) {
    std::vector<int> order = exchange_order(t.latest, latest_col::kRecvTime, latest_col::kRecvTimeLen);
    t.latest.reorder(order);
    follow_reorder(order, {&t.current_latest});
    drop_counts_past_when(t);
}

void order_posits_by_time(StationTables& t) {
    std::vector<int> order = exchange_order(t.posits, posits_col::kRecvTime, posits_col::kRecvTimeLen);
    t.posits.reorder(order);
    follow_reorder(order, {&t.current_posits, &t.hooked, &t.tracked, &t.alarm_station});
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
    if (list == "POSITS") return t.posits.record(index);
    if (list == "LATEST") return t.latest.record(index);
    if (list == "ALL") return t.all[index];
    return t.track[index];
}

int table_count(const StationTables& t, std::string_view list) {
    if (list == "POSITS") return t.posits.count();
    if (list == "LATEST") return t.latest.count();
    if (list == "ALL") return bounded(t.all_index, kAllLast);
    if (list == "TRACK") return bounded(t.track_index, kTrackLast);
    return -1;
}

}  // namespace kova
