#pragma once
// Transmission of the own reports: the beacon, the own position and the
// objects, each on a schedule that starts fast and slows while nothing
// changes; the operator's "T", the ping and the weather query. Every report
// goes out as one line in converse mode after the send announcement (the
// beacon after the command-mode exchange). The message queue is served by
// its own step (messages/messages.h), called from here.
#include <string>
#include <string_view>

namespace kova {

struct App;
struct Settings;

// The transmission state, one member of App; the time box counts the next
// send times down.
struct TransmitState {
    // Clock readings in seconds since midnight.
    double next_beacon = 0, next_posit = 0, next_object = 0, next_message = 0;
    double band_factor = 1;       // 2 on HF: the timings double
    bool forced = false;          // the last command key was "T"
    double beacon_interval = 60;  // seconds
    double posit_interval = 30;
    std::string last_report;      // the own position report last sent (or as configured)
    double last_clock = -1;       // clock at the previous step, for the midnight restart
};

constexpr double kBeaconCap = 900;
constexpr double kPositCap = 750;
constexpr double kObjectCap = 600;
constexpr double kNewTextInterval = 8;   // after a new beacon text or a changed report
constexpr double kObjectWait = 0.4;      // before each object, times the timing factor
constexpr int kChangeFrom = 8;           // reports are compared from this character (after the time field)
constexpr int kTncBeaconReport = 26;     // characters of the report in the TNC's own beacon

inline constexpr std::string_view kManualMark = "(manual)";
inline constexpr std::string_view kTncOnlyNote = "/KOVA off. TNC only";

// The growth of the schedules while nothing changes.
double next_beacon_interval(double interval);   // 2 + 2 x, at most 900
double next_posit_interval(double interval);    // 2 + 2 x, at most 750
double next_object_interval(double interval);   // 1.5 x + 2, at most 600

// True when a report may go out now: a TNC to send it, a call to send it under.
bool may_transmit(App& app);

// What the transmit step did, for the scheduler to finish it with the
// message queue (messages/ sits above the link) and the time box.
struct TransmitPass {
    bool midnight = false;  // the clock passed midnight: schedules restarted
    bool opened = false;    // XMT on or "T": the reports went out when due
    bool forced = false;    // "T" opened it
};
// The scheduler's transmit step: the midnight restart, then (with the XMT
// switch on or "T" pressed) the beacon, the own position and the objects;
// the forced flag is cleared.
TransmitPass transmit_step(App& app);
// True when the object schedule holds objects to send (the time box's " O").
bool objects_waiting(App& app);

// The parts of the step, for the step and the tests.
void restart_schedules_at_midnight(App& app);
void beacon_step(App& app);
void own_position_step(App& app);
void objects_step(App& app);

// The object report of a POSITS record: name, "*", the record from column
// 19, trailing blanks removed.
std::string object_report(std::string_view record);
// The own record with its time fields brought up to date, unless it is
// marked "(manual)" or an instrument supplies the position.
void refresh_own_time_fields(App& app);

// Characters of a beacon text: the LATEST record after the own key, the
// times and the "/" (columns 26 to 128).
constexpr int kBeaconTextLimit = 103;
// A new beacon text (Alt-B asks, ui/link_keys.h): into the own LATEST
// record and the ALL list, sent at once and then on a new text's intervals.
void set_beacon_text(App& app, std::string_view text);
// The own position report goes out at the next step, its interval
// starting again at interval (a beam heading was entered).
void own_position_due_now(App& app, double interval);
// T: everything that qualifies goes out at the next step, intervals untouched.
// Under the call NOCALL nothing goes out, here or in ping and weather_query;
// their keys say so (no_call_notice, ui/notices.h).
void transmit_now(App& app);
// Ctrl-P: a test packet along the path.
void ping(App& app);
// Ctrl-W: asks the stations around for their weather.
void weather_query(App& app);

}  // namespace kova
