/*
 * Turns a buffer of palette indices into an 8-bit indexed PNG through libpng. The Framebuffer
 * overload passes its size, pixels and kPalette to the general one, which checks the size, opens
 * the file, builds a masked copy with row pointers, and then writes header, palette and image in
 * that order. Bad sizes and failures to open, write or flush leave as PlatformError.
 */
#include "platform/headless/png_writer.h"

#include <png.h>

#include <cstdio>
#include <memory>

#include "platform/errors.h"
#include "platform/screen.h"

namespace kova {

void write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
               const std::array<uint32_t, 16>& palette) {
    // The sign is tested first: a negative width cast to size_t would become a huge number. A
    // buffer larger than needed passes, and its tail is ignored.
    if (width <= 0 || height <= 0 || pixels.size() < size_t(width) * size_t(height))
        throw PlatformError(kErrIllegalFunctionCall, "png: pixel buffer does not match the size");
    const size_t w = size_t(width), h = size_t(height);
    std::unique_ptr<FILE, int (*)(FILE*)> f(std::fopen(path.c_str(), "wb"), &std::fclose);
    if (!f) throw PlatformError(kErrDeviceIO, "cannot write " + path);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        throw PlatformError(kErrDeviceIO, "png: out of memory");
    }
    // Everything with a destructor exists before setjmp: libpng's error exit
    // jumps over the frames in between.
    // Colour numbers above 15 would index outside the palette; the
    // framebuffer never holds them, but a bad buffer must not make a bad file.
    std::vector<uint8_t> clean(pixels.begin(), pixels.begin() + ptrdiff_t(w * h));
    for (uint8_t& p : clean) p &= 15;
    std::vector<png_bytep> rows(h);
    for (size_t y = 0; y < h; ++y) rows[y] = clean.data() + y * w;
    // setjmp returns 0 on the direct call. An error inside the libpng calls below comes back here
    // with another value, and the throw then unwinds normally and closes the file.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        throw PlatformError(kErrDeviceIO, "cannot write " + path);
    }
    png_init_io(png, f.get());
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8, PNG_COLOR_TYPE_PALETTE,
                 PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    std::array<png_color, 16> pal;
    for (size_t i = 0; i < pal.size(); ++i)
        pal[i] = {png_byte(palette[i] >> 16), png_byte(palette[i] >> 8), png_byte(palette[i])};
    png_set_PLTE(png, info, pal.data(), int(pal.size()));
    png_write_info(png, info);
    png_write_image(png, rows.data());
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    // The last bytes may still sit in stdio's buffer, and the deleter drops what fclose returns,
    // so a full disk has to be noticed here.
    if (std::fflush(f.get()) != 0) throw PlatformError(kErrDeviceIO, "cannot write " + path);
}

void write_png(const std::string& path, const Framebuffer& screen) {
    write_png(path, screen.width(), screen.height(), screen.pixels(), kPalette);
}

}  // namespace kova
