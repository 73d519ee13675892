#pragma once
// Packet reception: each monitor line the TNC reports is split into source,
// destination prefix, path and report, rejected or kept in the LATEST list,
// and handed on by its report's first characters.
#include <string>
#include <string_view>

#include "base/app.h"
#include "base/packet.h"

namespace kova {

constexpr int kMaxLineLength = 128;   // longer monitor lines are tagged "Long"
constexpr int kShownLineLength = 12;  // shorter lines are processed silently
constexpr int kSourceSearchFrom = 4;  // the ">" after the source, from this column
constexpr int kMinSourceLength = 3;
constexpr int kMaxSourceLength = 9;
constexpr int kHeaderSearchFrom = 7;  // the ":" ending the header, from this column
constexpr int kMinReportLength = 3;
constexpr int kLatestTextWidth = 128 - 17;  // LATEST columns 18-128

// Status tags.
inline constexpr std::string_view kTagHeard = "Hrd:";
inline constexpr std::string_view kTagLong = "Long";
inline constexpr std::string_view kTagNoSource = "No>:";
inline constexpr std::string_view kTagMine = "My:";
inline constexpr std::string_view kTagNotAccepted = "To?:";
inline constexpr std::string_view kTagNoReport = "Hdr?";
inline constexpr std::string_view kTagMessage = "Msg:";
inline constexpr std::string_view kTagKova = "KOV:";
inline constexpr std::string_view kTagBeacon = "BCN:";
inline constexpr std::string_view kTagNew = "New:";
inline constexpr std::string_view kTagSpm = "SPM:";
inline constexpr std::string_view kTagVtg = "LN2:";
// Lines the receive step turns away although the TNC's line format has no
// word for them: a control character inside the line, and a line the
// time-out cut before its carriage return.
inline constexpr std::string_view kTagControl = "Ctl?";
// A third-party packet inside a third-party packet.
inline constexpr std::string_view kTagNested = "}}?:";
// A report that carries a whole packet a gateway passed on.
constexpr char kThirdPartyMark = '}';
inline constexpr std::string_view kTagTimeout = "Tmo?";


// The parts of the header "SOURCE>DESTINATION,PATH:information" read from
// p.line: gt, source, destination, path, colon and info. False, with
// nothing read, when no ">" after a source of 3 to 9 characters stands
// from column 4. No acceptance test is made here.
bool read_header(Packet& p);
// Header split (steps of the receive step before the LATEST bookkeeping):
// "" when the line passes, else the rejection tag. Reads the header, fills
// name and key and decides the report's kind.
std::string_view split_header(const App& app, Packet& p);
// The kind of the packet's report by its first characters (today's forms
// are reception's to decide, with the clock); fills the "!" of an untimed
// position too.
ReportKind report_kind(Packet& p);
// The same without the message and relayed-object marks: the kind of a
// report once those rewrites are done.
ReportKind position_kind(const Packet& p);
// True when the destination prefix is taken with the BCNS switch on.
bool accepted_destination(std::string_view prefix);

// Reads the monitor lines waiting on the TNC channel (for at most a few
// seconds, or until the platform gives the turn to keys and the picture)
// and dispatches each.
struct ReceivePass {
    int lines = 0;  // lines read and dispatched
    // The last one says a station connected: its line is in
    // LinkState::status_text, and talk mode is due (connected_mode, ui/talk.h).
    bool connected = false;
};
ReceivePass receive_packet(App& app);

// The tags of lines turned away as broken rather than unwanted: too long,
// no source, no report, a control character, cut by the time-out.
bool line_was_broken(std::string_view tag);

// One monitor line through every step (the line as read, ended by a CR or
// not); the status tag is left in app.tables.status_tag.
void process_monitor_line(App& app, std::string line, bool ended = true);

// The relayed-object rewrite: the object's name becomes the source.
void rewrite_relayed_object(Packet& p);
// The report is the body of a GGA sentence sent without its "$GPGGA," prefix.
bool bare_gga_body(std::string_view report);

// Every own report falls due at now + INT(random x 120 x timing factor) x f + 10.
void schedule_replies(App& app, double factor);


}  // namespace kova
