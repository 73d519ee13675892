// The fast text path (eight pixels a byte of font bits, and no redraw of a
// cell that already shows its character) leaves exactly the bytes that
// drawing every cell one pixel at a time leaves.
#include <gtest/gtest.h>

#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "platform/screen.h"
#include "text_reference.h"

namespace kova {
namespace {

// Every glyph row bit pattern, 0 to 255, appears in some glyph.
Font pattern_font(int h) {
    Font f;
    f.height = h;
    f.glyphs.resize(size_t(256) * size_t(h));
    for (int c = 0; c < 256; ++c)
        for (int y = 0; y < h; ++y) f.glyphs[size_t(c * h + y)] = uint8_t(c * 7 + y * 31 + (c >> 3));
    return f;
}

struct TextCase {
    const char* name;
    ScreenMode mode;
    int font;  // 0: none, else the cell height
    bool console;  // the code page 437 font of the console fonts
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

Font font_of(const TextCase& c) {
    if (c.font == 0) return Font{};
    return c.console ? load_cp437_font(c.font) : pattern_font(c.font);
}

class TextIdentity : public ::testing::TestWithParam<TextCase> {
protected:
    void SetUp() override {
        fast.set_mode(GetParam().mode, font_of(GetParam()));
        slow.set_mode(GetParam().mode, font_of(GetParam()));
        slow.set_glyph_painter(&test::paint_glyph_one_pixel_at_a_time);
    }
    Framebuffer fast, slow;
};

// Every character in every pair of colours, each screenful compared whole.
TEST_P(TextIdentity, EveryCharacterInEveryColourPair) {
    int n = 0;
    for (int c = 0; c < 256; ++c)
        for (int fg = 0; fg < 16; ++fg)
            for (int bg = 0; bg < 16; ++bg) {
                for (Framebuffer* fb : {&fast, &slow}) {
                    fb->set_colour(fg, bg);
                    fb->put_char(n / 80 % 25 + 1, n % 80 + 1, (unsigned char)c);
                }
                if (++n % 2000 == 0) {
                    ASSERT_EQ(fast.pixels(), slow.pixels()) << "character " << c;
                }
            }
    EXPECT_EQ(fast.pixels(), slow.pixels());
}

// Text and graphics in a random mix, so that text is printed again over
// itself, over lines, boxes, circles and fills, in the same or in other
// colours, scrolled and cleared. The screens are compared whenever
// look(rng) says so; text not yet painted is painted for the look.
template <class Look>
void random_mix(Framebuffer& fast, Framebuffer& slow, Look look) {
    std::mt19937 rng(19);
    auto any = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    const std::string words[] = {"Bcn:", "        ", "KOVA", "12:00:01", "12:00:02", "|", "Rng  16 Miles",
                                 std::string(80, ' '), "\xdb\xb0\xb1\xb2", "N0CALL-7>KOVA,WIDE*:"};
    int h = fast.height();
    for (int step = 0; step < 6000; ++step) {
        int op = any(0, 19);
        int x1 = any(-20, 660), y1 = any(-20, h + 20), x2 = any(-20, 660), y2 = any(-20, h + 20);
        int colour = any(0, 15);
        std::string text = words[size_t(any(0, 9))];
        int row = any(1, 25), col = any(1, 80);
        int fg = any(0, 2) * 7, bg = any(0, 1) * 9;  // few colours, so that the same ones come back
        for (Framebuffer* fb : {&fast, &slow}) {
            switch (op) {
            case 0: fb->line(x1, y1, x2, y2, colour); break;
            case 1: fb->box(x1, y1, x2, y2, colour); break;
            case 2: fb->fill_box(x1, y1, x1 + 12, y1 + 5, colour); break;
            case 3: fb->circle(x1, y1, 9, colour); break;
            case 4: fb->arc(x1, y1, 30, colour, 0.5, 2.5); break;
            case 5: fb->pset(x1, y1, colour); break;
            case 6: fb->flood_fill(x1, y1, colour, 15); break;
            case 7:
                if (step % 500 == 7) fb->clear(colour % 2);
                break;
            case 8:  // past the last row: the page scrolls
                fb->locate(25, 70);
                fb->print(text, true);
                break;
            case 9: fb->set_colour(fg, bg); break;
            case 10: fb->put_char(row, col, (unsigned char)text[0]); break;
            case 12:  // a frame round one text row, as the panel and the messages get
                fb->box(0, (row - 1) * fb->cell_height(), 639, row * fb->cell_height() - 1, colour);
                break;
            case 11:  // a read: what the program sees of a pixel is what was drawn
                if (fb == &fast) ASSERT_EQ(fast.pixel(x1, y1), slow.pixel(x1, y1)) << "step " << step;
                break;
            default:
                fb->locate(row, col);
                fb->print(text);
                break;
            }
        }
        ASSERT_EQ(fast.dump(), slow.dump()) << "step " << step;
        if (look(rng)) ASSERT_EQ(fast.pixels(), slow.pixels()) << "step " << step << " op " << op;
    }
    EXPECT_EQ(fast.pixels(), slow.pixels());
}

TEST_P(TextIdentity, TextAmongGraphicsInARandomMix) {
    random_mix(fast, slow, [](std::mt19937&) { return true; });
}

// Looked at now and then, so that text written again and again waits
// unpainted while lines, fills, scrolls and reads of single pixels come.
TEST_P(TextIdentity, TextAmongGraphicsLookedAtNowAndThen) {
    random_mix(fast, slow, [](std::mt19937& rng) { return std::uniform_int_distribution<int>(0, 60)(rng) == 0; });
}

INSTANTIATE_TEST_SUITE_P(
    ModesAndFonts, TextIdentity,
    ::testing::Values(TextCase{"Ega_Console", ScreenMode::Ega640x350, 14, true},
                      TextCase{"Cga16_Console", ScreenMode::Cga640x200x16, 8, true},
                      TextCase{"Mono_Console", ScreenMode::Cga640x200x2, 8, true},
                      TextCase{"Ega_AllPatterns", ScreenMode::Ega640x350, 14, false},
                      TextCase{"Cga16_AllPatterns", ScreenMode::Cga640x200x16, 8, false},
                      TextCase{"Ega_NoFont", ScreenMode::Ega640x350, 0, false},
                      TextCase{"Mono_NoFont", ScreenMode::Cga640x200x2, 0, false}),
    [](const ::testing::TestParamInfo<TextCase>& i) { return std::string(i.param.name); });

// The changed band: what the window uploads covers every row drawn on.
TEST(ChangedRows, CoverWhatWasDrawnAndNothingWhenNothingWas) {
    Framebuffer fb;
    fb.set_mode(ScreenMode::Ega640x350, pattern_font(14));
    EXPECT_EQ(fb.take_changed_rows().last, 350) << "a new mode is all new";
    EXPECT_TRUE(fb.take_changed_rows().empty());
    struct Case {
        const char* what;
        void (*draw)(Framebuffer&);
        int first, last;
    } cases[] = {
        {"text on row 1", [](Framebuffer& f) { f.locate(1, 70); f.print("12:00:01"); }, 0, 14},
        {"the same text again", [](Framebuffer& f) { f.locate(1, 70); f.print("12:00:01"); }, 0, 0},
        {"one new digit", [](Framebuffer& f) { f.locate(1, 70); f.print("12:00:02"); }, 0, 14},
        {"text on row 25", [](Framebuffer& f) { f.locate(25, 1); f.print("x"); }, 336, 350},
        {"a line", [](Framebuffer& f) { f.line(5, 100, 600, 40, 3); }, 40, 101},
        {"a line off the page", [](Framebuffer& f) { f.line(-50, -9, 700, -1, 3); }, 0, 0},
        {"a box", [](Framebuffer& f) { f.box(0, 322, 639, 335, 10); }, 322, 336},
        {"a filled box cut at the bottom", [](Framebuffer& f) { f.fill_box(10, 340, 20, 400, 4); }, 340, 350},
        {"a circle", [](Framebuffer& f) { f.circle(320, 175, 40, 14); }, 175 - 29, 175 + 29 + 1},
        {"a point", [](Framebuffer& f) { f.pset(3, 7, 1); }, 7, 8},
        {"a fill inside a ring", [](Framebuffer& f) {
             f.circle(100, 100, 10, 15);
             f.take_changed_rows();
             f.flood_fill(100, 100, 2, 15);
         }, 100 - 6, 100 + 7},
        {"a scroll", [](Framebuffer& f) { f.locate(25, 1); f.print("x", true); }, 0, 350},
    };
    for (const Case& c : cases) {
        c.draw(fb);
        Framebuffer::RowBand b = fb.take_changed_rows();
        if (c.first == c.last) {
            EXPECT_TRUE(b.empty()) << c.what << ": " << b.first << ".." << b.last;
        } else {
            EXPECT_EQ(b.first, c.first) << c.what;
            EXPECT_EQ(b.last, c.last) << c.what;
        }
    }
}

}  // namespace
}  // namespace kova
