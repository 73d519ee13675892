#pragma once
// Track history files (.HST) as GPX 1.1 tracks or KML placemarks, for other
// mapping programs: one track per call sign, every point with its time.
// Streamed: memory does not grow with the files (a scratch file of the
// platform holds the points between reading and writing).
#include <functional>
#include <optional>
#include <string_view>
#include <string>
#include <vector>

#include "platform/platform.h"

namespace kova {

enum class ExportFormat { Gpx, Kml };

struct ExportRequest {
    ExportFormat format = ExportFormat::Gpx;
    std::vector<std::string> files;  // names in the station directory; empty: every *.HST
    // The records carry only day, hour and minute. The year and month are
    // those of each file's last change (a day after that one belongs to the
    // month before), unless given here.
    int year = 0, month = 0;
    double utc_offset = 0;           // hours the records' local time is ahead of UTC
    // Takes the document as it is made, a piece at a time; false when it
    // could not. Nothing is handed over when a file cannot be read.
    std::function<bool(std::string_view)> write;
    // How far the export is, 0 to 1, now and then.
    std::function<void(double)> progress;
};

struct ExportResult {
    int code = 0;                    // 0 written, 1 a file could not be read or the document not written
    std::vector<std::string> notes;  // what went wrong or was passed over
};

ExportResult export_tracks(Platform& plat, const ExportRequest& req);

// xsd:dateTime of a record time in the given month; nullopt when that day
// does not exist there.
std::optional<std::string> point_time(int year, int month, int day, int hour, int minute, double utc_offset);

}  // namespace kova
