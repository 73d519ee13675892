#pragma once
// Text drawn the plain way, one pixel at a time and every cell every time:
// the reference the framebuffer's fast text path is compared with.
#include <cstdint>

namespace kova::test {

inline void paint_glyph_one_pixel_at_a_time(uint8_t* cell, int stride, int rows, const uint8_t* glyph,
                                            int font_rows, uint8_t fg, uint8_t bg) {
    for (int gy = 0; gy < rows; ++gy) {
        uint8_t bits = !glyph || gy >= font_rows ? 0 : glyph[gy];
        uint8_t* p = cell + gy * stride;
        for (int gx = 0; gx < 8; ++gx) p[gx] = (bits & (0x80 >> gx)) ? fg : bg;
    }
}

}  // namespace kova::test
