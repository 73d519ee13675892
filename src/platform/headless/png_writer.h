#pragma once
// Screenshots of the framebuffer as palette PNG files.
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace kova {

class Framebuffer;

// Writes width x height colour numbers (0..15, row by row) as an indexed PNG
// with the given palette (0xRRGGBB). Throws PlatformError 57 on failure.
void write_png(const std::string& path, int width, int height, const std::vector<uint8_t>& pixels,
               const std::array<uint32_t, 16>& palette);

// The whole graphics page in the standard palette.
void write_png(const std::string& path, const Framebuffer& screen);

}  // namespace kova
