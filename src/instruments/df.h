#pragma once
// DF bearings and beam headings: the Doppler DF unit's samples on the
// instrument port and the operator's beam heading (Ctrl-B), both written
// into the own record from column 44 on with the DF symbol, so that the own
// position report carries them and the map draws a line along the bearing.
// A temporary beam heading is cancelled at the first hour change after three
// hours.
#include <optional>
#include <string>
#include <string_view>

namespace kova {

struct App;

// The DF field's places in a station record: the bearing stands where the
// course does, hits * 100 + quality where the speed does.
namespace df_col {
constexpr int kSymbol = 44;   // "\"
constexpr int kBearing = 45;  // 45-47
constexpr int kText = 45;     // the 7 characters bearing/hits 0 quality
constexpr int kTextLen = 7;
constexpr int kTail = 52;     // the words after the field
}  // namespace df_col

constexpr int kDfBacklog = 254;         // at this many waiting, 80 at a time are dropped
constexpr int kDfDiscard = 80;
constexpr double kHeadingLifetime = 10800;  // a temporary heading's seconds
constexpr double kHeadingInterval = 5;      // the own report's interval after a heading

inline constexpr std::string_view kDopplerTail = "/Doppler DF Bearing/Quality ";
inline constexpr std::string_view kBeamTail = "/DF Bearing & Quality       ";
inline constexpr std::string_view kHeadingCancelled = "Beam heading canceled after 3 hours";
inline constexpr std::string_view kHeadingQuestion = "Beam Heading? ";
inline constexpr std::string_view kQualityQuestion = "Enter 1 to 8 Quality (8)? _";
inline constexpr std::string_view kPermanenceQuestion =
    "(P)ermanent  or  (T)emporary (canceled after 3 hrs)(T)? _";
inline constexpr std::string_view kWxOffNotice =
    "Your WX reporting is NOW OFF.  You must ReSTART KOVA to resume WX reporting...";

// The direction of one sample in sixteenths of a circle clockwise from
// north: "@" to "O" give 0 to 15, "`" to "o" count anticlockwise (16 to 1);
// nothing for any other character.
std::optional<int> df_sample_value(char c);

// The samples summed as unit vectors: north (sine) and east (cosine)
// components of the mathematical angle, and how many samples there were.
struct DfSums {
    double north = 0, east = 0;
    int n = 0;
};
DfSums df_sums(std::string_view samples);

// A bearing from the sums: whole degrees (0 to 360), hits (samples per
// refresh period, at most 8), quality (0 to 8, 8 only when all samples
// agree) and the 7-character text "bearing/hits0quality".
struct DfBearing {
    int bearing = 0, hits = 0, quality = 0;
    std::string text;
};
std::optional<DfBearing> df_bearing(const DfSums& sums, double refresh_period);

// The heading's 3 characters for a typed answer: "000" for an empty one or
// 0 (nothing is stored then), nothing for an answer that is no bearing.
std::optional<std::string> beam_heading_text(std::string_view answer);

// The main loop's DF poll: reads the samples that wait and writes their
// bearing into the own record; the bearing's text (shown by
// map/instrument_show.h), nothing when the samples gave none.
std::optional<std::string> poll_df(App& app);
// The beam heading's steps (Ctrl-B asks, ui/instrument_keys.h): the
// heading (3 characters) and the quality key ("1".."8", anything else
// stores 000) into the own record; the 3-hour cancel armed from now, or
// disarmed for a permanent heading; weather reporting ended for the run,
// true when it was on.
void store_beam_heading(App& app, std::string_view heading, std::string_view quality_key);
void arm_heading_cancel(App& app, bool permanent, double now);
bool end_weather_for_heading(App& app);
// The hour roll-over's test: a temporary heading set more than three hours
// ago is cancelled.
void cancel_old_heading(App& app);

}  // namespace kova
