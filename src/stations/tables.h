#pragma once
// The station tables: POSITS, LATEST, ALL, the WHEN table and the track
// history, all fixed-size, with the operations that find, add, store, move,
// delete, order and clear entries. Records are fixed-width blank-padded
// text because they are shown, saved and transmitted as they stand; every
// row is kept at exactly its width.
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "base/numbered.h"
#include "base/records.h"
#include "base/upcalls.h"
#include "stations/station_list.h"

namespace kova {

struct App;
struct Settings;

// ------------------------------------------------------------ table sizes
constexpr int kDefaultStations = 60;  // POSITS entries; LATEST has 20 more
constexpr int kTableStationsMost = 20000;
constexpr int kHourSlotLast = 25;     // WHEN hour slots 0..25
constexpr int kHourSlotsKept = 23;    // hour slots in use 1..23 once rolling
constexpr int kAllLast = 99;          // ALL rows 0..99, row 0 unused
constexpr int kAllKept = 10;          // lines left after the beacon log is cut
constexpr int kTrackLast = 199;       // track rows 0..199, row 0 unused
constexpr int kTrackFull = 198;       // hand-over point of the track history
constexpr int kTrackReseedMost = 99;  // entries a hand-over seeds it with at most
constexpr int kWhenCountMax = 32767;  // 16-bit counts

// The lists' limits for N stations (60 unless the operator sets it).
struct TableSizes {
    int stations = kDefaultStations;
    constexpr int posits_full() const { return stations; }          // manual entry refused at this count
    constexpr int posits_keep() const { return stations - 1; }      // reception adds keep at most this many
    constexpr int posits_last() const { return stations + 1; }      // slots 0..N+1, 0 the own station
    constexpr int latest_full() const { return stations + 20; }
    constexpr int latest_keep() const { return stations + 19; }
    constexpr int latest_last() const { return stations + 21; }     // slots 0..N+21, 0 the own beacon
    constexpr int when_last() const { return stations + 20; }       // WHEN columns 0..N+20 (LATEST slots)
};

inline constexpr std::string_view kTagAdd = "Add:";
inline constexpr std::string_view kOrderingLatestText = "Ordering LATEST list with latest last.";
inline constexpr std::string_view kOrderingPositsText = "Now ordering POSITS list with latest last.";
inline constexpr std::string_view kArraysFullText =
    "***  ARRAYS ARE FULL.  DELETE SOME STATIONS FROM EITHER THE  P  or L  LISTS ***";

// Movement thresholds in the units of the minutes fields.
constexpr double kMoveThreshold80Yards = 0.04;
constexpr double kMoveThreshold10Yards = 0.005;

// ------------------------------------------------------------ the rows
// A POSITS entry: its record and the object-send schedule that moves with it.
struct PositsRow {
    explicit PositsRow(std::string rec) : record_(std::move(rec)) {}
    static PositsRow blank() { return PositsRow(std::string(kPositsWidth, ' ')); }
    const std::string& record() const { return record_; }

    double send_time = 0;      // next send of an own object
    double send_interval = 0;  // its current interval
    bool mark = false;         // "#": drawn while only marked stations are shown

private:
    template <class> friend class StationList;
    std::string record_;
};

// A LATEST entry: its record, the raw header of its last packet and its
// WHEN column, the packets heard in each hour slot.
struct LatestRow {
    explicit LatestRow(std::string rec) : record_(std::move(rec)) {}
    static LatestRow blank() { return LatestRow(std::string(kLatestWidth, ' ')); }
    const std::string& record() const { return record_; }

    std::string raw_header = std::string(kHeaderWidth, ' ');
    Numbered<int16_t, kHourSlotLast> when;

private:
    template <class> friend class StationList;
    std::string record_;
};

// ------------------------------------------------------------ the state
struct StationTables {
    explicit StationTables(int stations = kDefaultStations);

    TableSizes size;
    StationList<PositsRow> posits;
    StationList<LatestRow> latest;

    // The hour of day each hour slot of the WHEN table stands for.
    Numbered<int16_t, kHourSlotLast> slot_hour;
    int hour_slot = 0;

    Numbered<std::string, kAllLast> all;
    int all_index = 0;

    Numbered<std::string, kTrackLast> track;
    int track_index = 0;

    // POSITS indexes commands act on, -1 for none. They follow their entry
    // when entries move and become -1 when it goes.
    int current_posits = -1;  // result of the last find or add; the current entry
    int hooked = -1;          // entry that Ins moves
    int tracked = -1;         // entry the map follows
    int alarm_station = -1;   // entry whose movement raises the alarm
    bool alarm = false;       // alarm request, true until the operator clears it

    int current_latest = -1;  // result of the last find or add in LATEST
    std::string status_tag;   // last reception step, shown with the monitor line
};

// ------------------------------------------------------------ the tables' limits
// Sets the tables for N stations (2..20000): POSITS N, LATEST N + 20.
void set_table_size(StationTables& t, int stations);
// Manual entry is refused while either list is at its manual limit.
bool tables_full(const StationTables& t);

// ------------------------------------------------------------ POSITS
// Lowest slot 0..count whose key matches, or -1; becomes the current slot.
int find_position(StationTables& t, std::string_view key);
// Appends a new entry (dropping the oldest when full) and returns its slot.
// dtg_blank is the date-time group followed by its blank.
int add_position(StationTables& t, std::string_view key, std::string_view dtg_blank);
// Movement test between the stored and the new record.
bool position_moved(std::string_view stored, std::string_view incoming, bool posit_filter);
// Overwrites slot with rec and applies the movement test (alarm, track
// point, map follow and plot). Returns whether the station moved.
bool store_position(App& app, int slot, std::string_view rec, bool force_moved = false,
                    EntryChange why = EntryChange::Stored);
// Removes entry k (1..count); later entries move down with their companions.
void delete_position(StationTables& t, int k);

// ------------------------------------------------------------ LATEST
int find_beacon_station(StationTables& t, std::string_view key);
int add_beacon_station(StationTables& t, std::string_view key, std::string_view dtg_blank);
void delete_beacon_station(StationTables& t, int k);

// ------------------------------------------------------------ WHEN
// One more packet from LATEST slot j in the current hour slot (j > 0 only).
void count_packet(StationTables& t, int j);
// WHEN table cell: the hour of day for j = 0, else LATEST slot j's count.
int when_count(const StationTables& t, int hour_slot, int j);
// Starts the next hour slot for hour of day; shifts once more than 23 are held.
void open_hour_slot(StationTables& t, int hour);

// ------------------------------------------------------------ ALL and track
// A line for the ALL list; a list that fills is handed to the beacon log.
void log_line(App& app, std::string_view line);
// Hands a copy of LATEST record j to the beacon log.
void log_beacon(App& app, int j);
// Stores a line as the next ALL entry; true when the list is now full and
// must be written out and cut back.
bool store_log_line(StationTables& t, std::string_view line);
// Keeps the last 10 ALL lines in slots 1-10.
void keep_last_log_lines(StationTables& t);
// Refills the track history with the current POSITS entries 1..count.
void reseed_track_history(StationTables& t);

// ------------------------------------------------------------ whole tables
// Empties both lists except the own station's slot 0.
void clear_all(StationTables& t);
// Exchange sort of both lists by receive time, latest last. show gets the
// two notices, before each list is sorted.
void order_by_time(StationTables& t, const std::function<void(std::string_view)>& show = {});
void order_latest_by_time(StationTables& t);
void order_posits_by_time(StationTables& t);

// Records and counts by list name ("POSITS", "LATEST", "ALL", "TRACK"), for
// scenario probes: slots 0..count of the station lists, 1..index of the
// others; nullopt outside.
std::optional<std::string> table_record(const StationTables& t, std::string_view list, int index);
int table_count(const StationTables& t, std::string_view list);

}  // namespace kova
