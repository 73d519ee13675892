#pragma once
// Station plotting: every POSITS entry with a position drawn on the map as
// its symbol, in the colour of its owner and age, with its call, a course
// vector, a dead-reckoned offset for movers and a bearing line for DF
// reports. Also the switches and filters that decide what is drawn.
//
// Kept light (no App include) because MapState holds the structs below.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

struct App;

// What plotting keeps between calls. The filter itself is the core's
// show-all flag (false while only marked or selected stations are drawn).
struct PlotState {
    bool tint = false;            // dark text on a light ground; the centre mark turns red
    std::string selected_symbol;  // the symbol filter's choice, "" for none
    // A DF code above 8 reuses the style of the last DF line drawn.
    uint16_t df_style = 0;
    bool df_style_set = false;

    // ---- the tidy map (Settings::tidy_map), since the last redraw
    // Where each POSITS slot's symbol was drawn, to see a station move.
    struct Drawn {
        bool valid = false;
        int x = 0, y = 0;
        char symbol = ' ';
        // A DF report's bearing line (its course and hits-quality field):
        // a new bearing leaves the old line behind like a move would.
        double df_course = 0, df_code = 0;
    };
    std::vector<Drawn> drawn;
    // A station was drawn at a new place: the map is drawn again (at most
    // once a second) so that its old symbol and label go.
    bool moved = false;
    // Who holds each text cell with a label: 0 nobody, -1 a place name, -2
    // an entry drawn outside the list, else the POSITS slot + 1.
    static constexpr int kRows = 25, kCols = 80;
    std::array<int16_t, kRows * kCols> label_owner{};
    // The cell of text row 1..25, column 1..80.
    int16_t& label_cell(int row, int col) { return label_owner.at(size_t((row - 1) * kCols + (col - 1))); }
    int plotting_slot = -1;  // the slot plot_entry is drawing, -1 for none
    // What plotting draws: the tidy map plots all symbols, then all calls.
    bool shapes = true, labels = true;
};

// Forgets what was drawn: the screen was cleared for a new picture.
void forget_drawn(PlotState& ps);
// The cells a label of length len at row, col would cover, and one on each
// side, are free of other owners' labels (and on the screen); takes them
// for owner when so.
bool claim_label_cells(PlotState& ps, int row, int col, int len, int owner);

// One POSITS entry taken apart for drawing.
struct PlotEntry {
    std::string call;         // columns 1-9, trailing blanks removed
    std::string heard;        // "@" + columns 11-16: never read as UTC
    std::string report_time;  // columns 18-24: kind character and DDHHMM
    char kind = ' ';          // column 18
    char symbol = ' ';        // column 44, a blank for a killed object
    char overlay = 0;         // column 34 holding a digit or capital letter, else 0
    char table = '/';         // column 34: "/" primary, "\\" alternate, or the overlay
    float lat = 0, lon = 0;   // west positive
    double course = 0, speed = 0;
    bool wide = false;        // columns 45-48 read "WIDE"
    bool marked = false;
};

PlotEntry unpack_entry(std::string_view record, double mark);

// Hours from the present stamp (DDHHMM) back to a time of 7 characters
// (a lead character, then DDHHMM); "z" or "Z" times are UTC and get the
// offset (hours, negative west). A month of 31 days is added across the
// month's end; at most 48.
double age_hours(std::string_view now_dtg, std::string_view time, double utc_offset);

// Colour by owner, kind, weather, WIDE and age of the time heard (the
// dead-reckoned cyan is decided while plotting).
int station_colour(const PlotEntry& e, double heard_age);

// The line style of a DF report's speed field (hits * 100 + quality): solid
// for code 8, the low 2 * code bits below 8; nullopt-like false above 8.
bool df_line_style(double speed, uint16_t& style);

// Draws one unpacked entry over the present picture.
void plot_one_entry(App& app, const PlotEntry& e);
// Draws POSITS entry slot.
void plot_entry(App& app, int slot);
// Draws entries 0 to the POSITS count in list order, over the present picture.
void plot_all_entries(App& app);

// Row-1 caption of the symbol filter: "Displaying Just", the symbol, "Symbols".
void show_filter_caption(App& app);

}  // namespace kova
