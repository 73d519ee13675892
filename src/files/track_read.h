#pragma once
// Reading track history files back: each line a station record, as the
// track history writer left it or as an operator joined several files.
#include <optional>
#include <string>
#include <string_view>

namespace kova {

struct TrackPoint {
    std::string call;          // columns 1-9, trailing blanks removed
    int day = 0, hour = 0, minute = 0;  // the receive time DDHHMM, local
    // Degrees, longitude west positive; in double precision, so that an
    // export gives the hundredths of a minute as written.
    double lat = 0, lon = 0;
    bool killed = false;       // "_" in column 34: a killed object
    // Column 34 ("/" primary, "\\" alternate, or an overlay digit or capital
    // letter on the alternate table; "/" for a killed object) and 44.
    char table = '/';
    char symbol = ' ';
};
// "symbol > (primary table)", "symbol # (alternate table, overlay S)".
std::string symbol_description(const TrackPoint& p);

// The point of one line; nullopt for a line that is no station record with
// a time and a position (blank, cut short, at 0, 0 "0000.00N/00000.00W", a
// hemisphere letter that is neither N/S nor E/W, a time that is no time).
std::optional<TrackPoint> track_point(std::string_view line);
// The same, but a record at 0, 0 (no position) is one too: the replay shows
// it on row 25 without plotting it.
std::optional<TrackPoint> track_record(std::string_view line);

}  // namespace kova
