/*
 * Turns a colour number into its name through a table whose order must match the constants in the
 * header; a number outside the table gives an empty view.
 */
#include "base/colours.h"

#include <array>

namespace kova {

namespace {
constexpr std::array<std::string_view, kColourCount> kColourNames = {
    "black",     "blue",       "green",      "cyan",      "red",           "magenta", "brown",  "light grey",
    "dark grey", "light blue", "light green", "light cyan", "light red", "light magenta", "yellow", "white"};
}  // namespace

std::string_view colour_name(int colour) {
    return colour >= 0 && colour < kColourCount ? kColourNames[size_t(colour)] : std::string_view{};
}

}  // namespace kova
