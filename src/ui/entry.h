#pragma once
// Manual station and object entry: Alt-A at the cursor, Alt-D at a typed
// position, Ctrl-F the own fixed position, Ins moving the hooked entry and
// the POSITS commands' Change. Every entry is made in one dialogue on the
// bottom rows (symbol, course, speed, comment, time, confirmation) with the
// record shown as it is built, and becomes an own object (kind "+") sent
// at the next transmit step.
#include <array>

#include "base/numbered.h"
#include <optional>
#include <string>
#include <string_view>

namespace kova {

struct App;

constexpr int kEditHistorySize = 10;
constexpr double kEntrySendInterval = 5;  // seconds, the first interval of an entry

// The previous edit records, slots 1-10; index 0 while empty. A TNC
// station starts again at 0 after each completed entry; a network modem
// keeps them for its upload.
struct EntryState {
    Numbered<std::string, kEditHistorySize> history;
    int history_index = 0;
};

enum class EntryMode { Add, Fix, Change };

// Asks for a latitude and a longitude and leaves "/" + lat + "/" + lon in
// current_position_text. True when it has 19 characters; false when both
// answers were empty (the text is then "//") or Esc gave up (it is then
// empty).
bool enter_position(App& app);

inline constexpr std::string_view kNameQuestion = "Enter callsign or object name to add";
inline constexpr std::string_view kCommentQuestion = "Enter new or modified comments ";
inline constexpr std::string_view kCommentSame = "(or hit CR if same)? ";
inline constexpr std::string_view kCommentNew = "(or hit CR)? ";
inline constexpr std::string_view kTimeQuestion = "Enter DAY-TIME (DDHHMM) or CR if now";
inline constexpr std::string_view kConfirmQuestion = "Is the position correct & accurate (y/n)? ";
inline constexpr std::string_view kNetworkModemBanner =
    "****|  After all units are re-positioned,  upload Yard-wide with CTRL-U  |****";
inline constexpr std::string_view kEntryCancelled = "Entry cancelled: nothing changed.";
inline constexpr std::string_view kPositionRefused =
    "Not a place on the earth (DDmm.xxN, DDDmm.xxW).  Redo from start...";
inline constexpr std::string_view kCursorOffEarth = "The cursor is beyond a pole or the date line: nothing entered.";
// Input columns of the text prompts on row 23.
constexpr int kCourseInputCol = 23, kSpeedInputCol = 23, kTimeInputCol = 37, kConfirmInputCol = 43;

// What manual entry asks first: while either list is at its manual limit,
// shows the full-tables notice on row 23 in the prompt box outlined red and
// returns true (the caller then adds nothing).
bool refuse_when_full(App& app);

// Alt-A: a new entry at the cursor (only while the map is shown).
void add_at_cursor(App& app);
// Alt-D: a new entry at a typed latitude and longitude.
void add_at_typed_position(App& app);
// Ctrl-F: the own position (POSITS row 0) at a typed latitude and longitude.
void fix_own_position(App& app);
// The POSITS commands' "C": the entry's fields changed where it stands.
void change_entry(App& app, int slot);
// Ins on the map: the entry moved to the cursor through the dialogue.
void move_entry_to_cursor(App& app, int slot);

// The dialogue on slot with the position text to give it. For Add, slot is
// the new row (count + 1) and base the record to start from; else base is
// ignored and the row's own record is used. True when the entry was stored;
// false when it was cancelled (Esc, "N") and nothing changed.
bool edit_entry(App& app, int slot, EntryMode mode, std::string_view position, std::string_view base = {});

// The answer to a three-digit prompt: blanks dropped; digits only, then the
// last three of "000" + answer ("5" gives "005", "1234" gives "234").
// nullopt for anything else (letters, a sign, a decimal point).
std::optional<std::string> three_digit_answer(std::string_view answer);
// The same for the time prompt: the last six of "000000" + answer.
std::optional<std::string> time_answer(std::string_view answer);
// The name of a new entry as its station key: blanks around it dropped,
// then cut or padded to 9 and its blank; "" when nothing is left.
std::string entry_name_key(std::string_view answer);
// The edit record with the comment at its column: course or speed other
// than zero puts it at 53 with at most 27 characters, else at 45 with 35.
std::string with_comment(std::string_view edit, std::string_view comment);

// The edit history: the record added as the next entry (the oldest goes
// when all 10 are used), and the last one dropped again.
void push_edit_history(EntryState& e, std::string_view record);
void drop_edit_history(EntryState& e);

}  // namespace kova
