#pragma once
// GPS, LORAN and SATNAV input: the instrument channel's sentences and the
// NMEA sentences that come through the TNC.
#include <string>
#include <string_view>

namespace kova {

struct App;
struct Packet;

inline constexpr std::string_view kTagLoran = "LOR:";
// A sentence is at most 82 characters; a longer line is noise.
constexpr size_t kMaxSentence = 200;

// Positions in a sentence, counted from its "$" as 1.
namespace nmea_pos {
constexpr int kTalker = 2;     // 2-3 "GP", "LC" ...
constexpr int kTalkerLen = 2;
constexpr int kType = 4;       // 4-6 "GGA", "GLL", "RMC", "VTG"
constexpr int kTypeLen = 3;
constexpr int kFields = 7;     // the comma before the first field
}  // namespace nmea_pos

// The three letters of a sentence's type ("GGA" of "$GPGGA,...").
std::string_view nmea_sentence_type(std::string_view sentence);

// Reads and decodes the GPS or Loran sentences waiting on the instrument
// channel, for at most 3 seconds, until a fix is complete. True when it
// took a fix (the own position is then set): the caller then runs the
// scheduler pass at once, so that the timers and the transmit step keep up
// with the own position.
bool poll_gps(App& app);
// Handles one sentence: k is the position before the "$" less one (1 for
// a line from the port, which starts with the previous line's line feed;
// 0 for a whole line; the header's ":" for a packet). key is the station
// key of the station whose position it is, latest_slot its LATEST entry
// (for the "{x}" symbol), -1 for none.
void dispatch_nmea(App& app, std::string_view line, int k, std::string_view key, int latest_slot);
// The VTG sentence: course and speed into the pending record of the same
// station, stored at once. The cursor stands on the comma after the type.
void complete_with_vtg(App& app, std::string_view line, int cursor, std::string_view key);
// Stores the GGA or GLL record that waits for its VTG.
void flush_pending_fix(App& app);
// One line of the SATNAV receiver: the own record from its latitude,
// longitude, speed and heading lines; true when the speed line made the
// own record anew (row 25 then shows it, map/instrument_show.h).
bool read_satnav_line(App& app, std::string_view line);
// Reads one line of the SATNAV receiver and decodes it; true as above.
bool satnav_line(App& app);
// Bytes the instrument readers have: on the channel and read but not yet
// split into lines.
int gps_waiting(App& app);

// The NMEA time stamp "z" + DD + hhmm: DD the UTC day of the sentence's
// time of day, from the local clock, its UTC offset and the calendar.
std::string nmea_time_stamp(std::string_view date_text, std::string_view time_text, double utc_offset,
                            std::string_view hhmm);

// The own GPS sentence passed through the TNC (SPM switch on), the whole line.
void own_nmea_sentence(App& app, Packet& p);
// A lone $GPVTG line: course and speed for the station of the last packet
// (p.key).
void lone_vtg_sentence(App& app, Packet& p);
// A station's GPS sentence sent raw through its TNC: its position.
void station_nmea_sentence(App& app, Packet& p);

}  // namespace kova
