#include "ui/entry.h"

#include <algorithm>
#include <cmath>

#include "base/app.h"
#include "base/colours.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "instruments/coords.h"
#include "link/transmit.h"
#include "map/cursor.h"
#include "map/draw.h"
#include "map/map_state.h"
#include "ui/symbol_menu.h"
#include "stations/tables.h"
#include "ui/lists.h"

namespace kova {

namespace pcol = posits_col;

namespace {

// Question on the prompt box, answered by a line; nullopt on Esc.
std::optional<std::string> ask_line_or_escape(App& app, std::string_view question) {
    open_prompt_box(app);
    app.plat.screen().print(std::string(question) + "? ");
    return app.plat.input_line_or_escape();
}


constexpr int kNoticeRow = 22;
constexpr int kPreviewRow = 24;
constexpr int kPreviewLen = 75;
constexpr int kMaxCourse = 360;
inline constexpr std::string_view kNewObjectTail = "/object";
inline constexpr std::string_view kNoReportTime = "******";

bool printable(char c) { return c >= 32 && c <= 126; }

std::string printable_only(std::string_view s) {
    std::string out;
    for (char c : s)
        if (printable(c)) out += c;
    return out;
}

bool map_shown(const App& app) { return app.screen.mode == DisplayMode::Map; }

void notice(App& app, std::string_view text) { write_at(app, kNoticeRow, 1, pad(text, kTextColumns - 1)); }

// "POS: " and the record as it stands, outlined in light cyan.
void show_edit_record(App& app, std::string_view edit) {
    write_at(app, kPreviewRow, 1, pad("POS: " + std::string(first_chars(edit, kPreviewLen)), kTextColumns));
    frame_rows(app, kPreviewRow, kPreviewRow, kLightCyan);
}

void blank_row25(App& app) { write_at(app, kMessageRow, 1, std::string(kTextColumns, ' ')); }

// A text prompt on row 23 from column 1, read from input_col on; nullopt on Esc.
std::optional<std::string> ask_at(App& app, std::string_view prompt, int input_col) {
    open_prompt_box(app);
    write_at(app, kPromptRow, 1, prompt);
    app.plat.screen().locate(kPromptRow, input_col);
    return app.plat.input_line_or_escape(kTextColumns - input_col + 1);
}

// The course, speed and comment of a record: course and speed when both
// slashes stand at 48 and 52, the comment from 53 then, else from 45.
struct CurrentFields {
    std::string course = "000", speed = "000", comment;
};

CurrentFields current_fields(std::string_view rec) {
    CurrentFields f;
    PositsView r(rec);
    if (r.has_course_speed()) {
        std::string_view c = r.course(), s = r.speed();
        if (all_digits(c) && c.size() == size_t(pcol::kCourseLen)) f.course = std::string(c);
        if (all_digits(s) && s.size() == size_t(pcol::kSpeedLen)) f.speed = std::string(s);
    }
    f.comment = rtrim(r.comment());
    return f;
}

int comment_column(std::string_view edit);

// The record as it will be with the fields not asked yet as they were:
// rather than the remnant of the old comment that the course left.
std::string preview(std::string edit, const CurrentFields& cur) {
    if (!PositsView(edit).speed_slash()) PositsRecord(edit).set_speed_field("/" + cur.speed + "/");
    return with_comment(edit, cur.comment);
}

int comment_column(std::string_view edit) {
    PositsView r(edit);
    bool moving = text_to_number(r.course()) != 0 || text_to_number(r.speed()) != 0;
    return moving ? pcol::kCommentAfterCourse : pcol::kCommentPlain;
}

// Gives up the dialogue: the prompt box closes, the rows it used come back.
void cancel(App& app) {
    close_prompt_box(app);
    control_panel(app);
    if (app.screen.hooked && map_shown(app) && app.tables.hooked >= 0) {
        app.tables.current_posits = app.tables.hooked;
        show_entry(app);
    } else {
        blank_row25(app);
        notice(app, kEntryCancelled);
    }
}

// The typed position, asked again until it is a place on the earth;
// nullopt when the operator gave up.
std::optional<std::string> typed_position(App& app) {
    for (;;) {
        if (!enter_position(app)) return std::nullopt;
        if (auto t = checked_position_text(app.coords.current_position_text)) {
            app.coords.current_position_text = *t;
            return t;
        }
        // Mended: the length alone was tested, so a latitude of 91 or letters
        // for digits went into the record.
        notice(app, kPositionRefused);
    }
}

// The cursor's position text, made afresh when the readout has not set it.
// Mended: nullopt, with a notice, while the cursor stands beyond a pole or
// the date line (its text would wrap the degrees).
std::optional<std::string> cursor_position(App& app) {
    const CoordState& cs = app.coords;
    if (std::fabs(cs.cursor_lat) > 90 || std::fabs(cs.cursor_lon) > 180) {
        notice(app, kCursorOffEarth);
        return std::nullopt;
    }
    const std::string& t = cs.current_position_text;
    if (t.size() == size_t(postext::kLength)) return t;
    return position_text(cs.cursor_lat, cs.cursor_lon);
}

// Add at a position: the name, then the dialogue on a new row.
void add_at(App& app, const std::string& position) {
    StationTables& t = app.tables;
    open_prompt_box(app);
    app.plat.screen().print(std::string(kNameQuestion) + "? ");
    std::optional<std::string> answer = app.plat.input_line_or_escape();
    if (!answer) return cancel(app);
    std::string key = entry_name_key(*answer);
    if (key.empty()) {
        close_prompt_box(app);
        return;
    }
    // Built aside: the tables take it only once it is confirmed.
    std::string base = key + app.time.dtg_blank + "+" + std::string(kNoReportTime) + position + std::string(kNewObjectTail);
    edit_entry(app, t.posits.count() + 1, EntryMode::Add, position, fit(base, kPositsWidth));
}

}  // namespace

bool enter_position(App& app) {
    std::string& text = app.coords.current_position_text;
    for (;;) {
        std::optional<std::string> lat = ask_line_or_escape(app, "Latitude (DDmm.xxN)");
        std::optional<std::string> lon = lat ? ask_line_or_escape(app, "Longitude (DDDmm.xxW)") : std::nullopt;
        if (!lon) {  // Esc gives up the whole entry
            text.clear();
            close_prompt_box(app);
            return false;
        }
        text = "/" + *lat + "/" + *lon;
        // Only the length is tested; the characters are taken as typed.
        if (text.size() == size_t(postext::kLength)) return true;
        if (text.size() == 2) {
            close_prompt_box(app);
            return false;
        }
        app.plat.screen().locate(22, 1);
        app.plat.screen().print("Redo from start...");
    }
}

// ------------------------------------------------------------ pure parts

std::optional<std::string> three_digit_answer(std::string_view answer) {
    std::string a;
    for (char c : answer)
        if (c != ' ') a += c;
    if (!all_digits(a)) return std::nullopt;
    std::string z = "000" + a;
    return z.substr(z.size() - 3);
}

std::optional<std::string> time_answer(std::string_view answer) {
    std::string a;
    for (char c : answer)
        if (c != ' ') a += c;
    if (!all_digits(a)) return std::nullopt;
    std::string z = "000000" + a;
    return z.substr(z.size() - 6);
}

std::string entry_name_key(std::string_view answer) {
    std::string name = trim(printable_only(answer));
    if (name.empty()) return {};
    // Mended: the name was cut to 10, so a tenth character took the key's blank.
    return station_key(name);
}

std::string with_comment(std::string_view edit, std::string_view comment) {
    int col = comment_column(edit);
    std::string out(first_chars(edit, size_t(col - 1)));
    out += std::string(first_chars(printable_only(comment), size_t(kPositsWidth - col)));
    return fit(out, kPositsWidth);
}

void push_edit_history(EntryState& e, std::string_view record) {
    if (e.history_index >= kEditHistorySize) {
        std::rotate(e.history.begin() + 1, e.history.begin() + 2, e.history.end());
        e.history_index = kEditHistorySize - 1;
    }
    e.history[++e.history_index] = std::string(record);
}

void drop_edit_history(EntryState& e) {
    if (e.history_index <= 0) return;
    e.history[e.history_index--].clear();
}

// ------------------------------------------------------------ the dialogue

bool refuse_when_full(App& app) {
    if (!tables_full(app.tables)) return false;
    write_at(app, kPromptRow, 1, kArraysFullText);
    prompt_box_frame(app, kLightRed);
    return true;
}

namespace {

// The questions of the dialogue, each answer shown in the record at once;
// false on Esc.

bool ask_symbol(App& app, std::string& edit) {
    std::optional<std::string> sym = choose_symbol_or_cancel(app, std::string(1, PositsView(edit).symbol()));
    if (!sym) return false;
    if (!sym->empty()) PositsRecord(edit).set_symbol(sym->front());
    // The menu gives way to the record with its new symbol.
    show_edit_record(app, edit);
    blank_row25(app);
    return true;
}

bool ask_course(App& app, std::string& edit, const CurrentFields& cur) {
    std::optional<std::string> a = ask_at(app, "Enter new COURSE (" + cur.course + ")                          ", kCourseInputCol);
    if (!a) return false;
    std::string course = cur.course;
    if (!trim(*a).empty()) {
        std::optional<std::string> c = three_digit_answer(*a);
        // Mended where silent: a course is 0 to 360; anything else keeps the old one.
        if (c && text_to_number(*c) <= kMaxCourse) course = *c;
        else notice(app, "Not a course (000 to 360): kept " + course);
    }
    PositsRecord(edit).set_course_speed(course + "/");
    show_edit_record(app, preview(edit, cur));
    blank_row25(app);
    return true;
}

bool ask_speed(App& app, std::string& edit, const CurrentFields& cur) {
    std::optional<std::string> a = ask_at(app, "Enter new SPEED  (" + cur.speed + ")       ", kSpeedInputCol);
    if (!a) return false;
    std::string speed = cur.speed;
    if (!trim(*a).empty()) {
        if (std::optional<std::string> s = three_digit_answer(*a)) speed = *s;
        else notice(app, "Not a speed (digits): kept " + speed);
    }
    PositsRecord(edit).set_speed_field("/" + speed + "/");
    show_edit_record(app, preview(edit, cur));
    return true;
}

// From the column the course and speed leave it.
bool ask_comment(App& app, std::string& edit, const CurrentFields& cur) {
    int col = comment_column(edit);
    std::string prompt = std::string(kCommentQuestion) +
                         std::string(col == pcol::kCommentAfterCourse ? kCommentSame : kCommentNew);
    std::optional<std::string> a = ask_at(app, prompt, int(prompt.size()) + 1);
    if (!a) return false;
    edit = with_comment(edit, a->empty() ? cur.comment : *a);
    show_edit_record(app, edit);
    return true;
}

bool ask_report_time(App& app, std::string& edit) {
    std::optional<std::string> a = ask_at(app, kTimeQuestion, kTimeInputCol);
    if (!a) return false;
    if (!trim(*a).empty()) {
        if (std::optional<std::string> tm = time_answer(*a)) PositsRecord(edit).set_report_time(*tm);
        else notice(app, "Not a DAY-TIME (DDHHMM digits): kept " + std::string(PositsView(edit).report_time()));
    }
    show_edit_record(app, edit);
    return true;
}

// Y or N, asked again with a beep for anything else; Esc is N.
bool confirmed(App& app) {
    for (;;) {
        std::optional<std::string> a = ask_at(app, kConfirmQuestion, kConfirmInputCol);
        std::string yn = a ? upper(trim(*a)) : std::string("N");
        if (yn == "Y") return true;
        if (yn == "N") return false;
        app.plat.beep();
    }
}

// A new entry's rows in both tables; its slot.
int add_entry_rows(StationTables& t, const std::string& edit) {
    t.posits.push_back(PositsRow::blank());
    int ccol = comment_column(edit);
    t.latest.push_back(LatestRow(fit(std::string(PositsView(edit).up_to_latitude()) + std::string(columns_from(edit, ccol)), kLatestWidth)));
    return t.posits.count();
}

// Stored as moved (a track point, the plot) and due to be sent now, every
// 5 seconds to start with.
void store_entry(App& app, int k, const std::string& edit) {
    StationTables& t = app.tables;
    store_position(app, k, edit, true);
    t.current_posits = k;
    if (k == 0 && app.settings.own_position_unset) {
        app.settings.own_position_unset = false;
        if (map_shown(app)) clear_first_run_hint(app);
    }
    double now = app.plat.clock().seconds();
    t.posits[k].send_interval = kEntrySendInterval;
    t.posits[k].send_time = now;
    app.xmit.next_object = std::min(app.xmit.next_object, now);
}

// Hooked (the own position only shown) where the map is up; on a list the
// list again with the changed row.
void show_stored_entry(App& app, int k, EntryMode mode) {
    if (map_shown(app)) {
        if (mode == EntryMode::Fix) show_entry_unhooked(app);
        else hook_current_entry(app);
    } else {
        if (mode != EntryMode::Fix) app.tables.hooked = k;
        if (app.screen.mode == DisplayMode::Posits) show_list(app, 'P');
        else if (app.screen.mode == DisplayMode::Latest) show_list(app, 'L');
        else control_panel(app);
    }
    if (app.settings.tnc_kind != "TNC") {
        // Mended: the 78 columns left a longer message's "*" in column 79.
        banner(app, pad(kNetworkModemBanner, kTextColumns), kYellow);
    } else {
        app.entry.history_index = 0;
    }
}

}  // namespace

bool edit_entry(App& app, int k, EntryMode mode, std::string_view position, std::string_view base) {
    const bool add = mode == EntryMode::Add;
    const std::string rec = add ? fit(base, kPositsWidth) : app.tables.posits.record(k);

    // The row's key, now, "+" and now, the position, the rest kept.
    std::string edit = std::string(PositsView(rec).key_field()) + app.time.dtg_blank + PositsView::kOwnObjectKind +
                       app.time.dtg + std::string(position) + std::string(PositsView(rec).from_symbol());
    edit = fit(edit, kPositsWidth);
    CurrentFields cur = current_fields(rec);
    blank_row25(app);
    show_edit_record(app, edit);

    if (!ask_symbol(app, edit) || !ask_course(app, edit, cur) || !ask_speed(app, edit, cur) ||
        !ask_comment(app, edit, cur) || !ask_report_time(app, edit))
        return cancel(app), false;
    push_edit_history(app.entry, edit);
    if (!confirmed(app)) {
        drop_edit_history(app.entry);
        cancel(app);
        return false;
    }
    close_prompt_box(app);

    // A new entry takes its rows only now.
    if (add) k = add_entry_rows(app.tables, edit);
    store_entry(app, k, edit);
    show_stored_entry(app, k, mode);
    return true;
}

void add_at_cursor(App& app) {
    if (!map_shown(app)) return;
    app.screen.last_command = "ADD";
    if (refuse_when_full(app)) return;
    if (std::optional<std::string> pos = cursor_position(app)) add_at(app, *pos);
}

void add_at_typed_position(App& app) {
    if (refuse_when_full(app)) return;
    std::optional<std::string> pos = typed_position(app);
    if (!pos) return;
    app.screen.last_command = "ADD";
    add_at(app, *pos);
}

void fix_own_position(App& app) {
    std::optional<std::string> pos = typed_position(app);
    if (!pos) return;
    app.tables.current_posits = 0;
    app.screen.last_command = "FIX";
    edit_entry(app, 0, EntryMode::Fix, *pos);
}

void change_entry(App& app, int slot) {
    if (slot < 0 || slot > app.tables.posits.count()) return;
    // Mended: the change took the cursor's position, so changing a comment
    // from the POSITS list moved the entry to wherever the cursor was.
    std::string pos(PositsView(app.tables.posits.record(slot)).position());
    edit_entry(app, slot, EntryMode::Change, pos);
}

void move_entry_to_cursor(App& app, int slot) {
    if (slot < 0 || slot > app.tables.posits.count()) return;
    if (std::optional<std::string> pos = cursor_position(app)) edit_entry(app, slot, EntryMode::Change, *pos);
}

}  // namespace kova
