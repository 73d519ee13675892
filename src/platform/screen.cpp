/*
 * Holds a picture of colour indices with a grid of text cells on it, draws points, lines, round
 * shapes, fills and glyphs, and loads fonts. Text may wait: put_char and put_run store character
 * and colours and mark the cell in unpainted_ and its row in rows_waiting_. Reading or drawing
 * pixels paints the waiting cells there first, so the picture comes out as if drawn in order. Row
 * stamps tell whether a cell still shows its character, changed_ gathers the rows to show again,
 * and a watched patch is reported before it is read or drawn on.
 */
#include "platform/screen.h"

#include <zlib.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <type_traits>
#include <vector>

#include "platform/errors.h"

namespace kova {

// Red, green and blue from the high byte down; pixels hold the index, not the colour. Index 6 is a
// brown, AA5500, where the pattern of the others would give AAAA00.
const std::array<uint32_t, 16> kPalette = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF,
};

namespace {

// Eight pixels of a glyph row at once: for each byte of bits, the eight
// pixel bytes as they lie in memory, 0xFF where the bit (7 leftmost) is set.
constexpr std::array<uint64_t, 256> make_glyph_masks() {
    std::array<uint64_t, 256> m{};
    for (size_t bits = 0; bits < m.size(); ++bits) {
        uint64_t v = 0;
        for (int gx = 0; gx < 8; ++gx) {
            if (!(bits & (0x80u >> gx))) continue;
            // The leftmost pixel must land at the lowest address, which is the low byte on a
            // little-endian machine and the high byte on a big-endian one. Bit 0x80 alone gives
            // 0xFF there and 0xFF shifted by 56 here.
            int shift = std::endian::native == std::endian::little ? 8 * gx : 8 * (7 - gx);
            v |= uint64_t(0xFF) << shift;
        }
        m[bits] = v;
    }
    return m;
}
constexpr std::array<uint64_t, 256> kGlyphMasks = make_glyph_masks();
// Multiplying a colour index by this copies it into all eight bytes: 5 becomes 0x0505050505050505.
constexpr uint64_t kEveryByte = 0x0101010101010101ull;

}  // namespace

Framebuffer::Framebuffer() { set_mode(ScreenMode::Ega640x350, Font{}); }

void Framebuffer::set_mode(ScreenMode mode, Font font) {
    mode_ = mode;
    font_ = std::move(font);
    height_ = mode == ScreenMode::Ega640x350 ? 350 : 200;
    pix_.assign(size_t(kWidth) * size_t(height_), 0);
    text_.assign(size_t(kRows) * kCols, ' ');
    cell_colours_.assign(text_.size(), 0);
    cell_stamp_.assign(text_.size(), 0);
    row_ = col_ = 1;
    forget_cells();
    changed_ = {0, height_};
    // Bits left over from the old mode would later paint blank cells over whatever is drawn in the
    // new one.
    for (auto& bits : unpainted_) bits = {};
    rows_waiting_ = 0;
    row_frame_ = {};
    watch_ = {};
}

// The corners may come in either order and belong to the patch. Setting a new patch drops the old
// one with its touched flag and its call.
void Framebuffer::watch(int x0, int y0, int x1, int y1) {
    watch_ = {};
    watch_.on = true;
    watch_.x0 = std::min(x0, x1);
    watch_.x1 = std::max(x0, x1);
    watch_.y0 = std::min(y0, y1);
    watch_.y1 = std::max(y0, y1);
}

// Reads make the call as well, but touched is set for writes alone, and before the call so that it
// can see the flag. The call is made once; the flag goes on being set for later writes.
void Framebuffer::reach_watch(int x0, int y0, int x1, int y1, bool write) const {
    if (std::max(x0, x1) < watch_.x0 || std::min(x0, x1) > watch_.x1 || std::max(y0, y1) < watch_.y0 ||
        std::min(y0, y1) > watch_.y1)
        return;
    if (write) watch_.touched = true;
    if (!watch_.reached) return;
    // Moved out first: the call may stop the watch, which drops it.
    std::function<void()> call = std::move(watch_.reached);
    // A moved-from std::function holds an unspecified state, so it is emptied by hand; otherwise
    // the next touch of the patch might call it again.
    watch_.reached = nullptr;
    call();
}

Framebuffer::RowBand Framebuffer::take_changed_rows() {
    RowBand b = changed_;
    changed_ = {};
    return b;
}

// Widens one band with an exclusive end, so the rows between two changes are in it too: 14 to 27
// and then 100 give 14 to 101. It leaves the row stamps alone, and text drawing relies on that to
// keep its cells valid.
void Framebuffer::mark_changed(int y0, int y1) {
    if (changed_.empty()) {
        changed_ = {y0, y1 + 1};
    } else {
        changed_.first = std::min(changed_.first, y0);
        changed_.last = std::max(changed_.last, y1 + 1);
    }
}

// For graphics: besides widening the band it gives each text row under the pixels a new stamp, so
// text printed there again is drawn even if its characters are the same. With cells 14 high, pixel
// row 30 renews the stamp at index 2, the third text row.
void Framebuffer::touch(int y0, int y1) {
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height_ - 1);
    if (y0 > y1) return;
    mark_changed(y0, y1);
    int h = cell_height();
    int r1 = std::min(kRows - 1, y1 / h);
    for (int r = y0 / h; r <= r1; ++r) row_stamp_[row_index(r + 1)] = next_stamp_++;
}

void Framebuffer::forget_cells() {
    for (auto& stamp : row_stamp_) stamp = next_stamp_++;
}

// Just the low four bits count, so 18 is 2 and 16 is 0. In the two-colour mode whatever is left
// above 0 becomes 15, so 18 draws white there.
int Framebuffer::map_colour(int c) const {
    c &= 15;
    if (mode_ == ScreenMode::Cga640x200x2) return c ? 15 : 0;
    return c;
}

// Height of a circle over its width in pixels, as pixels are taller than wide: radius 100 reaches
// 73 rows up and down with 350 lines and 42 with 200.
double Framebuffer::aspect() const {
    return mode_ == ScreenMode::Ega640x350 ? 187.0 / 256.0 : 107.0 / 256.0;
}

void Framebuffer::clear(int colour) {
    reach(0, 0, kWidth - 1, height_ - 1, true);
    std::fill(pix_.begin(), pix_.end(), uint8_t(map_colour(colour)));
    std::fill(text_.begin(), text_.end(), ' ');
    // Waiting text is dropped unpainted, since the fill covers it; kept bits would paint blanks in
    // old colours over the cleared page.
    for (auto& bits : unpainted_) bits = {};
    rows_waiting_ = 0;
    row_frame_ = {};
    row_ = col_ = 1;
    // The cells keep their old colour pairs, so a blank printed in such a pair would be taken as
    // shown already, although its background is gone. The new stamps prevent that.
    touch(0, height_ - 1);
}

uint8_t Framebuffer::pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= kWidth || y >= height_) return 0;
    reach(x, y, x, y, false);
    // pix_ still holds what was there before the waiting text, so the cell is painted before it is
    // read. This is why the painting methods are const.
    paint_cell_at(x, y);
    return pix_[pixel_index(x, y)];
}

void Framebuffer::pset(int x, int y, int colour) {
    if (x < 0 || y < 0 || x >= kWidth || y >= height_) return;
    reach(x, y, x, y, true);
    // Without this the waiting cell would be painted later, over the new point.
    paint_cell_at(x, y);
    pix_[pixel_index(x, y)] = uint8_t(map_colour(colour));
    touch(y, y);
}

void Framebuffer::line(int x1, int y1, int x2, int y2, int colour, uint16_t style) {
    if (style == 0) return;
    // The style's phase counts from the first end point, so a line that
    // starts off screen is walked there too; absurd lengths are refused.
    long long dx = std::llabs((long long)x2 - x1), dy = -std::llabs((long long)y2 - y1);
    // Past this check the plain int difference of the rows further down cannot overflow either.
    if (std::max(dx, -dy) > 1000000) return;
    uint8_t c = uint8_t(map_colour(colour));
    if (style == 0xFFFF && (dx == 0 || dy == 0)) {
        // A solid line along a row or a column: the pixels the walk below
        // would set, set at once (frames and boxes are made of these).
        int lo_x = std::max(std::min(x1, x2), 0), hi_x = std::min(std::max(x1, x2), kWidth - 1);
        int lo_y = std::max(std::min(y1, y2), 0), hi_y = std::min(std::max(y1, y2), height_ - 1);
        if (lo_x > hi_x || lo_y > hi_y) return;
        reach(lo_x, lo_y, hi_x, hi_y, true);
        if (rows_waiting_) paint_text_area(lo_x, lo_y, hi_x, hi_y);
        for (int y = lo_y; y <= hi_y; ++y) {
            uint8_t* row = &pix_[pixel_index(0, y)];
            std::fill(row + lo_x, row + hi_x + 1, c);
        }
        touch(lo_y, hi_y);
        return;
    }
    // Text waiting on the rows the line crosses is painted cell by cell
    // as the walk comes to it.
    bool text_waits = text_waits_on(std::min(y1, y2), std::max(y1, y2));
    if (text_waits && std::abs(y2 - y1) < 2 * cell_height()) {
        // A short line (the map's own): the cells its box lies on at once.
        paint_text_area(std::min(x1, x2), std::min(y1, y2), std::max(x1, x2), std::max(y1, y2));
        text_waits = false;
    }
    const int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    // A line that may reach the watched patch is checked point by point.
    bool watched = watch_.on && std::max(x1, x2) >= watch_.x0 && std::min(x1, x2) <= watch_.x1 &&
                   std::max(y1, y2) >= watch_.y0 && std::min(y1, y2) <= watch_.y1;
    // The walk's state is its own, so that it stays in registers.
    auto walk = [&, sx, sy, dx, dy](auto checked) {
        uint8_t* pix = pix_.data();
        const int w = kWidth, h = height_;
        long long err = dx + dy;
        long long x = x1, y = y1;
        unsigned bit = 0;
        for (;;) {
            // The lowest bit of the style goes with the first end point and the pattern repeats
            // after 16 points: 0x00FF draws eight and skips eight.
            bool on = (style >> (bit & 15)) & 1;
            ++bit;
            if (on && x >= 0 && y >= 0 && x < w && y < h) {
                // The walk is built twice, and the plain one has these tests left out, so a line
                // far from the watch and from waiting text pays nothing for them.
                if constexpr (decltype(checked)::value) {
                    if (in_watch(int(x), int(y))) reach_watch(int(x), int(y), int(x), int(y), true);
                    if (text_waits) paint_cell_at(int(x), int(y));
                }
                pix[size_t(y) * size_t(w) + size_t(x)] = c;
            }
            if (x == x2 && y == y2) break;
            // The walk never turns back: once past an edge in the direction
            // it goes (or along it), no later point is on the screen.
            if ((x < 0 && (sx < 0 || dx == 0)) || (x >= w && (sx > 0 || dx == 0)) ||
                (y < 0 && (sy < 0 || dy == 0)) || (y >= h && (sy > 0 || dy == 0)))
                break;
            // Bresenham's step with dy held negative; one turn may move x, y or both. From 0,0 to
            // 3,1 err starts at 2, and the points are 0,0 then 1,0 then 2,1 then 3,1.
            long long e2 = 2 * err;
            if (e2 >= dy) { err += dy; x += sx; }
            if (e2 <= dx) { err += dx; y += sy; }
        }
    };
    if (watched || text_waits) {
        walk(std::true_type{});
    } else {
        walk(std::false_type{});
    }
    touch(std::min(y1, y2), std::max(y1, y2));
}

void Framebuffer::box(int x1, int y1, int x2, int y2, int colour) {
    if (defer_row_frame(x1, y1, x2, y2, colour)) return;
    line(x1, y1, x2, y1, colour);
    line(x2, y1, x2, y2, colour);
    line(x2, y2, x1, y2, colour);
    line(x1, y2, x1, y1, colour);
}

// A box exactly round one text row, such as pixel rows 28 to 41 with cells 14 high, would force
// the row's waiting text to be painted at once. It is noted in row_frame_ instead and drawn after
// that text by paint_framed_row. When no text waits, or a painter_ draws the glyphs, it returns
// false and box draws the four lines.
bool Framebuffer::defer_row_frame(int x1, int y1, int x2, int y2, int colour) {
    int h = cell_height();
    if (painter_ || x1 != 0 || x2 != kWidth - 1 || y1 < 0 || y1 % h != 0 || y2 != y1 + h - 1 || y2 >= height_)
        return false;
    size_t r = size_t(y1 / h);
    if (r >= size_t(kRows)) return false;
    reach(0, y1, kWidth - 1, y2, true);
    // Asked only after reach, because the watch's call may look at the picture and so paint this
    // row.
    if (unpainted_[r].none()) return false;
    // Over the whole row: a frame waiting there already is covered.
    row_frame_[r].colour = map_colour(colour);
    row_frame_[r].cells = CellBits::span(0, kCols - 1);
    touch(y1, y2);
    return true;
}

void Framebuffer::paint_framed_row(int r) const {
    RowFrame frame = row_frame_[r];
    // Taken off before the text is painted: paint_cells hands a row with a waiting frame to this
    // method, and the two would call each other without end.
    row_frame_[r].colour = -1;
    int h = cell_height(), top = r * h, bottom = top + h - 1;
    paint_text_area(0, top, kWidth - 1, bottom);
    uint8_t c = uint8_t(frame.colour);
    for (size_t w = 0; w < 2; ++w) {
        // Each turn takes the lowest set bit and then clears it; column 70 is bit 6 of word 1.
        for (uint64_t bits = frame.cells.words[w]; bits != 0; bits &= bits - 1) {
            int col = int(w * 64) + std::countr_zero(bits);
            std::fill_n(&pix_[pixel_index(col * 8, top)], 8, c);
            std::fill_n(&pix_[pixel_index(col * 8, bottom)], 8, c);
            // Inner cells carry a piece of the top and bottom edge; the sides belong to the first
            // and last column alone.
            int x = col == 0 ? 0 : col == kCols - 1 ? kWidth - 1 : -1;
            if (x >= 0)
                for (int y = top; y <= bottom; ++y) pix_[pixel_index(x, y)] = c;
        }
    }
}

// Text put after the frame lies over it, so the frame loses its piece in that cell. Once no cell
// is left the colour goes to -1, which means no frame waits.
void Framebuffer::forget_text_cell(int r, int c) {
    RowFrame& f = row_frame_[r];
    if (f.colour < 0) return;
    f.cells.clear(c);
    if (f.cells.none()) f.colour = -1;
}

void Framebuffer::fill_box(int x1, int y1, int x2, int y2, int colour) {
    if (x1 > x2) std::swap(x1, x2);
    if (y1 > y2) std::swap(y1, y2);
    x1 = std::max(x1, 0); y1 = std::max(y1, 0);
    x2 = std::min(x2, kWidth - 1); y2 = std::min(y2, height_ - 1);
    if (x1 > x2 || y1 > y2) return;  // wholly off the page
    reach(x1, y1, x2, y2, true);
    // A cell only partly under the box has to show its text around it, and one left waiting would
    // later be painted over the box.
    if (rows_waiting_) paint_text_area(x1, y1, x2, y2);
    uint8_t c = uint8_t(map_colour(colour));
    for (int y = y1; y <= y2; ++y)
        std::fill(pix_.begin() + y * kWidth + x1, pix_.begin() + y * kWidth + x2 + 1, c);
    touch(y1, y2);
}

namespace {

constexpr double kTwoPi = 6.283185307179586;

// y + dy kept within -1..height, so that far-off centres cannot overflow.
int row_near(int y, int dy, int height) {
    // Both limits lie just off the page, so a shape wholly outside is still clipped away by the
    // callers' checks. Used for columns as well, with the width as the limit.
    return int(std::clamp<long long>((long long)y + dy, -1, height));
}

// Points of the ellipse by the midpoint method, one quadrant mirrored.
template <class F>
void ellipse_points(int rx, int ry, F&& put) {
    // Small circles end here after rounding: with 200 lines radius 1 gets a height of 0 and
    // becomes three pixels side by side. Radius 0 is one point.
    if (rx <= 0 || ry <= 0) {
        // Degenerate: a horizontal or vertical line through the centre.
        for (int x = -rx; x <= rx; ++x) put(x, 0);
        for (int y = -ry; y <= ry; ++y) put(0, y);
        return;
    }
    long long a2 = (long long)rx * rx, b2 = (long long)ry * ry;
    long long x = 0, y = ry;
    long long px = 0, py = 2 * a2 * y;
    // On an axis two of the four points are the same, so put has to stand being given a point
    // twice.
    auto quad = [&](long long qx, long long qy) {
        put(int(qx), int(qy));
        put(int(-qx), int(qy));
        put(int(qx), int(-qy));
        put(int(-qx), int(-qy));
    };
    double p = double(b2) - double(a2 * ry) + 0.25 * double(a2);
    // px is 2*b2*x and py is 2*a2*y, and both are kept by adding. While px is below py the curve
    // is flat and x moves at every step; after that y does. For rx 2 and ry 1 this loop gives x 0
    // and 1 at y 1, and the next one gives 2,0.
    while (px < py) {
        quad(x, y);
        ++x;
        px += 2 * b2;
        if (p < 0) {
            p += double(b2 + px);
        } else {
            --y;
            py -= 2 * a2;
            p += double(b2 + px - py);
        }
    }
    p = double(b2) * (x + 0.5) * (x + 0.5) + double(a2) * double((y - 1) * (y - 1)) - double(a2 * b2);
    while (y >= 0) {
        quad(x, y);
        --y;
        py -= 2 * a2;
        if (p > 0) {
            p += double(a2 - py);
        } else {
            ++x;
            px += 2 * b2;
            p += double(a2 - py + px);
        }
    }
}

}  // namespace

void Framebuffer::reach_round(int cx, int cy, int r, int ry) {
    int x0 = row_near(cx, -r, kWidth), x1 = row_near(cx, r, kWidth);
    int y0 = row_near(cy, -ry, height_), y1 = row_near(cy, ry, height_);
    reach(x0, y0, x1, y1, true);
    // The whole box round the shape is painted, inside included, so the points can then be set
    // without looking at each cell.
    if (rows_waiting_) paint_text_area(x0, y0, x1, y1);
}

void Framebuffer::circle(int cx, int cy, int r, int colour) {
    if (r < 0) return;
    int ry = int(std::lround(r * aspect()));
    reach_round(cx, cy, r, ry);
    uint8_t c = uint8_t(map_colour(colour));
    ellipse_points(r, ry, [&](int dx, int dy) {
        int x = cx + dx, y = cy + dy;
        if (x >= 0 && y >= 0 && x < kWidth && y < height_) pix_[pixel_index(x, y)] = c;
    });
    touch(row_near(cy, -ry, height_), row_near(cy, ry, height_));
}

void Framebuffer::arc(int cx, int cy, int r, int colour, double start, double end) {
    if (r < 0) return;
    auto norm = [](double a) {
        a = std::fmod(a, kTwoPi);
        return a < 0 ? a + kTwoPi : a;
    };
    start = norm(start);
    end = norm(end);
    int ry = int(std::lround(r * aspect()));
    reach_round(cx, cy, r, ry);
    uint8_t c = uint8_t(map_colour(colour));
    // After norm both angles lie within one turn, so a start above the end means that the arc
    // passes over angle 0. From 5.5 to 1 it takes the angles from 5.5 up and those up to 1.
    bool wraps = !(start <= end);
    double from = start - 1e-6, to = end + 1e-6;
    auto in = [&](double a) { return wraps ? (a >= from || a <= to) : (a >= from && a <= to); };
    // The points inside a quadrant have their angles within the quadrant's
    // range (with a margin for rounding): when the arc takes all of that
    // range or none of it, no point there needs an angle of its own.
    // 1: all in, 2: none, 0: each point's angle decides.
    auto whole = [&](double lo, double hi) {
        lo -= 1e-9;
        hi += 1e-9;
        bool all = wraps ? (lo >= from || hi <= to) : (lo >= from && hi <= to);
        bool none = wraps ? (lo > to && hi < from) : (hi < from || lo > to);
        return all ? 1 : none ? 2 : 0;
    };
    // For an arc from 1 to 4 the up-left quadrant (1.57 to 3.14) is all in, the down-right one
    // (4.71 to 6.28) is out, and the other two are decided point by point.
    const double half_pi = std::atan2(1.0, 0.0), pi = std::atan2(0.0, -1.0);
    // Up-right, up-left, down-left, down-right on the screen.
    const int quadrant[4] = {whole(0, half_pi), whole(half_pi, pi), whole(-pi + kTwoPi, -half_pi + kTwoPi),
                             whole(-half_pi + kTwoPi, kTwoPi)};
    bool round = r > 0 && ry > 0;
    ellipse_points(r, ry, [&](int dx, int dy) {
        // Points on an axis lie on the border of two quadrants, so they are judged by their own
        // angle, as are those of a shape flattened to a line. A negative dy is up on the screen.
        int q = !round || dx == 0 || dy == 0 ? 0 : quadrant[dy < 0 ? (dx > 0 ? 0 : 1) : (dx < 0 ? 2 : 3)];
        if (q == 2) return;
        // Angle of the point as seen on a round circle, counter-clockwise
        // from the right with the screen's y growing downwards.
        if (q == 0 && !in(norm(std::atan2(ry > 0 ? -double(dy) / ry : 0.0, r > 0 ? double(dx) / r : 0.0)))) return;
        int x = cx + dx, y = cy + dy;
        if (x >= 0 && y >= 0 && x < kWidth && y < height_) pix_[pixel_index(x, y)] = c;
    });
    touch(row_near(cy, -ry, height_), row_near(cy, ry, height_));
}

void Framebuffer::flood_fill(int x, int y, int colour, int border) {
    if (x < 0 || y < 0 || x >= kWidth || y >= height_) return;
    uint8_t b = uint8_t(map_colour(border)), c = uint8_t(map_colour(colour));
    // A start on the border fills nothing. pixel also paints a waiting cell there and reports the
    // watch.
    if (pixel(x, y) == b) return;
    // Kept between fills and cleared again over the rows this one reached.
    std::vector<bool>& seen = fill_seen_;
    // Between fills every entry is false. The marks are needed because a filled pixel does not
    // stop the fill, only the border colour does, and without them filled runs would be pushed
    // again and again. The size differs after a change of mode.
    if (seen.size() != pix_.size()) seen.assign(pix_.size(), false);
    std::vector<std::pair<int, int>> stack{{x, y}};
    int top = y, bottom = y;
    // What the fill reads it may paint: on a pixel row that the watched
    // patch or text not yet painted lies on, each pixel is looked at first.
    int h = cell_height();
    auto row_checked = [&](int py) {
        if (watch_.on && py >= watch_.y0 && py <= watch_.y1) return true;
        return rows_waiting_ && (rows_waiting_ >> (py / h) & 1);
    };
    auto fill = [&](auto checking) {
        uint8_t* pix = pix_.data();
        auto open = [&](int px, int py, bool checked) {
            if constexpr (decltype(checking)::value) {
                if (checked) {
                    // Reported as a write even when the pixel turns out to be border and is only
                    // read.
                    if (in_watch(px, py)) reach_watch(px, py, px, py, true);
                    paint_cell_at(px, py);
                }
            }
            size_t i = size_t(py) * kWidth + size_t(px);
            return !seen[i] && pix[i] != b;
        };
        while (!stack.empty()) {
            auto [sx, sy] = stack.back();
            stack.pop_back();
            bool checked = decltype(checking)::value && row_checked(sy);
            // Another run may have filled this pixel since it was pushed, so it is tested again.
            if (!open(sx, sy, checked)) continue;
            top = std::min(top, sy);
            bottom = std::max(bottom, sy);
            int l = sx, r = sx;
            while (l > 0 && open(l - 1, sy, checked)) --l;
            while (r < kWidth - 1 && open(r + 1, sy, checked)) ++r;
            for (int i = l; i <= r; ++i) {
                size_t k = size_t(sy) * kWidth + size_t(i);
                seen[k] = true;
                pix[k] = c;
            }
            // One seed is pushed for each open run in the row above and below, at its left end;
            // widening finds the rest. Under a run from 10 to 20 with a border pixel at 14 the
            // seeds are 10 and 15.
            for (int ny : {sy - 1, sy + 1}) {
                if (ny < 0 || ny >= height_) continue;
                bool run = false, next_checked = decltype(checking)::value && row_checked(ny);
                for (int i = l; i <= r; ++i) {
                    bool o = open(i, ny, next_checked);
                    if (o && !run) stack.push_back({i, ny});
                    run = o;
                }
            }
        }
    };
    if (watch_.on || rows_waiting_) {
        fill(std::true_type{});
    } else {
        fill(std::false_type{});
    }
    // Only the rows between top and bottom can hold marks, so a small fill does not pay for
    // clearing the whole page.
    std::fill(seen.begin() + long(top) * kWidth, seen.begin() + long(bottom + 1) * kWidth, false);
    touch(top, bottom);
}

// ------------------------------------------------------------------ text

void Framebuffer::locate(int row, int col) {
    row_ = std::clamp(row, 1, kRows);
    col_ = std::clamp(col, 1, kCols);
}

void Framebuffer::draw_glyph(int row, int col, unsigned char ch, uint8_t f, uint8_t b) const {
    int h = cell_height();
    int y0 = (row - 1) * h, x0 = (col - 1) * 8;
    int rows = std::min(h, height_ - y0);
    if (rows <= 0) return;
    uint8_t* cell = &pix_[pixel_index(x0, y0)];
    const uint8_t* glyph = font_.empty() ? nullptr : font_.glyph(ch);
    // The painter gets a null glyph when no font is loaded, and the width of the page as the step
    // from one pixel row to the next.
    if (painter_) {
        painter_(cell, kWidth, rows, glyph, font_.height, f, b);
        return;
    }
    // XOR with f ^ b turns the background into the foreground where the mask is set: with f 14 and
    // b 1 flip is 15, and 1 ^ 15 is 14. Other pixels keep b.
    const uint64_t bg8 = b * kEveryByte, flip = (f ^ b) * kEveryByte;
    int lit = glyph ? std::min(rows, font_.height) : 0;
    int gy = 0;
    for (; gy < lit; ++gy, cell += kWidth) {
        uint64_t eight = bg8 ^ (kGlyphMasks[glyph[gy]] & flip);
        std::memcpy(cell, &eight, sizeof eight);
    }
    // Pixel rows below a font shorter than the cell, or all of them without a font, get the
    // background.
    for (; gy < rows; ++gy, cell += kWidth) std::memcpy(cell, &bg8, sizeof bg8);
}

void Framebuffer::put_char(int row, int col, unsigned char c) {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return;
    size_t i = size_t(row - 1) * kCols + size_t(col - 1);
    uint8_t f = uint8_t(map_colour(fg_)), b = uint8_t(map_colour(bg_));
    uint8_t colours = uint8_t(f << 4 | b);
    uint64_t stamp = row_stamp_[row_index(row)];
    // The cell shows this character in these colours already: drawing it
    // again would put the same bytes there.
    if (!painter_ && text_[i] == c && cell_colours_[i] == colours && cell_stamp_[i] == stamp) return;
    int h = cell_height(), y0 = (row - 1) * h;
    // Comes before the stored character changes: the call may read the picture, and a cell still
    // waiting must then be painted with its old character.
    reach((col - 1) * 8, y0, col * 8 - 1, y0 + h - 1, true);
    text_[i] = c;
    cell_colours_[i] = colours;
    cell_stamp_[i] = stamp;
    if (painter_) {
        draw_glyph(row, col, c, f, b);
    } else {
        defer_cell(i);
        forget_text_cell(row - 1, col - 1);
    }
    // Not touch, which would renew the row's stamp and make every cell in the row, this one too,
    // count as no longer shown.
    mark_changed(y0, std::min(y0 + h, height_) - 1);
    // Rows above kFirstLazyRow are painted at once; the others wait until something reads or draws
    // on them.
    if (!painter_ && row < kFirstLazyRow) paint_one_cell(row - 1, col - 1);
}

void Framebuffer::defer_cell(size_t i) {
    unpainted_[i / kCols].set(int(i % kCols));
    // A row's bit here is set while any cell of the row waits, which lets drawing skip the search
    // with one test. row_painted clears it with the last cell.
    rows_waiting_ |= uint32_t(1) << (i / kCols);
}

uint32_t Framebuffer::rows_of(int y0, int y1) const {
    int h = cell_height();
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height_ - 1);
    if (y0 > y1) return 0;
    int r0 = y0 / h, r1 = std::min(kRows - 1, y1 / h);
    // One bit for each text row from r0 to r1, worked out in 64 bits so that the upper shift has
    // room. Pixel rows 20 to 50 with cells 14 high are rows 1 to 3: 16 - 2 = 14.
    return uint32_t((uint64_t(1) << (r1 + 1)) - (uint64_t(1) << r0));
}

void Framebuffer::row_painted(int r) const {
    if (unpainted_[r].none()) rows_waiting_ &= ~(uint32_t(1) << r);
}

void Framebuffer::paint_one_cell(int r, int c) const {
    size_t i = size_t(r) * kCols + size_t(c);
    unpainted_[r].clear(c);
    row_painted(r);
    draw_glyph(r + 1, c + 1, text_[i], uint8_t(cell_colours_[i] >> 4), uint8_t(cell_colours_[i] & 15));
}

void Framebuffer::paint_cells(int x0, int y0, int x1, int y1) const {
    int h = cell_height();
    x0 = std::max(x0, 0);
    x1 = std::min(x1, kWidth - 1);
    y0 = std::max(y0, 0);
    y1 = std::min(y1, height_ - 1);
    if (x0 > x1 || y0 > y1) return;
    // Works in whole cells: pixels 20 to 30 take columns 2 and 3 in full.
    CellBits cover = CellBits::span(x0 / 8, x1 / 8);
    for (int r = y0 / h; r <= std::min(kRows - 1, y1 / h); ++r) {
        // The frame has to go on after the row's text, so the row is painted in full whatever
        // columns were asked for.
        if (row_frame_[r].colour >= 0) {
            paint_framed_row(r);
            continue;
        }
        CellBits waiting = unpainted_[r] & cover;
        // Past this at least one cell is listed, which the comparison of the colours with bg8[0]
        // below needs.
        if (waiting.none()) continue;
        // A pixel row at a time across the cells, so that the stores run
        // along memory.
        int cols[kCols];
        const uint8_t* glyphs[kCols];
        uint64_t bg8[kCols], flip[kCols];
        int n = 0;
        for (size_t w = 0; w < 2; ++w) {
            for (uint64_t bits = waiting.words[w]; bits != 0; bits &= bits - 1) {
                size_t col = w * 64 + size_t(std::countr_zero(bits));
                size_t i = size_t(r) * kCols + col;
                uint8_t f = uint8_t(cell_colours_[i] >> 4), b = uint8_t(cell_colours_[i] & 15);
                cols[n] = int(col) * 8;
                glyphs[n] = font_.empty() ? nullptr : font_.glyph(text_[i]);
                bg8[n] = b * kEveryByte;
                flip[n] = (f ^ b) * kEveryByte;
                ++n;
            }
        }
        unpainted_[r].remove(waiting);
        row_painted(r);
        int top = r * h;
        int rows = std::min(h, height_ - top);
        int lit = font_.empty() ? 0 : std::min(rows, font_.height);
        // Mostly the cells of a row are in one pair of colours.
        bool one_pair = std::all_of(bg8 + 1, bg8 + n, [&](uint64_t v) { return v == bg8[0]; }) &&
                        std::all_of(flip + 1, flip + n, [&](uint64_t v) { return v == flip[0]; });
        for (int gy = 0; gy < rows; ++gy) {
            uint8_t* line = &pix_[pixel_index(0, top + gy)];
            if (one_pair) {
                const uint64_t b8 = bg8[0], fl = flip[0];
                for (int k = 0; k < n; ++k) {
                    uint64_t eight = gy < lit ? b8 ^ (kGlyphMasks[glyphs[k][gy]] & fl) : b8;
                    std::memcpy(line + cols[k], &eight, sizeof eight);
                }
                continue;
            }
            for (int k = 0; k < n; ++k) {
                uint64_t eight = gy < lit ? bg8[k] ^ (kGlyphMasks[glyphs[k][gy]] & flip[k]) : bg8[k];
                std::memcpy(line + cols[k], &eight, sizeof eight);
            }
        }
    }
}

unsigned char Framebuffer::cell(int row, int col) const {
    if (row < 1 || row > kRows || col < 1 || col > kCols) return ' ';
    return text_[cell_index(row, col)];
}

// Taken from the stored characters, which are current even while their cells wait, so nothing is
// painted for it. Text that graphics have since covered is still in it.
std::string Framebuffer::row_text(int row) const {
    if (row < 1 || row > kRows) return std::string(kCols, ' ');
    return std::string(text_.begin() + (row - 1) * kCols, text_.begin() + row * kCols);
}

std::string Framebuffer::dump() const {
    std::string out;
    for (int r = 1; r <= kRows; ++r) {
        out += row_text(r);
        out += '\n';
    }
    return out;
}

void Framebuffer::scroll_up() {
    reach(0, 0, kWidth - 1, height_ - 1, true);
    // The waiting bits name cells by row and the rows are about to move, so all text is painted
    // first.
    paint_text();
    int h = cell_height();
    size_t shift = size_t(h) * kWidth;
    // A count of pixels despite its name, held within the page; dividing by the width gives pixel
    // rows again below.
    size_t text_rows = size_t(kRows) * size_t(h) * kWidth;
    text_rows = std::min(text_rows, pix_.size());
    std::move(pix_.begin() + shift, pix_.begin() + text_rows, pix_.begin());
    std::fill(pix_.begin() + (text_rows - shift), pix_.begin() + text_rows, uint8_t(map_colour(bg_)));
    std::move(text_.begin() + kCols, text_.end(), text_.begin());
    std::fill(text_.end() - kCols, text_.end(), ' ');
    touch(0, int(text_rows / kWidth) - 1);
    // The characters moved up but the stored colours and stamps did not, so no cell may count as
    // shown.
    forget_cells();
}

void Framebuffer::newline() {
    col_ = 1;
    if (row_ >= kRows) {
        scroll_up();
        row_ = kRows;
    } else {
        ++row_;
    }
}

void Framebuffer::print(std::string_view text, bool end_line) {
    while (!text.empty()) {
        // The row ends late: a text that just fills it leaves col_ one past the last column, and
        // the next character, not the fill, moves on or scrolls. Ten characters from column 75 put
        // six here and four on the next row, leaving col_ at 5. Control characters are put as
        // glyphs, not obeyed.
        if (col_ > kCols) newline();
        size_t n = std::min(text.size(), size_t(kCols - col_ + 1));
        put_run(row_, col_, text.substr(0, n));
        col_ += int(n);
        text.remove_prefix(n);
    }
    if (end_line) newline();
}

// Characters side by side on one row, as put_char would put each.
void Framebuffer::put_run(int row, int col, std::string_view chars) {
    if (painter_) {
        for (size_t j = 0; j < chars.size(); ++j) put_char(row, col + int(j), (unsigned char)chars[j]);
        return;
    }
    if (chars.empty()) return;
    uint8_t f = uint8_t(map_colour(fg_)), b = uint8_t(map_colour(bg_));
    uint8_t colours = uint8_t(f << 4 | b);
    uint64_t stamp = row_stamp_[row_index(row)];
    // There is no range check as in put_char; print cuts its text so that the run ends within the
    // row.
    size_t first = size_t(row - 1) * kCols + size_t(col - 1);
    int h = cell_height();
    int y0 = (row - 1) * h;
    reach((col - 1) * 8, y0, (col - 1 + int(chars.size())) * 8 - 1, y0 + h - 1, true);
    // The cells that do not already show their character are painted
    // when the row is next looked at or drawn on.
    auto& bits = unpainted_[row_index(row)];
    // Read after reach, whose call may have painted the row and its frame.
    bool framed = row_frame_[row_index(row)].colour >= 0;
    bool any = false;
    for (size_t j = 0; j < chars.size(); ++j) {
        size_t i = first + j;
        unsigned char c = (unsigned char)chars[j];
        if (text_[i] == c && cell_colours_[i] == colours && cell_stamp_[i] == stamp) continue;
        text_[i] = c;
        cell_colours_[i] = colours;
        cell_stamp_[i] = stamp;
        int k = col - 1 + int(j);
        bits.set(k);
        if (framed) forget_text_cell(row - 1, k);
        any = true;
    }
    // Text that was all there already widens no band, so printing an unchanged line asks for no
    // new showing.
    if (!any) return;
    rows_waiting_ |= uint32_t(1) << row_index(row);
    mark_changed(y0, std::min(y0 + h, height_) - 1);
    // One pixel row is enough to name the cells, since whole cells are painted.
    if (row < kFirstLazyRow) paint_text_area((col - 1) * 8, y0, (col - 1 + int(chars.size())) * 8 - 1, y0);
}

void Framebuffer::next_zone() {
    // If kZone were 14, column 5 would go to 15, while column 71 would give 85, past the edge, and
    // so start a new row.
    int next = ((col_ - 1) / kZone + 1) * kZone + 1;
    if (next > kCols) {
        newline();
    } else {
        // Blanks up to the zone, as a comma in a print statement writes
        // them: what the screen showed there before must not stay between
        // the values.
        print(std::string(size_t(next - col_), ' '));
    }
}

// ------------------------------------------------------------------ fonts

Font load_psf(const std::string& path) {
    // zlib reads a file that is not compressed as it stands, so a plain font file works too.
    gzFile f = gzopen(path.c_str(), "rb");
    if (!f) throw PlatformError(kErrFileNotFound, path);
    std::vector<uint8_t> data;
    uint8_t buf[8192];
    int n;
    while ((n = gzread(f, buf, sizeof buf)) > 0) data.insert(data.end(), buf, buf + n);
    gzclose(f);
    Font font;
    if (data.size() >= 4 && data[0] == 0x36 && data[1] == 0x04) {
        int height = data[3];
        // The short header is 4 bytes with the glyph height in the last one, and the first 256
        // glyphs follow at a byte per pixel row: height 14 needs 3588 bytes. Whatever comes after
        // them is ignored.
        size_t need = 4 + size_t(256) * size_t(height);
        if (height <= 0 || data.size() < need) throw PlatformError(kErrInputPastEnd, path);
        font.height = height;
        font.glyphs.assign(data.begin() + 4, data.begin() + long(need));
        return font;
    }
    // The length is checked first because the fields read below go up to byte 31.
    if (data.size() >= 32 && data[0] == 0x72 && data[1] == 0xb5 && data[2] == 0x4a && data[3] == 0x86) {
        auto u32 = [&](size_t o) {
            return uint32_t(data[o]) | uint32_t(data[o + 1]) << 8 | uint32_t(data[o + 2]) << 16 |
                   uint32_t(data[o + 3]) << 24;
        };
        uint32_t hdr = u32(8), count = u32(16), size = u32(20), height = u32(24), width = u32(28);
        // The rest of the program takes a glyph as one byte per pixel row, so wider cells or
        // glyphs of another size are refused.
        if (width > 8 || count < 256 || size != height || height == 0 ||
            data.size() < hdr + size_t(256) * size)
            throw PlatformError(kErrInputPastEnd, path);
        font.height = int(height);
        font.glyphs.assign(data.begin() + hdr, data.begin() + long(hdr + 256 * size));
        return font;
    }
    throw PlatformError(kErrBadFileName, path);
}

Font load_cp437_font(int height, const std::string& dir_in) {
    std::string dir = dir_in;
    if (dir.empty()) {
        const char* env = std::getenv("KOVA_FONT_DIR");
        // The directory given wins over the environment variable, and one set to nothing counts as
        // not set.
        dir = env && *env ? env : "/usr/share/consolefonts";
    }
    std::string h = std::to_string(height);
    std::string base = dir + "/cp865-8x" + h + ".psf.gz";
    std::string extra = dir + "/cp850-8x" + h + ".psf.gz";
    Font font, patch;
    try {
        font = load_psf(base);
        patch = load_psf(extra);
    } catch (const PlatformError& e) {
        throw std::runtime_error("cannot load the screen font " + std::string(e.what()) +
                                 ". Install the Debian package console-data (sudo apt-get install "
                                 "console-data; scripts/install-deps.sh does), or name the folder that "
                                 "holds cp865-8x14.psf.gz with --font-dir DIR.");
    }
    // copy below works with height bytes for each glyph in both fonts, so another height would put
    // them in the wrong place.
    if (font.height != height || patch.height != height)
        throw std::runtime_error("screen font " + base + " has the wrong cell height");
    // Code page 865 differs from 437 in three places; 850 holds those glyphs.
    auto copy = [&](int to, int from) {
        // Glyph 0x9B (155) of a font 14 high starts at byte 155 * 14 = 2170.
        std::copy_n(patch.glyph(static_cast<unsigned char>(from)), height,
                    font.glyphs.begin() + long(to) * height);
    };
    copy(0x9B, 0xBD);  // cent
    copy(0x9D, 0xBE);  // yen
    copy(0xAF, 0xAF);  // right guillemet
    return font;
}

}  // namespace kova
