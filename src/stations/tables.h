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

#include "base/records.h"

namespace kova {

struct App;
struct Settings;

// ------------------------------------------------------------ table sizes
constexpr int kPositsLast = 61;       // POSITS rows 0..61, row 0 the own station
constexpr int kPositsFull = 60;       // manual entry refused at this count
constexpr int kPositsKeep = 59;       // reception adds keep at most this many
constexpr int kLatestLast = 81;       // LATEST rows 0..81, row 0 the own beacon
constexpr int kLatestFull = 80;
constexpr int kLatestKeep = 79;
constexpr int kHourSlotLast = 25;     // WHEN hour slots 0..25
constexpr int kWhenStationLast = 80;  // WHEN columns 0..80 (LATEST rows)
constexpr int kHourSlotsKept = 23;    // hour slots in use 1..23 once rolling
constexpr int kAllLast = 99;          // ALL rows 0..99, row 0 unused
constexpr int kAllKept = 10;          // lines left after the beacon log is cut
constexpr int kTrackLast = 199;       // track rows 0..199, row 0 unused
constexpr int kTrackFull = 198;       // hand-over point of the track history
constexpr int kWhenCountMax = 32767;  // 16-bit counts

inline constexpr std::string_view kTagAdd = "Add:";
inline constexpr std::string_view kOrderingLatestText = "Ordering LATEST list with latest last.";
inline constexpr std::string_view kOrderingPositsText = "Now ordering POSITS list with latest last.";
inline constexpr std::string_view kArraysFullText =
    "***  ARRAYS ARE FULL.  DELETE SOME STATIONS FROM EITHER THE  P  or L  LISTS ***";

// Movement thresholds in the units of the minutes fields.
constexpr double kMoveThreshold80Yards = 0.04;
constexpr double kMoveThreshold10Yards = 0.005;

// ------------------------------------------------------------ the state
struct StationTables {
    StationTables();

    std::array<std::string, kPositsLast + 1> posits;
    int posits_count = 0;
    // Per-entry companions of POSITS rows; they move with their record.
    std::array<double, kPositsLast + 1> send_time{};
    std::array<double, kPositsLast + 1> send_interval{};
    std::array<double, kPositsLast + 1> mark{};   // 0 or true

    std::array<std::string, kLatestLast + 1> latest;
    int latest_count = 0;
    std::array<std::string, kLatestLast + 1> raw_header;

    // when[s][j]: packets from LATEST row j in hour slot s; when[s][0] is the
    // hour of day that slot s stands for.
    std::array<std::array<int16_t, kWhenStationLast + 1>, kHourSlotLast + 1> when{};
    int hour_slot = 0;

    std::array<std::string, kAllLast + 1> all;
    int all_index = 0;

    std::array<std::string, kTrackLast + 1> track;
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
bool store_position(App& app, int slot, std::string_view rec, bool force_moved = false);
// Removes entry k (1..count); later entries move down with their companions.
void delete_position(StationTables& t, int k);

// ------------------------------------------------------------ LATEST
int find_beacon_station(StationTables& t, std::string_view key);
int add_beacon_station(StationTables& t, std::string_view key, std::string_view dtg_blank);
void delete_beacon_station(StationTables& t, int k);

// ------------------------------------------------------------ WHEN
// One more packet from LATEST slot j in the current hour slot (j > 0 only).
void count_packet(StationTables& t, int j);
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
