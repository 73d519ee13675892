#include "ui/lists.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>

#include "base/app.h"
#include "base/colours.h"
#include "base/numbers.h"
#include "base/records.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "map/cursor.h"
#include "map/draw.h"
#include "map/map_state.h"
#include "map/show.h"
#include "stations/tables.h"
#include "ui/dispatcher.h"
#include "ui/entry.h"

namespace kova {

namespace {


constexpr int kFirstListRow = kFirstListTextRow;
// In 14-pixel rows the fifth row covers 56 to 69, so 62 is about its middle. One step down gives
// 76, the middle of the sixth.
constexpr double kPointerStart = 62;  // pixels on the 640x350 screen, one row above it
constexpr int kPointerX = 131, kPointerRadius = 4;
constexpr int kPageFieldRow = 5, kPageFieldCol = 69;
// Entries looked at between two pauses of the all-beacons list, whether or not they were printed.
constexpr int kAllPageRows = 18;

constexpr std::string_view kLatestDashes =
    "--------  ------ ---------------------------------------------------------------";
constexpr std::string_view kHookedCommands =
    "*****|   HOOKED COMMANDS:   Show,  All beacons,  Create posit,  Delete   |*****";
constexpr std::string_view kCmds =
    " CMDS:  Alarm, Change, Delete, Kill, Move, QuitXmit, Show, Track, Uplink, #Mark";
constexpr std::string_view kMoreAll = "***  any key to continue, (Q) to QUIT  ***";

int latest_last_row(const App& app) { return app.tables.latest.count(); }
int posits_last_row(const App& app) { return app.tables.posits.count(); }

void blank_message_row(App& app) { write_at(app, kMessageRow, 1, std::string(kTextColumns, ' ')); }

// Clears the screen, names it and draws its bar from (0, 0) to (639, h
// times the text-cell factor).
void list_screen(App& app, DisplayMode mode, int bar_colour, double bar_height) {
    Framebuffer& s = app.plat.screen();
    clear_screen(app, app.screen.text_bg);
    app.screen.mode = mode;
    s.fill_box(0, 0, kRightEdge, int(round_even(bar_height * app.geo.cell_factor)), bar_colour);
}

// The rows a page shows: first to first + rows per page, within the list.
// A first row past the end goes back a page; mended: it goes back as many
// pages as it takes (the lists may have shrunk since it was set), so a list
// with entries never shows an empty page.
int page_rows(App& app, int& first, int count) {
    // At least 1, as a step of 0 would keep the loop below from ending. With 17 rows per page and
    // 25 entries, a first row of 40 goes back to 23.
    int per_page = std::max(app.lists.rows_per_page, 1);
    while (first > count) first -= per_page;
    // Going back by whole pages can pass the start: 5 with a count of 3 becomes -12, then 0. The
    // first row is the caller's own variable, so the mended value stays stored.
    if (first < 0) first = 0;
    // The last row is included, so a full page shows one row more than rows_per_page, and the next
    // page repeats it at its top when the first row moves by rows_per_page.
    return std::min(first + per_page, count);
}

void page_field(App& app, int first, int count) {
    int per_page = std::max(app.lists.rows_per_page, 1);
    if (count <= per_page) return;
    // With 17 rows per page, a first row of 17 and a count of 40, this is 32 / 17, floor 1, so
    // page 2; the total is 40 / 17, floor 2, so 3 pages. The casts keep the division from being
    // cut before the floor.
    double page = int_floor(double(first + per_page - 2) / per_page) + 1;
    double pages = int_floor(double(count) / per_page) + 1;
    write_at(app, kPageFieldRow, kPageFieldCol, "Pg" + number_display(page) + "of" + number_display(pages));
}

double pointer_start(const App& app) { return kPointerStart * app.geo.cell_factor; }

// The pointer is erased by drawing it in black at the same height, so the black call must come
// before pointer_y changes; otherwise the old circle stays on the screen.
void draw_pointer(App& app, int colour) {
    app.plat.screen().circle(kPointerX, int(std::lround(app.lists.pointer_y)), kPointerRadius, colour);
}

void reset_pointer(App& app) {
    app.lists.pointer_y = pointer_start(app);
    draw_pointer(app, kYellow);
}

void line_out(App& app, std::string_view text) { app.plat.screen().print(rtrim(text), true); }

std::string latest_line(const App& app, int i) {
    const std::string& rec = app.tables.latest.record(i);
    return std::string(app.lists.latest_full ? std::string_view(rec) : first_chars(rec, kTextColumns));
}

void show_latest(App& app, bool full) {
    ListState& l = app.lists;
    l.latest_full = full;
    list_screen(app, DisplayMode::Latest, kGreen, 32);
    write_at(app, 2, 5, " LATEST BCNS time of latest receipt ");
    write_at(app, 2, 54, " Hook with cursr & Enter ");
    write_at(app, 4, 1, "UNIT      RECVED BEACON TEXT                (Use F key to see full length lines)");
    write_at(app, 5, 1, kLatestDashes);
    reset_pointer(app);
    int count = latest_last_row(app);
    // Comes before the page field and the loop, since both use the first row that page_rows may
    // have changed.
    int last = page_rows(app, l.first_latest, count);
    // The last row and the count are kept for latest_screen_line, which decides from them whether
    // a changed station can be rewritten in place.
    l.latest_last = last;
    l.latest_count_shown = count;
    page_field(app, l.first_latest, count);
    // The entries print from the cursor on, so it is placed after the head and the page field have
    // been written elsewhere.
    app.plat.screen().locate(kFirstListRow, 1);
    for (int i = l.first_latest; i <= last; ++i) line_out(app, latest_line(app, i));
}

void show_digis(App& app) {
    ListState& l = app.lists;
    list_screen(app, DisplayMode::Digis, kBrown, 32);
    write_at(app, 2, 5, " DIGIPEATERS USED (raw packet headers) ");
    write_at(app, 4, 1, "FROM>TO..,DIGI-1,DIGI-2*,DIGI-3....:      (* shows last digi heard by you)");
    write_at(app, 5, 1, "-------------------------------------------------------------------------- - - -");
    int count = latest_last_row(app);
    int last = page_rows(app, l.first_latest, count);
    page_field(app, l.first_latest, count);
    app.plat.screen().locate(kFirstListRow, 1);
    for (int i = l.first_latest; i <= last; ++i)
        line_out(app, first_chars(app.tables.latest[i].raw_header, kTextColumns));
}

// Two characters, right-aligned: the last two of the number's text.
std::string last_two(double v) {
    std::string t = number_to_text(v);
    // Keeps each hour column three characters wide with its blank. A count of 123 is shown as 23.
    return t.size() >= 2 ? t.substr(t.size() - 2) : pad(t, 2);
}

void show_when(App& app) {
    ListState& l = app.lists;
    const StationTables& t = app.tables;
    Framebuffer& s = app.plat.screen();
    list_screen(app, DisplayMode::When, kRed, 32);
    write_at(app, 2, 5, " BEACONS - WHEN HEARD.   NUMBER RECEIVED PER HOUR FOR LAST 24 HOURS ");
    write_at(app, 5, 1, "--------- ----------------------------------------------------------------------");
    int count = latest_last_row(app);
    int last = page_rows(app, l.first_latest, count);
    page_field(app, l.first_latest, count);
    if (app.settings.tnc_kind != "TNC") return;

    int current = std::clamp(t.hour_slot, 0, kHourSlotLast);
    std::vector<int> slots;
    for (int h = current; h >= std::max(current - 22, 1); --h) slots.push_back(h);
    std::string head = "Time(Hrs) ";
    for (int h : slots) head += last_two(t.slot_hour[h]) + " ";
    write_at(app, 4, 1, head);
    s.newline();
    s.newline();
    int from = l.first_latest;
    if (from == 0) {
        s.newline();
        from = 1;  // the own station is not listed
    }
    for (int i = from; i <= last; ++i) {
        std::string row(LatestView(t.latest.record(i)).key_field());
        for (int h : slots) {
            int n = when_count(t, h, i);
            row += n == 0 ? std::string(" . ") : last_two(n) + " ";
        }
        s.print(row, true);
    }
    s.newline();
}

void show_posits(App& app) {
    ListState& l = app.lists;
    const StationTables& t = app.tables;
    app.map.plot.selected_symbol.clear();  // the just-one-type choice ends
    app.map.type_list_shown = false;
    show_posits_list_head(app);
    reset_pointer(app);
    int count = posits_last_row(app);
    int last = page_rows(app, l.first_posits, count);
    Framebuffer& s = app.plat.screen();
    s.locate(kFirstListRow, 1);
    for (int i = l.first_posits; i <= last; ++i) {
        const std::string& rec = t.posits.record(i);
        char marker = ' ';
        if (i == t.tracked) marker = 'T';
        else if (i == t.alarm_station) marker = 'A';
        else if (t.posits[i].mark) marker = '#';
        PositsView r(rec);
        s.print(pad(r.key(), kKeyLen) + marker + std::string(r.from_recv_time()), true);
    }
    page_field(app, l.first_posits, count);
    write_at(app, kMessageRow, 54, track_memory_text(t.track_index));
    write_at(app, kPromptRow, 1, " ! fixed site,   @/z Local/Zulu time,   #Markd for special display,  T Tracking ");
    write_at(app, kPanelRow, 1, " * objects(violet),   + Your UPLINKs(yellow),    k => Killed,    A Alarm is set ");
    s.box(0, app.geo.row_top(kPromptRow), kRightEdge, app.geo.row_top(kMessageRow) - 1, kYellow);
}

void all_head(App& app) {
    list_screen(app, DisplayMode::All, kLightRed, 17);
    write_at(app, 1, 4, " ALL BEACONS, SHOWN AT TIME OF FIRST RECEIPT ");
    write_at(app, 3, 1, "STATION   RECVED BEACON TEXT                      ");
    write_at(app, 4, 1, kLatestDashes);
    if (!app.settings.bcns) write_at(app, 3, 30, "[*** While OTHERpkts is on, LOG is not updated ***]");
    // The dashes are on row 4 here, so the entries begin at row 5.
    app.plat.screen().locate(5, 1);
}

void show_all(App& app) {
    const StationTables& t = app.tables;
    Framebuffer& s = app.plat.screen();
    all_head(app);
    // While a station is hooked only its beacons are listed. Mended: the
    // current row stood for it, which reception moves to every station heard.
    bool one = app.screen.hooked && t.hooked >= 0 && t.hooked <= posits_last_row(app);
    std::string key = one ? t.posits.record(t.hooked) : std::string();
    int examined = 0;
    int n = std::clamp(t.all_index, 0, kAllLast);
    for (int i = 1; i <= n; ++i) {
        if (!one || same_key(t.all[i], key)) line_out(app, t.all[i]);
        if (++examined < kAllPageRows) continue;
        examined = 0;
        int row = s.cursor_row(), col = s.cursor_col();
        write_at(app, kMessageRow, 1, kMoreAll);
        s.box(0, app.geo.row_top(kPanelRow + 1), 350, app.geo.row_top(kMessageRow + 1) - 1, kLightCyan);
        std::string k = key_wait(app);
        if (k == "Q") break;
        write_at(app, kMessageRow, 1, std::string(45, ' '));
        s.locate(row, col);  // the list goes on where it stood
    }
    // Mended: a last line on row 24 (from the 20th line on) lay under the
    // control panel; the list moves up one row to show it.
    if (s.cursor_row() > kPanelRow) s.newline();
    control_panel(app);
}

// The list row the pointer is on, or -1 when it is on none of the list's rows.
int pointed_entry(const App& app, int first, int count) {
    int k = pointed_row(app, first);
    // With the list at its first page, a pointer still at its start gives -1 here and no command
    // is carried out.
    return k >= 0 && k <= count ? k : -1;
}

}  // namespace

// L and F draw the same list, cut to the screen width or in full. Any other letter leaves the
// screen as it is.
void show_list(App& app, char which) {
    switch (which) {
    case 'L': show_latest(app, false); break;
    case 'F': show_latest(app, true); break;
    case 'D': show_digis(app); break;
    case 'W': show_when(app); break;
    case 'P': show_posits(app); break;
    case 'A': show_all(app); break;
    default: break;
    }
}

int pointed_row(const App& app, int first) {
    double h = app.geo.cell;
    // At the start height the quotient is 0 and the result is first - 1; one row down it is 16 /
    // 14, floor 1, and the result is first. The 2 extra pixels keep a height that rounding left
    // slightly short from counting as the row above.
    return first - 1 + int(int_floor((app.lists.pointer_y - pointer_start(app) + 2) / h));
}

void move_list_pointer(App& app, int direction) {
    draw_pointer(app, kBlack);
    // The pointer stays on the page: from its start, one row above the
    // list, to the page's last row (the old one went off the screen).
    double top = pointer_start(app);
    // The extra cell belongs to the additional row a full page shows: the pointer can take
    // rows_per_page + 1 steps from its start.
    double bottom = top + app.lists.rows_per_page * app.geo.cell + app.geo.cell;
    app.lists.pointer_y = std::clamp(app.lists.pointer_y + direction * app.geo.cell, top, bottom);
    draw_pointer(app, kYellow);
}

void point_at_row(App& app, int text_row) {
    draw_pointer(app, kBlack);
    double top = pointer_start(app);
    double bottom = top + app.lists.rows_per_page * app.geo.cell + app.geo.cell;
    // The first list row gives one cell below the start, matching pointed_row. Text rows above or
    // below the page are brought to its ends.
    app.lists.pointer_y = std::clamp(top + (text_row - kFirstListRow + 1) * app.geo.cell, top, bottom);
    draw_pointer(app, kYellow);
}

// Called with the number of a changed entry. It rewrites one row if it can, does nothing if the
// page is unaffected, and otherwise draws the list again.
void latest_screen_line(App& app, int slot) {
    ListState& l = app.lists;
    if (app.screen.mode != DisplayMode::Latest) return;
    if (!l.latest_full && slot >= l.first_latest && slot <= l.latest_last) {
        // With the first row at 10, entry 12 is on the third list row. Padding to the full width
        // removes the tail of a longer old text.
        write_at(app, kFirstListRow + slot - l.first_latest, 1, pad(rtrim(latest_line(app, slot)), kTextColumns));
        return;
    }
    // A station off this page: the page stays as it is, unless the list
    // grew (its page field and last rows change).
    if (!l.latest_full && latest_last_row(app) == l.latest_count_shown) return;
    // Rows of two lines, or a new station: the page again, with the pointer
    // where it was.
    double y = l.pointer_y;
    show_latest(app, l.latest_full);
    // show_latest has put the pointer at its start, so it is erased there before the saved height
    // is used.
    draw_pointer(app, kBlack);
    l.pointer_y = y;
    draw_pointer(app, kYellow);
}

void after_load_screen_state(App& app) {
    app.screen.last_command = "L";
    app.lists.first_latest = app.tables.latest.count() - app.lists.rows_per_page;
}

void show_posits_list_head(App& app) {
    Framebuffer& s = app.plat.screen();
    clear_screen(app, app.screen.text_bg);
    app.screen.mode = DisplayMode::Posits;
    bool ten_yards = app.settings.posit_filter;
    s.fill_box(0, 0, kRightEdge, int(round_even(32 * app.geo.cell_factor)), ten_yards ? kBlue : kCyan);
    write_at(app, 2, 4,
             ten_yards ? " PosFilter = 10 yds & all WX data will be saved "
                       : " POSITIONS!  (80 yard Pos filter is on) ");
    write_at(app, 2, 54, " Hook with cursr & Enter ");
    write_at(app, 4, 1, "UNIT      RECVED ENTERED   LAT      LONG    CSE SPD Comments ");
    write_at(app, 5, 1, "--------- ------ ------- --------k---------$--- --- ----------------------------");
    s.newline();
}

// ---------------------------------------------------------------- row commands

void latest_hooked_commands(App& app) {
    StationTables& t = app.tables;
    int j = pointed_entry(app, app.lists.first_latest, latest_last_row(app));
    if (j < 0) return;
    write_at(app, kMessageRow, 1, kHookedCommands);
    app.plat.screen().box(0, app.geo.row_top(kMessageRow), 638, app.plat.screen().height() - 1, kLightCyan);
    std::string k = key_wait(app);
    if (k == "D" && j > 0) {
        delete_latest_entry(app, j);
        show_latest(app, app.lists.latest_full);
        return;
    }
    int p = find_position(t, t.latest.record(j));
    if (k == "S" && p >= 0) {
        centre_on_entry(app, p);
        return;
    }
    if (k == "A") {
        show_station_beacons(app, j);
    } else if (k == "C") {
        if (p >= 0) {
            centre_on_entry(app, p);
            return;
        }
        // A position entry for the station, to be placed with the cursor and Ins.
        t.current_posits = add_position(t, t.latest.record(j), app.time.dtg_blank);
        int made = t.current_posits;
        choose_and_show(app);
        t.current_posits = made;
        hook_current_entry(app);
        return;
    }
    blank_message_row(app);
}

namespace {

// The record changes through its list, so the key index follows.
void edit_posits_record(StationTables& t, int k, const std::function<void(PositsRecord&)>& change) {
    t.posits.edit_record(k, [&](std::string& r) {
        PositsRecord pr(r);
        change(pr);
    });
}

// The commands that leave the list: change, show, move and delete. False
// for any other key.
bool posits_leaving_command(App& app, int k, const std::string& key) {
    StationTables& t = app.tables;
    if (key == "C") {
        change_entry(app, k);
    } else if (key == "S") {
        edit_posits_record(t, k, [](PositsRecord& r) { r.set_live_mark('/'); });
        centre_on_entry(app, k);
    } else if (key == "M") {
        choose_and_show(app);
        t.current_posits = k;
        hook_current_entry(app);
    } else if (key == "D") {
        if (k > 0) {
            delete_posits_entry(app, k);
            show_posits(app);
        }
    } else {
        return false;
    }
    return true;
}

// The commands that mark the row and stay on the list; the mark shown
// before its received time (a blank for none).
std::string posits_marking_command(App& app, int k, const std::string& key) {
    StationTables& t = app.tables;
    if (key == "K") edit_posits_record(t, k, [](PositsRecord& r) { r.set_live_mark(PositsView::kKilledMark); });
    if (key == "Q" && PositsView(t.posits.record(k)).own_object()) {
        edit_posits_record(t, k, [](PositsRecord& r) { r.set_kind('*'); });  // no longer sent
    } else if (key == "#") {
        t.posits[k].mark = !t.posits[k].mark;
        if (t.posits[k].mark) return "#";
    } else if (key == "U") {
        edit_posits_record(t, k, [](PositsRecord& r) { r.set_kind(PositsView::kOwnObjectKind); });
        if (app.settings.up) {
            t.posits[k].send_interval = 8;
            t.posits[k].send_time = app.plat.clock().seconds();
        }
    } else if (key == "T") {
        if (t.tracked == k) {
            t.tracked = -1;
            return " ";
        }
        t.tracked = k;
        return "T";
    } else if (key == "A") {
        if (t.alarm_station == k) {
            t.alarm_station = -1;
            t.alarm = false;
            return " ";
        }
        t.alarm_station = k;
        return "A";
    }
    return " ";
}

}  // namespace

void posits_commands(App& app) {
    StationTables& t = app.tables;
    if (app.map.type_list_shown) return;
    int first = app.lists.first_posits;
    int k = pointed_entry(app, first, posits_last_row(app));
    if (k < 0) return;
    t.current_posits = k;
    banner(app, kCmds, kLightCyan);
    std::string key = key_wait(app);
    if (key.empty()) {
        blank_message_row(app);
        return;
    }
    if (posits_leaving_command(app, k, key)) return;
    std::string mark = posits_marking_command(app, k, key);
    blank_message_row(app);
    int row = k - first + kFirstListRow;
    if (row > 3 && row < kPromptRow)
        write_at(app, row, 10, mark + std::string(PositsView(t.posits.record(k)).from_recv_time()));
    move_list_pointer(app, 1);
}

// ---------------------------------------------------------------- list-wide operations

void order_lists(App& app) {
    Framebuffer& s = app.plat.screen();
    clear_screen(app, app.screen.text_bg);
    s.locate(1, 1);
    order_by_time(app.tables, [&](std::string_view text) { s.print(text, true); });
}

// Works on day numbers alone: 14 and 12 give 2, in either order.
int beacon_day_difference(int today, int day) { return std::abs(today - day); }

void kill_old_beacons(App& app) {
    StationTables& t = app.tables;
    order_lists(app);
    app.plat.screen().print("Now killing all BEACONS older than 1 day...", true);
    int today = int(text_to_number(dtg_day(app.time.dtg)));
    int i = 1;
    while (i <= latest_last_row(app)) {
        int day = int(text_to_number(LatestView(t.latest.record(i)).recv_day()));
        // Kept: the days of the month are compared as they stand, so a
        // beacon of the 31st is more than a day old on the 1st.
        if (beacon_day_difference(today, day) > 1) {
            delete_latest_entry(app, i);  // the same row number is looked at again
        } else {
            ++i;
        }
    }
    app.lists.first_latest = 0;
    app.screen.last_command = "L";
}

void delete_posits_entry(App& app, int k) {
    if (k < 1 || k > posits_last_row(app)) return;
    delete_position(app.tables, k);
    app.screen.hooked = false;
}

void delete_latest_entry(App& app, int k) {
    if (k < 1 || k > latest_last_row(app)) return;
    delete_beacon_station(app.tables, k);
}

void show_station_beacons(App& app, int j) {
    const StationTables& t = app.tables;
    if (j < 0 || j > latest_last_row(app)) return;
    all_head(app);
    const std::string& key = t.latest.record(j);
    write_at(app, 3, 30, " ONLY FROM  " + std::string(LatestView(key).key()));
    app.plat.screen().locate(5, 1);
    int n = std::clamp(t.all_index, 0, kAllLast);
    for (int i = 1; i <= n; ++i)
        if (same_key(t.all[i], key)) line_out(app, t.all[i]);
    app.plat.screen().newline();
}

}  // namespace kova
