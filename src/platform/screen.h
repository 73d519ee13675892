#pragma once
// The software framebuffer both platforms draw into: the graphics page of
// the chosen mode, the drawing primitives and 80x25 text over the graphics.
// The window blits it; the headless platform snapshots it.
#include <array>
#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

enum class ScreenMode {
    Ega640x350,    // 16 colours, 8x14 cells
    Cga640x200x16, // 16 colours, 8x8 cells
    Cga640x200x2,  // two colours, 8x8 cells
};

// A bitmap font of 256 glyphs, 8 pixels wide, in code-page order.
struct Font {
    int height = 0;
    std::vector<uint8_t> glyphs;  // 256 * height bytes, top row first, bit 7 leftmost
    bool empty() const { return glyphs.empty(); }
    const uint8_t* glyph(unsigned char c) const { return &glyphs[size_t(c) * size_t(height)]; }
};

// The standard 16-colour palette as 0xRRGGBB.
extern const std::array<uint32_t, 16> kPalette;

// A bit for each of the 80 columns of one text row.
struct CellBits {
    std::array<uint64_t, 2> words{};
    bool has(int c) const { return words[c / 64] >> (c % 64) & 1; }
    void set(int c) { words[c / 64] |= uint64_t(1) << (c % 64); }
    void clear(int c) { words[c / 64] &= ~(uint64_t(1) << (c % 64)); }
    bool none() const { return (words[0] | words[1]) == 0; }
    void remove(const CellBits& o) { words[0] &= ~o.words[0]; words[1] &= ~o.words[1]; }
    CellBits operator&(const CellBits& o) const { return {{words[0] & o.words[0], words[1] & o.words[1]}}; }
    // Columns lo..hi, both counted from 0.
    static CellBits span(int lo, int hi) {
        CellBits b;
        for (int w = 0; w < 2; ++w) {
            int a = std::max(lo, 64 * w) - 64 * w, z = std::min(hi, 64 * w + 63) - 64 * w;
            if (a > z) continue;
            uint64_t upto = z == 63 ? ~uint64_t(0) : (uint64_t(1) << (z + 1)) - 1;
            b.words[w] = upto & ~((uint64_t(1) << a) - 1);
        }
        return b;
    }
};

class Framebuffer {
public:
    static constexpr int kWidth = 640;
    static constexpr int kRows = 25;
    static constexpr int kCols = 80;
    static constexpr int kZone = 14;

    Framebuffer();
    // Takes the mode and the font for its cell height; clears the page.
    void set_mode(ScreenMode mode, Font font);
    ScreenMode mode() const { return mode_; }
    int width() const { return kWidth; }
    int height() const { return height_; }
    int cell_height() const { return font_.height ? font_.height : (mode_ == ScreenMode::Ega640x350 ? 14 : 8); }

    // --- graphics ---
    void clear(int colour = 0);
    uint8_t pixel(int x, int y) const;
    void pset(int x, int y, int colour);
    // Style is a 16-bit pattern repeated along the line, lowest bit first.
    void line(int x1, int y1, int x2, int y2, int colour, uint16_t style = 0xFFFF);
    void box(int x1, int y1, int x2, int y2, int colour);
    void fill_box(int x1, int y1, int x2, int y2, int colour);
    // Ellipse of horizontal radius r and vertical radius r * aspect.
    void circle(int cx, int cy, int r, int colour);
    // Arc from start to end radians, counter-clockwise from the right-hand
    // horizontal; start > end runs through 0.
    void arc(int cx, int cy, int r, int colour, double start, double end);
    // Fills the region around (x, y) up to pixels of the border colour.
    void flood_fill(int x, int y, int colour, int border);
    double aspect() const;  // vertical radius factor of circles

    // --- text ---
    void set_colour(int fg, int bg) { fg_ = fg; bg_ = bg; }
    int fg() const { return fg_; }
    int bg() const { return bg_; }
    void locate(int row, int col);  // 1-based
    int cursor_row() const { return row_; }
    int cursor_col() const { return col_; }
    // Writes text at the cursor; wraps at column 80; newline ends the line.
    // Printing past row 25 scrolls the page up one text row.
    void print(std::string_view text, bool newline = false);
    void newline();
    void next_zone();  // blanks up to the next print zone of 14 columns
    void put_char(int row, int col, unsigned char c);  // no cursor movement
    unsigned char cell(int row, int col) const;
    std::string row_text(int row) const;   // the 80 characters of a row
    std::string dump() const;              // the 25 rows joined by '\n'

    const std::vector<uint8_t>& pixels() const {
        reach(0, 0, kWidth - 1, height_ - 1, false);
        paint_text();
        return pix_;
    }

    // A patch of the page whose owner keeps a copy of it (the cursor marker
    // and what lies under it). From watch() on, a drawing that may reach the
    // patch marks it touched; while on_reach holds a call, the first drawing
    // or reading that may reach it makes that call first (once) and then
    // goes on. stop_watching() ends both.
    void watch(int x0, int y0, int x1, int y1);
    void stop_watching() { watch_ = {}; }
    bool watch_untouched() const { return watch_.on && !watch_.touched; }
    void on_reach(std::function<void()> call) { watch_.reached = std::move(call); }

    // Pixel rows [first, last) changed since the last take; the window
    // uploads and shows only these, and nothing when the band is empty.
    struct RowBand {
        int first = 0, last = 0;
        bool empty() const { return first >= last; }
    };
    // The rows drawn on since the last take, left in place.
    RowBand changed_rows() const { return changed_; }
    RowBand take_changed_rows();

    // Draws one text cell of `rows` pixel rows at `cell` (rows `stride`
    // apart) from the glyph's bit rows (null for no font, `font_rows` of
    // them), bit 7 leftmost. Tests put a one-pixel-at-a-time painter here to
    // show that the fast path leaves the same bytes; with a painter set every
    // cell is drawn, even one that already shows its character.
    using GlyphPainter = void (*)(uint8_t* cell, int stride, int rows, const uint8_t* glyph,
                                  int font_rows, uint8_t fg, uint8_t bg);
    void set_glyph_painter(GlyphPainter painter) {
        paint_text();
        painter_ = painter;
    }

private:
    void scroll_up();
    void draw_glyph(int row, int col, unsigned char c, uint8_t fg, uint8_t bg) const;
    void put_run(int row, int col, std::string_view chars);
    int map_colour(int c) const;
    // Pixel rows y0..y1 (inclusive, clipped) were drawn on: they join the
    // changed band, and text cells on them no longer show what was printed.
    void touch(int y0, int y1);
    // Text on the bottom two rows (the panel and the messages, written
    // again for every line heard) is painted when its pixels are next drawn
    // on or read, so it is painted once between two looks at the screen.
    // Each primitive paints what waits where it is about to draw or read
    // first, so the order of drawing holds. Other rows are painted at once:
    // a redraw's labels would only make every line look for them.
    static constexpr int kFirstLazyRow = 24;
    void paint_text_area(int x0, int y0, int x1, int y1) const {  // the cells these pixels lie in
        if (text_waits_on(y0, y1)) paint_cells(x0, y0, x1, y1);
    }
    void paint_cells(int x0, int y0, int x1, int y1) const;
    void paint_text() const {
        if (rows_waiting_) paint_text_area(0, 0, kWidth - 1, height_ - 1);
    }
    // The cell under one pixel (on the page).
    void paint_cell_at(int x, int y) const {
        if (!rows_waiting_) return;
        int r = y / cell_height(), c = x / 8;
        if (r >= kRows || !(rows_waiting_ >> r & 1)) return;
        if (row_frame_[r].colour >= 0) {
            paint_framed_row(r);
        } else if (unpainted_[r].has(c)) {
            paint_one_cell(r, c);
        }
    }
    // A frame round one text row that holds unpainted text waits with it
    // (the row-24 text framed again for every new beacon). True when it
    // was kept for later.
    bool defer_row_frame(int x1, int y1, int x2, int y2, int colour);
    void paint_framed_row(int r) const;  // its text, then its frame over the cells it still lies on
    void forget_text_cell(int r, int c);  // text written there covers the row's waiting frame
    void paint_one_cell(int r, int c) const;
    // Text not painted on these pixel rows. Mostly it waits on the bottom
    // rows only: what lies wholly above the first such row has none.
    bool text_waits_on(int y0, int y1) const {
        if (!rows_waiting_) return false;
        int h = cell_height();
        if (std::max(y0, y1) < std::countr_zero(rows_waiting_) * h) return false;
        return rows_waiting_ & rows_of(y0, y1);
    }
    uint32_t rows_of(int y0, int y1) const;    // the text rows of these pixel rows, a bit each
    void row_painted(int r) const;             // takes the row's bit off when nothing waits there
    void defer_cell(size_t i);
    // Pixels x0..x1, y0..y1 are about to be drawn on (write) or read.
    void reach(int x0, int y0, int x1, int y1, bool write) const {
        if (watch_.on) reach_watch(x0, y0, x1, y1, write);
    }
    void reach_watch(int x0, int y0, int x1, int y1, bool write) const;
    void reach_round(int cx, int cy, int r, int ry);  // a circle's box, drawn on
    bool in_watch(int x, int y) const {
        return watch_.on && x >= watch_.x0 && x <= watch_.x1 && y >= watch_.y0 && y <= watch_.y1;
    }
    void mark_changed(int y0, int y1);
    void forget_cells();
    // Places in the buffers: pixel x, y from 0; text rows and columns from 1.
    static size_t pixel_index(int x, int y) { return size_t(y) * kWidth + size_t(x); }
    static size_t cell_index(int row, int col) { return size_t(row - 1) * kCols + size_t(col - 1); }
    static size_t row_index(int row) { return size_t(row - 1); }

    ScreenMode mode_ = ScreenMode::Ega640x350;
    Font font_;
    int height_ = 350;
    // Mutable: reading the page paints text written since (unchanged to a
    // reader, who sees the page as drawn).
    mutable std::vector<uint8_t> pix_;
    std::vector<unsigned char> text_;
    int fg_ = 15, bg_ = 0;
    int row_ = 1, col_ = 1;
    RowBand changed_;
    GlyphPainter painter_ = nullptr;
    // What each cell's pixels show: its character (text_) in these colours,
    // as long as its stamp equals its row's. Drawing on a row renews the
    // row's stamp, so a character printed again over graphics is redrawn
    // and one printed again over itself is not.
    std::vector<uint8_t> cell_colours_;
    std::vector<uint64_t> cell_stamp_;
    std::array<uint64_t, kRows> row_stamp_{};
    uint64_t next_stamp_ = 1;
    std::vector<bool> fill_seen_;  // flood fill's marks, all clear between fills
    // Cells whose text is not painted yet: a bit a column for each row.
    mutable std::array<CellBits, kRows> unpainted_{};
    mutable uint32_t rows_waiting_ = 0;  // a bit for each row with unpainted text
    struct RowFrame {
        int colour = -1;  // -1: none waiting
        CellBits cells;
    };
    mutable std::array<RowFrame, kRows> row_frame_{};
    struct Watch {
        bool on = false, touched = false;
        int x0 = 0, y0 = 0, x1 = -1, y1 = -1;
        std::function<void()> reached;
    };
    mutable Watch watch_;
};

// Loads a PSF1 or PSF2 font, gzip-compressed or plain. Throws PlatformError 53.
Font load_psf(const std::string& path);
// The code page 437 font of the given cell height (14 or 8) from the console
// fonts directory; a missing file throws with a message naming the package.
Font load_cp437_font(int height, const std::string& dir = "");

}  // namespace kova
