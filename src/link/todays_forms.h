#pragma once
// The report forms that today's stations send, beside the program's own:
// positions with messaging ("="), timed positions with the 7-character
// times ("/", "@"), compressed positions, Mic-E reports (whose destination
// carries the latitude), objects (";") and items (")"), the symbol table
// and overlay character in place of the position separator, and today's
// message form (":" + 9-character addressee + ":"). Everything is decoded
// into the records the old forms fill, so nothing downstream changes.
//
// The other direction too: the encoders of the standard forms that the
// --standard-reports switch sends.
//
// The functions before the reception glue at the end are pure: report text
// in, a decoded value or record text out. Positions in reports count from 1.
#include <optional>
#include <string>
#include <string_view>

namespace kova {

struct App;
struct Packet;

// ------------------------------------------------------------ pieces

// Latitude and longitude text fields of degrees (west positive, as the
// program keeps them), rounded to the nearest hundredth of a minute:
// "DDMM.mmN" and "DDDMM.mmW".
std::string latitude_field(double lat);
std::string longitude_field(double lon);

// The 7-character time of a report: "DDHHMMz" (UTC), "DDHHMM/" (the
// sender's local time) or "HHMMSSh" (UTC, today's day). kind is the record's
// kind character: "z" for UTC, "@" for local; time is DDHHMM.
struct ReportTime {
    char kind = 'z';
    std::string time;
};
// utc_day is today's day of the month in UTC ("DD"), for the "h" form.
std::optional<ReportTime> decode_report_time(std::string_view seven, std::string_view utc_day);

// A position as the records hold it: the latitude and longitude fields, the
// symbol table or overlay character (the record's column 34), the symbol,
// course and speed when the report had them, and whatever text the form
// puts in front of the comment (range, altitude).
struct FormPosition {
    std::string lat;   // 8 characters, DDMM.mmN
    std::string lon;   // 9 characters, DDDMM.mmW
    char table = '/';  // "/", "\" or an overlay digit or capital letter
    char symbol = ' ';
    int course = -1, speed = -1;  // -1: the report carries none
    std::string extra;            // "RNG0025 ", "/A=001234 " or ""
    size_t length = 0;            // characters of the report the position took
};

// The compressed form: table, 4 base-91 characters of latitude, 4 of
// longitude, symbol, 2 of course/speed, range or altitude, the compression
// type. At least 13 characters.
std::optional<FormPosition> decode_compressed(std::string_view text);
// The plain form of today: "DDMM.mmN" + table + "DDDMM.mmW" + symbol, then
// a "ddd/ddd" course and speed when one follows.
std::optional<FormPosition> decode_plain_position(std::string_view text);
// Either form, by the first character (a digit or blank starts the plain one).
std::optional<FormPosition> decode_any_position(std::string_view text);

// Mic-E: the destination call (without SSID or with it) and the report
// (information field, starting with "`" or "'").
struct MicE {
    FormPosition pos;
    std::string message;  // "Off Duty" ... "Emergency", "Custom-0".."Custom-6", "Unknown"
    int altitude = 0;     // metres
    bool has_altitude = false;
    std::string status;   // the text after the symbol table (and altitude)
};
std::optional<MicE> decode_mic_e(std::string_view destination, std::string_view report);
// True when every control character of the monitor line is a data byte
// (0x1C to 0x1F) inside a Mic-E report's longitude, speed and course bytes:
// such a line is not turned away for its control characters.
bool mic_e_control_bytes_only(std::string_view line);
// The report's first character marks a Mic-E report.
bool is_mic_e_type(char c);

// ------------------------------------------------------------ whole reports

struct FormContext {
    std::string_view destination;  // the whole destination call
    std::string_view utc_day;      // "DD" of today in UTC
    std::string_view sender;       // the sending station's call
};

// A report in one of today's forms, as the POSITS record would hold it.
struct TodaysReport {
    std::string name;          // object or item name (9 characters); "" for the sender itself
    std::string tail;          // record from column 18 (at most 63 characters)
    std::string comment_text;  // what the LATEST text takes from it
    std::string prefix;        // the part of comment_text before the comment
};
// Decodes "!" / "=" (untimed, compressed or with a table other than "/"),
// "/" and "@" with 7-character times, Mic-E, objects and items. nullopt for
// every other report (it stays a status text).
std::optional<TodaysReport> decode_todays_report(std::string_view report, const FormContext& ctx);

// ------------------------------------------------------------ messages

// ":" + addressee (9) + ":" + text, an id of up to 5 characters after "{";
// acknowledgements "ack" + id and rejections "rej" + id; bulletins are
// messages to "BLN..." and are kept as mail.
struct TodaysMessage {
    enum class Kind { Text, Ack, Rej };
    std::string addressee;  // trailing blanks removed, as sent
    std::string text;       // without "{" and the id
    std::string id;         // "" when the sender numbers none
    Kind kind = Kind::Text;
    bool bulletin = false;  // addressee "BLN..." (BLN1, BLNX, ...)
};
// Where a message text's identifier begins: the last "{" with 1 to 5
// characters after it; npos when the text carries none.
size_t message_id_at(std::string_view text);
// The report starts ":" with ":" at position 11.
bool is_todays_message(std::string_view report);
std::optional<TodaysMessage> parse_todays_message(std::string_view report);

// Reception's hook for the message handling: the report of a message in
// today's form, or nullopt. Message handling calls this first for every
// report reception hands it, answers such a message with todays_ack /
// todays_rej (with the whole id, whatever the standard-reports switch
// says: its sender reads only that form), matches acknowledgements by the
// whole id, and keeps bulletins and messages for others as mail.
std::optional<TodaysMessage> todays_message_of(std::string_view report);

// ------------------------------------------------------------ encoders (--standard-reports)

inline constexpr std::string_view kStandardDestination = "APZKOV";

// ":" + addressee padded or cut to 9 + ":" + text + "{" + id (when given).
std::string standard_message(std::string_view addressee, std::string_view text, std::string_view id);
std::string todays_ack(std::string_view addressee, std::string_view id);
std::string todays_rej(std::string_view addressee, std::string_view id);
// The own position from a POSITS record (the own station's slot 0): "@"
// with DDHHMM and "z" (kind "z") or "/" (kind "@"), or "!" for a record
// without a time; latitude, table character, longitude, symbol, course and
// speed as "ddd/ddd" when the record has them, then the comment.
std::string standard_position(std::string_view record);
// An object from its POSITS record: ";" + 9-character name + "*" live or
// "_" killed + time ("z" for UTC, "/" for local) + position as above; a
// record without a time of its own takes now_dhm (DDHHMM).
std::string standard_object(std::string_view record, std::string_view now_dhm, bool utc);

// A queue entry of the program's own message form (addressee (9) + ":" +
// text + "{" + line number) in today's form, the line number as its id.
std::string standard_form_of_message(std::string_view entry);
// The destination of every packet the program sends: "APZKOV" with the
// standard-reports switch on, else "KOVA".
std::string_view unproto_destination(bool standard_reports);

// ------------------------------------------------------------ reception glue

// Today's forms that no decoder of the program's own forms took: builds the
// record under the sender or the object's name and stores it as those
// decoders do. True when it took the report.
bool decode_todays_form(App& app, Packet& p);
// A positionless weather report ("_" + MMDDHHMM + fields) from a station
// with a POSITS entry: its weather replaces the entry's from column 44 and
// the station counts as heard now. False (the report stays a text) for
// another report or a station without an entry.
bool take_positionless_weather(App& app, Packet& p);
// A status that opens with a grid locator (">IO91wm/-QRV from here": ">",
// 4 or 6 locator characters, symbol table and symbol) stores the station's
// position as a grid-square report would (spread by call, symbol "G" or
// "?"); the report itself is left for the status-text step.
void place_status_locator(App& app, const Packet& p);
// True when the report is one of today's forms that the program's own forms
// do not share (compressed, Mic-E, the alternate table or an overlay, the
// "z" and "h" times, objects, items), so that it goes to decode_todays_form
// before the rules of the old forms: a compressed report may hold ":" or "*"
// as its 10th character, which would make it a message or a relayed object,
// and an item's "!" would make it free text before an untimed position.
// The program's own forms ("!" and "@" with "/" after the time) stay with
// their decoders.
bool todays_form_first(const App& app, const Packet& p);
bool own_form_position(std::string_view report);
// "DD" of today's date in UTC, from the platform clock and the UTC offset.
std::string utc_day(const App& app);

}  // namespace kova
