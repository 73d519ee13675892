#pragma once
// The station records' fixed-width layouts (POSITS, LATEST and the station
// key) and what is read from a record without knowing the tables. Records
// are blank-padded text: shown, saved and transmitted as they stand.
#include <string>
#include <string_view>

#include "base/numbers.h"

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
constexpr int kRecvFieldLen = 7;   // 11-17 the time and its blank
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
constexpr int kRecvDayLen = 2;     // 11-12 the day of the month
constexpr int kText = 18;          // 18-128 the report, or "NEW"
// A text may begin with "{x}": x is the symbol for the station's GPS fixes.
constexpr int kSymbolOpen = 18;
constexpr int kSymbolChar = 19;
constexpr int kSymbolClose = 20;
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

// ------------------------------------------------------------ record views
// Each view names the columns of one layout over the record's own text:
// the text stays the stored form (shown, saved and sent as it stands), the
// view only reads it, and its editing form writes the same columns back.
// Columns a record does not reach read as empty.

namespace detail {
// One column as a character, ' ' outside the record.
inline char column_char(std::string_view rec, int col) {
    std::string_view c = columns(rec, col, 1);
    return c.empty() ? ' ' : c[0];
}
}  // namespace detail

// The columns a POSITS record and its copies (the track history) share.
template <class Self>
struct PositsFields {
    std::string_view key() const { return columns(text(), posits_col::kKey, kKeyLen); }
    std::string_view key_field() const { return columns(text(), posits_col::kKey, kKeyWidth); }
    std::string_view recv_time() const { return columns(text(), posits_col::kRecvTime, posits_col::kRecvTimeLen); }
    // Columns 11-80: what the lists show after the key.
    std::string_view from_recv_time() const {
        return columns(text(), posits_col::kRecvTime, kPositsWidth - posits_col::kRecvTime + 1);
    }
    char kind() const { return detail::column_char(text(), posits_col::kKind); }
    bool own_object() const { return kind() == kOwnObjectKind; }
    std::string_view report_time() const {
        return columns(text(), posits_col::kReportTime, posits_col::kReportTimeLen);
    }
    // From the report time to the end: an object's report after its "*".
    std::string_view from_report_time() const { return columns_from(text(), posits_col::kReportTime); }
    // The kind and the report time together ("@011230").
    std::string_view stamp() const { return columns(text(), posits_col::kKind, posits_col::kStampLen); }
    // Key, time, stamp and the "/" before the latitude: columns 1-25.
    std::string_view up_to_latitude() const { return first_chars(text(), size_t(posits_col::kLatField - 1)); }
    // "/" latitude "/" longitude, 19 columns.
    std::string_view position() const { return columns(text(), posits_col::kPosition, posits_col::kPositionLen); }
    std::string_view latitude() const { return columns(text(), posits_col::kLatField, posits_col::kLatFieldLen); }
    std::string_view longitude() const { return columns(text(), posits_col::kLonField, posits_col::kLonFieldLen); }
    // The numbers the movement test compares (DDMM.mm, DDDMM.mm).
    std::string_view latitude_number() const {
        return columns(text(), posits_col::kLatNumber, posits_col::kLatNumberLen);
    }
    std::string_view longitude_number() const {
        return columns(text(), posits_col::kLonNumber, posits_col::kLonNumberLen);
    }
    char live_mark() const { return detail::column_char(text(), posits_col::kLiveMark); }
    bool killed() const { return live_mark() == kKilledMark; }
    char symbol() const { return detail::column_char(text(), posits_col::kSymbol); }
    std::string_view course() const { return columns(text(), posits_col::kCourse, posits_col::kCourseLen); }
    std::string_view speed() const { return columns(text(), posits_col::kSpeed, posits_col::kSpeedLen); }
    // Course and speed stand in the record: "/" after each.
    bool has_course_speed() const {
        return detail::column_char(text(), posits_col::kCourseSlash) == '/' &&
               detail::column_char(text(), posits_col::kSpeedSlash) == '/';
    }
    bool speed_slash() const { return detail::column_char(text(), posits_col::kSpeedSlash) == '/'; }
    // The comment: from 53 after course and speed, else from 45.
    std::string_view comment() const {
        return columns_from(text(), has_course_speed() ? posits_col::kCommentAfterCourse : posits_col::kCommentPlain);
    }
    // The own row's alias claim ("WIDE"), where the comment starts.
    std::string_view wide() const { return columns(text(), posits_col::kWide, posits_col::kWideLen); }
    // Columns 18-80: the report as it is sent.
    std::string_view tail() const { return columns_from(text(), posits_col::kTail); }
    std::string_view from_symbol() const { return columns_from(text(), posits_col::kSymbol); }

    static constexpr char kOwnObjectKind = '+';
    static constexpr char kWeatherSymbol = '_';
    static constexpr char kKilledMark = '_';

private:
    std::string_view text() const { return static_cast<const Self&>(*this).text_(); }
};

// A POSITS record (or its copy in the track history) read.
struct PositsView : PositsFields<PositsView> {
    std::string_view rec;
    explicit PositsView(std::string_view r) : rec(r) {}
    std::string_view text_() const { return rec; }
};
using TrackRecord = PositsView;  // a track point is a POSITS record as it was stored

// A POSITS record read and written in place.
struct PositsRecord : PositsFields<PositsRecord> {
    std::string& rec;
    explicit PositsRecord(std::string& r) : rec(r) {}
    std::string_view text_() const { return rec; }

    void set_key(std::string_view key) { put_columns(rec, posits_col::kKey, key); }
    void set_recv_time(std::string_view dtg) { put_columns(rec, posits_col::kRecvTime, first_chars(dtg, posits_col::kRecvTimeLen)); }
    // The receive time and its blank (7 columns).
    void set_recv_field(std::string_view dtg_blank) { put_columns(rec, posits_col::kRecvTime, pad(dtg_blank, posits_col::kRecvFieldLen)); }
    void set_kind(char c) { put_columns(rec, posits_col::kKind, std::string_view(&c, 1)); }
    void set_report_time(std::string_view t) { put_columns(rec, posits_col::kReportTime, t); }
    // The kind and the report time ("@011230").
    void set_stamp(std::string_view stamped) { put_columns(rec, posits_col::kKind, first_chars(stamped, posits_col::kStampLen)); }
    void set_live_mark(char c) { put_columns(rec, posits_col::kLiveMark, std::string_view(&c, 1)); }
    void set_symbol(char c) { put_columns(rec, posits_col::kSymbol, std::string_view(&c, 1)); }
    // Course "/" speed "/" from column 45, or course alone ("000/").
    void set_course_speed(std::string_view cs) { put_columns(rec, posits_col::kCourse, cs); }
    // "/" speed "/" at 48-52.
    void set_speed_field(std::string_view f) { put_columns(rec, posits_col::kCourseSlash, f); }
    void set_tail(std::string_view tail) { put_columns(rec, posits_col::kTail, tail); }
    // The own row's alias claim ("WIDE" or "....").
    void set_wide(std::string_view claim) { put_columns(rec, posits_col::kWide, first_chars(claim, posits_col::kWideLen)); }
    // A comment from column 45, the rest of the record blanked first.
    void set_plain_comment(std::string_view text) {
        put_columns(rec, posits_col::kCommentPlain, blanks(size_t(kPositsWidth - posits_col::kCommentPlain + 1)));
        put_columns(rec, posits_col::kCommentPlain, text);
    }
};

// The columns of a LATEST record and its copies (the ALL list).
template <class Self>
struct LatestFields {
    std::string_view key() const { return columns(text(), latest_col::kKey, kKeyLen); }
    std::string_view key_field() const { return columns(text(), latest_col::kKey, kKeyWidth); }
    std::string_view recv_time() const { return columns(text(), latest_col::kRecvTime, latest_col::kRecvTimeLen); }
    std::string_view recv_day() const { return columns(text(), latest_col::kRecvTime, latest_col::kRecvDayLen); }
    // Columns 18-128: the station's text.
    std::string_view text_field() const { return columns_from(text(), latest_col::kText); }
    // True while the station has no text yet (the record ends in "NEW").
    bool is_new() const { return latest_is_new(text()); }
    // The "{x}" symbol a station's text may begin with, ' ' for none.
    char text_symbol() const {
        std::string_view t = text();
        if (detail::column_char(t, latest_col::kSymbolOpen) != '{' ||
            detail::column_char(t, latest_col::kSymbolClose) != '}')
            return ' ';
        return detail::column_char(t, latest_col::kSymbolChar);
    }
    bool has_text_symbol() const {
        return detail::column_char(text(), latest_col::kSymbolOpen) == '{' &&
               detail::column_char(text(), latest_col::kSymbolClose) == '}';
    }

private:
    std::string_view text() const { return static_cast<const Self&>(*this).text_(); }
};

struct LatestView : LatestFields<LatestView> {
    std::string_view rec;
    explicit LatestView(std::string_view r) : rec(r) {}
    std::string_view text_() const { return rec; }
};
// An ALL line is a LATEST record as it was when its text arrived.
using AllLine = LatestView;

struct LatestRecord : LatestFields<LatestRecord> {
    std::string& rec;
    explicit LatestRecord(std::string& r) : rec(r) {}
    std::string_view text_() const { return rec; }
    void set_recv_time(std::string_view dtg) { put_columns(rec, latest_col::kRecvTime, first_chars(dtg, latest_col::kRecvTimeLen)); }
};

// A LATEST record: key, receive time and its blank, then the text.
std::string latest_record(std::string_view key_field, std::string_view dtg_blank, std::string_view text);

// ------------------------------------------------------------ message entries
// An outgoing message in the queue, and a received one in the received
// list: the other station (9 columns), ":", the text; an outgoing entry
// ends in "{" and its line number, and an acknowledgement writes "*ACK* "
// or "*REJ* " over columns 10-15.
namespace message_col {
constexpr int kAddressee = 1;      // 1-9
constexpr int kAddresseeLen = 9;
constexpr int kMark = 10;          // ":" of a message; "*ACK* " of a done entry at 10-15
constexpr int kText = 11;
}  // namespace message_col

struct MessageEntry {
    std::string_view rec;
    explicit MessageEntry(std::string_view r) : rec(r) {}
    std::string_view addressee() const { return columns(rec, message_col::kAddressee, message_col::kAddresseeLen); }
    // From the ":" (or the done mark) on.
    std::string_view from_mark() const { return columns_from(rec, message_col::kMark); }
    std::string_view text() const { return columns_from(rec, message_col::kText); }
};

// A mail entry: "FROM>TO" (the last 4 of each) in 9 columns, then the
// report from its ":".
namespace mail_col {
constexpr int kHead = 1;           // 1-9
constexpr int kHeadLen = 9;
constexpr int kReport = 10;
}  // namespace mail_col

struct MailEntry {
    std::string_view rec;
    explicit MailEntry(std::string_view r) : rec(r) {}
    std::string_view head() const { return columns(rec, mail_col::kHead, mail_col::kHeadLen); }
    std::string_view report() const { return columns_from(rec, mail_col::kReport); }
};

}  // namespace kova
