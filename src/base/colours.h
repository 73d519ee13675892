#pragma once
// The sixteen colours of the screen by name, in the numbering the screen
// and the map files use.
#include <string_view>

namespace kova {

constexpr int kBlack = 0, kBlue = 1, kGreen = 2, kCyan = 3, kRed = 4, kMagenta = 5, kBrown = 6,
              kLightGrey = 7, kDarkGrey = 8, kLightBlue = 9, kLightGreen = 10, kLightCyan = 11,
              kLightRed = 12, kLightMagenta = 13, kYellow = 14, kWhite = 15;
constexpr int kColourCount = 16;

}  // namespace kova
