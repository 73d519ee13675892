#pragma once
// Position and object reports: the timed, untimed and grid-square forms
// turned into POSITS records, stored with the movement test, with the
// station's LATEST text and time kept in step.
//
// Positions in a monitor line and in a report count from 1; the report is
// the text after the ":" that ends the header.
#include <string>
#include <string_view>

namespace kova {

struct App;

inline constexpr std::string_view kTagPos = "Pos:";
// Report time of a record whose report carried none.
inline constexpr std::string_view kUntimedTail = "!******/";
inline constexpr std::string_view kGridTail = "!******";

// Report layout of the timed form.
namespace timed_pos {
constexpr int kType = 1;          // "@" local time, "z" UTC, "*" object
constexpr int kTime = 2;          // 2-7 DDHHMM
constexpr int kPrefixLen = 7;     // type and time, kept for the comment text
constexpr int kTimeSlash = 8;     // "/" required
constexpr int kLiveMark = 17;     // "/" live, "_" killed object
constexpr int kCourseSlash = 31;  // "/" when course and speed follow the symbol
constexpr int kCommentAfterCourse = 36;
constexpr int kCommentPlain = 28;
}  // namespace timed_pos

// Untimed form: "!" at k, "." of the latitude at k+5, separator at k+9.
namespace untimed_pos {
constexpr int kPointAfterBang = 5;
constexpr int kSlashAfterBang = 9;
constexpr int kComment = 21;      // comment start when the "!" is first
}  // namespace untimed_pos

// Relayed objects: positions 1-9 of the report name the object, 10 is "*".
namespace relay_pos {
constexpr int kNameLen = 9;
constexpr int kStar = 10;
constexpr int kMark = 59;         // report 59-63 = record columns 76-80
constexpr int kMarkRoom = 64;     // line must reach past header end + this
constexpr int kPadding = 80;      // blanks appended to the rewritten line
}  // namespace relay_pos

// What the decoders leave for reception.
struct DecodeResult {
    // A decoder recognized the report and stored its position.
    bool taken = false;
    // The record that was stored, or empty: either no position was decoded,
    // or the station had no text yet and report now holds its comment text
    // for the status-text step.
    std::string new_record;
    // The report text for the query and status-text steps: the report as
    // received, or the position's comment text (see new_record).
    std::string report;
};

// Every position decoder that fits the report, by its first characters:
// timed for "@", "*" or "z"; untimed when a "!" is followed by "." 5 places
// on and "/" 9 places on; grid for "[". The first one that takes the
// report stores it. key is the station key (sender or relayed object),
// header_end the position of the header's ":" in line.
DecodeResult decode_position_report(App& app, std::string_view line, int header_end, std::string_view key);

// The separate decoders. Each leaves result untouched when the report does
// not have its layout.
void decode_timed(App& app, std::string_view line, int header_end, std::string_view key, DecodeResult& result);
// bang is the report position of the "!".
void decode_untimed(App& app, std::string_view line, int header_end, int bang, std::string_view key,
                    DecodeResult& result);
void decode_grid(App& app, std::string_view line, int header_end, std::string_view key, DecodeResult& result);

// Report position of the first "!" that starts an untimed position, or 0.
int find_untimed_position(std::string_view report);

// The common tail: finds or adds the station, stores the record with the
// movement test and keeps its LATEST text and time in step. comment_start
// is a report position; prefix goes in front of the comment text.
void store_decoded_position(App& app, std::string_view key, std::string_view record, std::string_view report,
                            std::string_view prefix, int comment_start, DecodeResult& result);

// A report whose 10th character is "*" names a relayed object: the line is
// rewritten so that the object becomes the station, with the relaying
// station marked "<" + last 3 of its call + ">" in record columns 76-80.
struct RelayedObject {
    std::string line;     // object name and blank, ">" part of the header, report from its "*"
    int header_end = 0;   // the header's ":" in the new line
    std::string key;      // the object's station key
};
// source_end is the position of the ">" after the sender's call; false
// (and out unchanged) when the report is no relayed object.
bool rewrite_relayed_object(std::string_view line, int source_end, int header_end, RelayedObject& out);

}  // namespace kova
