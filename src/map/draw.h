#pragma once
// The redraw of the map window: the vector lines and place labels of the
// current slot, the scale bar, the features-off caption and the
// track-memory indicator; and the first-run hint.
#include <optional>
#include <string>
#include <string_view>

#include "base/app.h"
#include "map/projection.h"
#include "base/screen_areas.h"

namespace kova {

// A map is never enlarged beyond about 31 pixels per map unit: the range
// is doubled while 320 / scale exceeds it. A slot without a usable scale
// leaves the range alone.
double never_enlarge(double window_range, double scale);

// Where a label is printed, or nullopt when it is not. Y and X are its
// projected point; the text ends just left of it.
struct LabelPlace {
    int row = 0, col = 0;
    std::string text;  // trailing blanks removed
};
std::optional<LabelPlace> label_place(std::string_view text, double max_range, double window_range, double x,
                                      double y, double v, bool labels_on);
// The same test of room for any text as it stands (map names on their
// borders too): rows of 14 v pixels, the text ending just left of X.
std::optional<LabelPlace> text_place(std::string text, double x, double y, double v);

// The colour and pen a vector attribute record leaves: hidden by the
// switched-off features (tested on the colour as given), then dimmed while
// Dim or borders mode is on.
VectorPen attribute_pen(int colour, const DisplayFlags& flags, bool borders);

// The display flags as the features-off caption wants them.
FeatureFlags feature_flags(const DisplayFlags& flags);

// "Track Memory is" N "% full." for a number of track-history entries.
std::string track_memory_text(int entries);

// A line between two projected points, cut to the screen first (so that far
// points cost nothing and stay on their true line).
void draw_map_line(Framebuffer& scr, double x1, double y1, double x2, double y2, int colour);

// Redraws the map window from the current slot (set by the show).
void redraw_map_window(App& app);
// The place labels of the current slot over the present picture.
void draw_map_labels(App& app);
// The vector records of the current slot with the present factors.
void draw_vectors(App& app);
void scale_bar(App& app);
void track_memory_indicator(App& app);
void first_run_hint(App& app);
// Takes the hint off the map once the own station is placed.
void clear_first_run_hint(App& app);

}  // namespace kova
