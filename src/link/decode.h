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

// A relayed object's report (rewritten by reception) carries the relaying
// station's mark "<" + last 3 of its call + ">" in report positions 59-63,
// record columns 76-80.
constexpr int kRelayMarkColumn = 76;

// What the decoders leave for reception.
struct DecodeResult {
    // The record that was stored, or empty: either no position was decoded,
    // or the station had no text yet and report now holds its comment text
    // for the status-text step.
    std::string new_record;
    // The report text for the query and status-text steps: left as the
    // caller set it, or the position's comment text (see new_record).
    std::string report;
};

// The report as reception hands it over.
struct Report {
    std::string_view text;  // the information field, after the header's ":"
    std::string_view key;   // station key: the sender, or the relayed object
    int latest_slot = -1;   // the sender's LATEST slot, -1 for none
};

// Each decoder returns false, leaving result untouched, when the report
// does not have its layout; else it builds the record, stores it (never
// over the own station's slot 0) and returns true.
bool decode_timed(App& app, const Report& r, DecodeResult& result);
// bang is the report position of the "!", which reception found with "."
// 5 places and "/" 9 places after it.
bool decode_untimed(App& app, const Report& r, int bang, DecodeResult& result);
bool decode_grid(App& app, const Report& r, DecodeResult& result);

// The common tail: finds or adds the station, stores the record with the
// movement test and keeps its LATEST text and time in step; a record whose
// position cannot stand on the earth is not stored. comment_start
// is a report position; prefix goes in front of the comment text.
void store_decoded_position(App& app, const Report& r, std::string_view record, std::string_view prefix,
                            int comment_start, DecodeResult& result);

}  // namespace kova
