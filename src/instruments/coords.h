#pragma once
// Positions as numbers and as KOVA position text, the readout of the cursor
// position, manual position entry, the NMEA comma-field reader and the
// flat-earth geometry shared by the map, the vectors and the DF lines.
//
// Numeric positions are degrees in single precision; latitude positive
// north, longitude positive WEST. The position 0, 0 means no position.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/records.h"

namespace kova {

struct App;

// Position text, 19 characters: "/" DDMM.mm N|S sep DDDMM.mm E|W.
// Positions count from 1.
namespace postext {
constexpr int kLatDegrees = 2, kLatDegreesLen = 2;
constexpr int kLatMinutes = 4, kLatMinutesLen = 5;
constexpr int kLatHemisphere = 9;
constexpr int kSeparator = 10;  // "/" live, other values for killed objects
constexpr int kLonDegrees = 11, kLonDegreesLen = 3;
constexpr int kLonMinutes = 14, kLonMinutesLen = 5;
constexpr int kLonHemisphere = 19;
constexpr int kLength = 19;
constexpr int kLatFieldLen = 8;
constexpr int kLonFieldLen = 9;
// The decimal point of the minutes and the hundredths' last digit.
constexpr int kLatPoint = 6, kLatLastDigit = 8;
constexpr int kLonPoint = 16, kLonLastDigit = 18;
}  // namespace postext

inline constexpr std::string_view kNoPositionText = "/0000.00N/00000.00W";

struct CoordState {
    // The last position text of the cursor readout, a manual entry or an
    // NMEA sentence; what the add and fix commands take. Empty when nothing
    // is pending.
    std::string current_position_text;
    // True while the readout text waits for the keys to pause.
    bool readout_pending = false;
    // The map cursor (west-positive longitude). The map sets it to the
    // centre on every show; the cursor keys move it.
    float cursor_lat = 0, cursor_lon = 0;
    // Where the cursor marker was last drawn, for erasing it.
    bool marker_drawn = false;
    int marker_x = 0, marker_y = 0;
    // The tidy map's marker: the pixels it covered and those it drew, so
    // that taking it away gives back the picture under it.
    std::vector<uint8_t> marker_under, marker_over;
};

struct LatLon {
    float lat = 0, lon = 0;
};

// Latitude field (8 characters) and longitude field (9 characters).
struct LatLonFields {
    std::string lat, lon;
};

// Reads a position text (or the same 19 columns cut from a record). A
// latitude whose hemisphere letter is neither N nor S is not written, so
// lat keeps what it held. Unreadable numbers read as 0; no range test.
void read_position(std::string_view text, float& lat, float& lon);
// The position text of a station record, columns 25-43.
void read_record_position(std::string_view record, float& lat, float& lon);

// Display form of a numeric position; minutes are truncated to hundredths
// and written short ("3830   N" for 38.5).
LatLonFields format_lat_lon(float lat, float lon);
// "/" + latitude field + "/" + longitude field.
std::string position_text(float lat, float lon);

// Moves the 1-based cursor past the next comma at or after it. Sets failed
// when there is none. A cursor outside 1..99 also sets failed, prints
// " Can't find comma " where the text cursor stands and restarts at 1.
void next_field(App& app, std::string_view sentence, int& cursor, bool& failed);
// The position text made of the four fields latitude, N/S, longitude, E/W
// after the cursor (which stands before the latitude's comma); the no-
// position text when a comma is missing.
std::string nmea_position_text(App& app, std::string_view sentence, int& cursor, bool& failed);

// cos(latitude / 57.296): east-west miles per degree over 60.
float longitude_scale(float lat);
// The point distance miles (minutes of arc) along a course from a position.
// scale is the longitude_scale in force on the map (of its centre latitude).
LatLon offset_along_course(float lat, float lon, float course, float distance, float scale);

// From one position to another along the great circle of a round earth:
// the distance in nautical miles (minutes of arc) and the initial bearing
// in whole degrees clockwise from true north (0 to 359). Longitudes west
// positive.
double great_circle_distance(float from_lat, float from_lon, float to_lat, float to_lon);
int great_circle_bearing(float from_lat, float from_lon, float to_lat, float to_lon);

// The three readout lines for rows 1 to 3.
struct ReadoutLines {
    std::string rng, lat, lon;
};
ReadoutLines readout_lines(double range, const LatLonFields& f);


// A position text that can stand on the earth: all 19 characters there
// up to the longitude's hemisphere letter (not a blank), minutes below 60, at most 90 degrees of latitude and 180 of longitude.
// The digits are read as the map reads them (blanks skipped), so left-out
// and blank-filled digits pass.
bool possible_position(std::string_view text);
// The same test for the position text of a station record (columns 25-43).
bool possible_record_position(std::string_view record);

// A typed position text that names a place on the earth: "/" DDMM.mm N|S
// "/" DDDMM.mm E|W with digits where digits belong, minutes below 60,
// at most 90 degrees of latitude and 180 of longitude. Gives it with
// upper-case hemisphere letters; nullopt otherwise.
std::optional<std::string> checked_position_text(std::string_view text);

}  // namespace kova
