#pragma once
// Maidenhead locators ("grid squares"): the locator of a position, and the
// grid-square report "[" + 4 or 6 locator characters + "]" turned into an
// ordinary position text with the digits it does not give blanked.
#include <optional>
#include <string>
#include <string_view>

namespace kova {

// Six characters for a latitude and a west-positive longitude.
std::string cursor_locator(float lat, float west_lon);

inline constexpr std::string_view kGridComment4 = "Grid SQ rept (not shown below 128 mi)";
inline constexpr std::string_view kGridComment6 = "?Grid SQ rept (not shown below 8 mi)";
// Map ranges below which plotting hides such a station ("G" and "?").
constexpr double kGridThreshold4 = 128;
constexpr double kGridThreshold6 = 8;

enum class GridForm { None, Four, Six };

// Which report the field holds, k being the position before the "[": "]"
// at k+6 is a 4-character report, else "]" at k+8 a 6-character one. When
// both hold "]" the 4-character reading wins: the locator ended at k+6 and
// its subsquare would be "]". Position decoding and the decoder both ask
// here so that they agree.
GridForm grid_report_form(std::string_view field, int k);

struct GridReport {
    std::string position;  // 19-character position text, precision blanked
    std::string comment;   // its first character becomes the symbol
    double threshold = 0;  // smallest map range that shows the station
};

// The position, comment and display threshold of the report at k of the
// field, spread a little by the sender's 9-character call; nullopt when the
// field holds no grid-square report there.
std::optional<GridReport> decode_grid_report(std::string_view field, int k, std::string_view call);

}  // namespace kova
