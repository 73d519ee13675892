/*
 * Checks the headless WAV and PNG writers and the tone renderer by examining their results
 * independently of them: WAV bytes are decoded at fixed offsets, PNG files go back through libpng,
 * and rendered samples are inspected in memory. Tests that write to disk share a fixture that
 * makes a temporary directory before the body and removes it afterwards. The tone tests touch no
 * files and stand outside that fixture. Writer failures are expected as PlatformError exceptions.
 */
#include <gtest/gtest.h>
#include <png.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "platform/errors.h"
#include "platform/headless/png_writer.h"
#include "platform/screen.h"
#include "platform/headless/wav_writer.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

class WritersTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The running test's name is part of the path, so two tests of this fixture never share a
        // directory even when they run at the same time.
        dir_ = fs::temp_directory_path() / ("kova-writers-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                                            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) { return (dir_ / name).string(); }
    fs::path dir_;
};

// A file that cannot be opened gives an empty string, not an error, so callers must check the size
// before reading at an offset.
std::string slurp(const std::string& p) {
    std::ifstream f(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(f), {});
}
// The casts to unsigned char stop bytes from 0x80 up being sign-extended into the higher bits.
// Nothing checks that at + 3 is inside the string.
uint32_t le32(const std::string& s, size_t at) {
    return uint32_t((unsigned char)s[at]) | uint32_t((unsigned char)s[at + 1]) << 8 |
           uint32_t((unsigned char)s[at + 2]) << 16 | uint32_t((unsigned char)s[at + 3]) << 24;
}
uint16_t le16(const std::string& s, size_t at) {
    return uint16_t((unsigned char)s[at] | (unsigned char)s[at + 1] << 8);
}

TEST_F(WritersTest, WavHeaderDescribesMono16BitPcm) {
    std::vector<int16_t> samples = {0, 1000, -1000, 32767, -32768};
    write_wav(path("t.wav"), samples, 22050);
    std::string f = slurp(path("t.wav"));
    // 44 header bytes plus 5 samples of 2 bytes. A wrong size stops the test here, before the
    // fixed offsets below are read.
    ASSERT_EQ(f.size(), 44u + 10u);
    EXPECT_EQ(f.substr(0, 4), "RIFF");
    // The RIFF size leaves out its own 8-byte chunk header: 54 - 8 = 46.
    EXPECT_EQ(le32(f, 4), f.size() - 8);
    EXPECT_EQ(f.substr(8, 8), "WAVEfmt ");
    EXPECT_EQ(le32(f, 16), 16u);
    EXPECT_EQ(le16(f, 20), 1);      // PCM
    EXPECT_EQ(le16(f, 22), 1);      // mono
    EXPECT_EQ(le32(f, 24), 22050u);
    EXPECT_EQ(le32(f, 28), 44100u); // bytes per second
    EXPECT_EQ(le16(f, 32), 2);
    EXPECT_EQ(le16(f, 34), 16);
    EXPECT_EQ(f.substr(36, 4), "data");
    EXPECT_EQ(le32(f, 40), 10u);
    EXPECT_EQ(int16_t(le16(f, 44 + 6)), 32767);
    EXPECT_EQ(int16_t(le16(f, 44 + 8)), -32768);
}

TEST_F(WritersTest, WavToAMissingDirectoryFails) {
    try {
        write_wav(path("no/such/dir/t.wav"), {}, 8000);
        FAIL();
    } catch (const PlatformError& e) {
        EXPECT_EQ(e.number, kErrDeviceIO);
    }
}

TEST(RenderTones, SquareWaveOfTheRightLengthAndPitch) {
    // 1000 Hz for 0.1 s at 8000 samples a second: 800 samples, 100 periods.
    auto s = render_tones({{5.0, 1000, 0.1}}, 8000);
    // The tone starts at 5.0 s, yet no 40000 samples of silence come before it: output begins with
    // the first tone.
    ASSERT_EQ(s.size(), 800u);
    int rising = 0;
    for (size_t i = 1; i < s.size(); ++i) rising += s[i - 1] < 0 && s[i] > 0;
    // The first period starts at sample 0, which has no sample before it to rise from, so 100
    // periods show 99 rises.
    EXPECT_EQ(rising, 99);
    EXPECT_GT(s[0], 0);
}

TEST(RenderTones, RestsAndGapsAreSilentAndLongGapsShortened) {
    // tone, 1 s gap, rest, then a tone after 100 s of nothing.
    std::vector<TimedTone> t = {{0, 500, 0.5}, {1.5, 0, 0.5}, {102, 500, 0.5}};
    auto s = render_tones(t, 1000, 5.0);
    // 0.5 tone + 1 gap + 0.5 rest + 5 (cut from 100) + 0.5 tone
    ASSERT_EQ(s.size(), 7500u);
    // Samples 500 to 6999 cover the 1 s gap, the 0.5 s rest and the 5 s left of the long gap.
    for (size_t i = 500; i < 7000; ++i) ASSERT_EQ(s[i], 0) << i;
    EXPECT_NE(s[7000], 0);
    EXPECT_TRUE(render_tones({}, 8000).empty());
}

TEST(RenderTones, TonesAboveTheFilesNyquistAreSilence) {
    // The Morse readout's 20 kHz rests at 22050 samples a second would
    // alias down to about 2 kHz; they are written as silence.
    auto s = render_tones({{0, 20000, 0.1}, {0.1, 800, 0.1}}, 22050);
    ASSERT_EQ(s.size(), 4410u);
    for (size_t i = 0; i < 2205; ++i) ASSERT_EQ(s[i], 0) << i;
    EXPECT_NE(s[2205], 0);
}

TEST_F(WritersTest, PngReadsBackWithSizeAndPaletteColours) {
    Framebuffer fb;  // 640x350 before any font is loaded
    fb.clear(1);
    fb.pset(0, 0, 14);
    // Marks in opposite corners would expose swapped axes or rows written upside down.
    fb.pset(639, 349, 12);
    write_png(path("s.png"), fb);

    FILE* f = std::fopen(path("s.png").c_str(), "rb");
    ASSERT_NE(f, nullptr);
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    // libpng reports a read error by jumping back to this setjmp with a non-zero value, which then
    // fails the assertion.
    ASSERT_EQ(setjmp(png_jmpbuf(png)), 0);
    png_init_io(png, f);
    png_read_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
    EXPECT_EQ(png_get_image_width(png, info), 640u);
    EXPECT_EQ(png_get_image_height(png, info), png_uint_32(fb.height()));
    EXPECT_EQ(png_get_color_type(png, info), PNG_COLOR_TYPE_PALETTE);
    png_colorp pal = nullptr;
    int n = 0;
    png_get_PLTE(png, info, &pal, &n);
    ASSERT_EQ(n, 16);
    for (int i = 0; i < 16; ++i) {
        uint32_t rgb = uint32_t(pal[i].red) << 16 | uint32_t(pal[i].green) << 8 | pal[i].blue;
        EXPECT_EQ(rgb, kPalette[size_t(i)]) << i;
    }
    png_bytepp rows = png_get_rows(png, info);
    // The identity transform leaves pixels packed as stored, so indexing a row by X relies on one
    // byte per pixel.
    EXPECT_EQ(rows[0][0], 14);
    EXPECT_EQ(rows[0][1], 1);
    EXPECT_EQ(rows[349][639], 12);
    // The palette and the rows belong to the info struct, so this must come after their last use.
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
}

TEST_F(WritersTest, PngRejectsAShortBufferAndAnUnwritablePath) {
    // A 4 by 4 picture needs 16 pixels; 15 is one short.
    EXPECT_THROW(write_png(path("x.png"), 4, 4, std::vector<uint8_t>(15), kPalette), PlatformError);
    EXPECT_THROW(write_png(path("no/dir/x.png"), 1, 1, {0}, kPalette), PlatformError);
}

}  // namespace
}  // namespace kova
