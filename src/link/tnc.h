#pragma once
// The TNC port: writing commands and reports, reading lines with a time-out,
// the initialization sequence, the command-mode exchange before beacons, the
// path change, the send announcement and the commands around talk mode.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/app.h"
#include "link/link_state.h"

namespace kova {

constexpr double kReadTimeout = 1;      // seconds, every line read
constexpr double kCommandWait = 0.05;   // after each command line
constexpr char kCtrlC = 3;
constexpr char kEscape = 27;
constexpr char kBackspace = 8;


// Sends the TNC its initialization command sequence and sets its own call.
void initialize_tnc(App& app);
// A line is about to go on the air: the announcement (ui/notices.h, through
// the upcall, since it comes from the middle of every sending step).
void announce_send(App& app);

// True when a TNC is configured and its channel is open; otherwise nothing
// is written to or read from channel 1.
bool tnc_usable(App& app);

// Text and one carriage return.
void send_line(App& app, std::string_view text);
// Ctrl-C, with a carriage return after it when cr is set.
void attention(App& app, bool cr);

// Takes the next line off the receive buffer into app.link.line, reading the
// channel for at most timeout seconds; at the time-out the whole buffer is
// the line. Leading control characters are removed. True when a carriage
// return ended the line, false when the time-out did.
bool read_line(App& app, double timeout = kReadTimeout);
// Bytes taken from the channel into the line buffer. After a gap in the
// input the partial line in the buffer and everything up to the next line
// end are dropped and counted (LinkState::discarded), so the front of one
// line is never joined to the rest of another.
void take_received(App& app, std::string_view got);
// Looks whether the channel passed a gap since the last look; starts the
// drop when it did.
void note_input_gaps(App& app);
// The first line of a buffer, split at its first carriage return; nullopt
// when the buffer holds none. The buffer keeps what follows the CR.
std::optional<std::string> split_line(std::string& buffer);
// Control characters (below a blank) removed from the front of a line.
std::string without_leading_controls(std::string_view line);
// Empties the receive buffer; what waits on the channel becomes the current
// line and is dropped.
void flush(App& app);

// The TNC's commands, in the order the initialization sends them.
std::vector<std::string> initialization_commands(std::string_view path, bool hf,
                                                 std::string_view destination = "KOVA");
// The own POSITS row no longer claims the WIDE alias at columns 45-48.
void drop_wide_claim(std::string& own_record);

// The packet a monitor line carries after the TNC's prompts (or a connect
// notice), taken off the line, which keeps the prompts; "" when it holds none.
std::string take_heard_packet(std::string& line);
// Ctrl-C, MYCALL, disconnect, the pending TNC command, back to converse.
// The caller then sends its report line.
void command_mode_exchange(App& app);

// The path from the TNC's answer to "UN ": the text 4 characters after the
// first "VIA" at or after position 9; nullopt when the answer names none.
std::optional<std::string> path_from_unproto_answer(std::string_view answer);
// The path question's steps (the question is ui/link_keys.h): with XMT on
// and the TNC there, the TNC is put in command mode and its path read back
// into the settings; true when it was. Then the answer is set (nothing for
// an empty one) and the TNC goes back to converse mode.
bool read_path_from_tnc(App& app);
void set_unproto_path(App& app, std::string_view answer, bool in_command_mode);

// Talk mode's steps (the terminal is ui/talk.h): the TNC put in command
// mode and its answer read; then set for a terminal (echo and flow on, no
// block mark; after a connect back to converse with K) and the receive
// buffer emptied; at the end set back for the program, in converse mode.
void talk_attention(App& app);
void talk_setup(App& app, bool connected);
void talk_end(App& app);
// The inactivity limit of talk mode: 240 s, twice that on HF.
double talk_inactivity_limit(const Settings& s);

}  // namespace kova
