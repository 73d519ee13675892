#pragma once
// The station records' fixed-width layouts (POSITS, LATEST and the station
// key) and what is read from a record without knowing the tables. Records
// are blank-padded text: shown, saved and transmitted as they stand.
#include <string>
#include <string_view>

namespace kova {

// ------------------------------------------------------------ widths
constexpr int kPositsWidth = 80;
constexpr int kLatestWidth = 128;
constexpr int kHeaderWidth = 80;
constexpr int kAllWidth = 128;
constexpr int kTrackWidth = 80;
constexpr int kKeyLen = 9;            // compared part of a station key
constexpr int kKeyWidth = 10;         // key plus its blank

// ------------------------------------------------------------ record layouts
// Columns count from 1; (column, length) pairs for columns().
namespace posits_col {
constexpr int kKey = 1;            // 1-9 call sign or object name
constexpr int kRecvTime = 11;      // 11-16 DDHHMM of the last write
constexpr int kRecvTimeLen = 6;
constexpr int kTail = 18;          // 18-80 the wire form of the report
constexpr int kKind = 18;          // "@", "z", "!", "*" or "+"
constexpr int kReportTime = 19;    // 19-24 report's own DDHHMM or "******"
constexpr int kReportTimeLen = 6;
constexpr int kPosition = 25;      // 25-43 position text
constexpr int kPositionLen = 19;
constexpr int kLatField = 26;      // 26-33 DDMM.mmN
constexpr int kLatFieldLen = 8;
constexpr int kLatNumber = 26;     // 26-32 DDMM.mm, read whole for the movement test
constexpr int kLatNumberLen = 7;
constexpr int kLatHemisphere = 33;
constexpr int kLiveMark = 34;      // "/" live, "_" killed object
constexpr int kLonField = 35;      // 35-43 DDDMM.mmW
constexpr int kLonFieldLen = 9;
constexpr int kLonNumber = 35;     // 35-42 DDDMM.mm
constexpr int kLonNumberLen = 8;
constexpr int kLonHemisphere = 43;
constexpr int kSymbol = 44;        // "_" is a weather station
constexpr int kCourse = 45;        // 45-47
constexpr int kCourseLen = 3;
constexpr int kCourseSlash = 48;
constexpr int kSpeed = 49;         // 49-51
constexpr int kSpeedLen = 3;
constexpr int kSpeedSlash = 52;
constexpr int kCommentAfterCourse = 53;
constexpr int kCommentPlain = 45;
// The own row's "WIDE" alias claim, the same columns a station's record
// carries it in when its report has no course.
constexpr int kWide = 45;          // 45-48
constexpr int kWideLen = 4;
// The kind character and the report's DDHHMM together.
constexpr int kStampLen = 7;       // 18-24
}  // namespace posits_col

namespace latest_col {
constexpr int kKey = 1;            // 1-9
constexpr int kRecvTime = 11;      // 11-16 DDHHMM of the latest text
constexpr int kRecvTimeLen = 6;
constexpr int kText = 18;          // 18-128 the report, or "NEW"
// Own beacon in row 0: the time-stamped group at 18-24, "/" at 25, text from 26.
constexpr int kOwnStamp = 18;
constexpr int kOwnStampLen = 7;
constexpr int kOwnBeaconText = 26;
}  // namespace latest_col

// Tail of a freshly added POSITS record (columns 18-51).
inline constexpr std::string_view kNewPositsTail = "@******/0000.00N/00000.00W/000/000";
inline constexpr std::string_view kNewLatestText = "NEW";
// ------------------------------------------------------------ keys and records
// Call sign or object name cut or blank-padded to 9, plus one blank.
std::string station_key(std::string_view name);
// Same station: the first 9 characters, compared as exact bytes.
bool same_key(std::string_view a, std::string_view b);
// A record cut or blank-padded to its width.
std::string fit(std::string_view rec, int width);
// A POSITS record whose columns from col on are the tail (the weather and
// DF fields): cut at the record's width, blank where the tail ends early
// (mended: the end of the old comment stayed behind a shorter field).
std::string with_tail(std::string_view rec, int col, std::string_view tail);
// True while a LATEST record holds no text yet (it ends in "NEW").
bool latest_is_new(std::string_view rec);
// The two numbers the movement test compares.
struct MovementNumbers {
    double lat = 0, lon = 0;
};
MovementNumbers movement_numbers(std::string_view record);
// True when the latitude or the longitude number of the two records
// differs by more than threshold (0.04 or 0.005). Across a whole degree the
// numbers jump by 40 or more, so such a change always counts.
bool position_differs(std::string_view stored, std::string_view incoming, double threshold);

}  // namespace kova
