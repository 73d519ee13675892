#include "base/screen_state.h"

#include <array>

namespace kova {

namespace {
constexpr std::array<std::string_view, 13> kDisplayModeTexts = {
    "OTHR", "MAP", "LATEST", "POSITS", "ALL", "DIGIS", "WHEN", "HELP1", "HELP2", "HELP3", "INFO", "VIA", "MAIL"};
// One text for each mode, in the enum's order.
static_assert(kDisplayModeTexts.size() == size_t(DisplayMode::Mail) + 1);
}  // namespace

std::string_view display_mode_text(DisplayMode m) { return kDisplayModeTexts[size_t(m)]; }

}  // namespace kova
