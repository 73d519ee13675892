#pragma once
// The traffic record (--record FILE): every line heard from the TNC and
// every line sent to it, with the seconds since the TNC was first opened,
// in the form of the traffic files that sim:tnc:FILE plays back: heard
// lines as "SECONDS LINE", sent lines and prompts without a line end as
// comments ("# SECONDS sent: ..."), which the playback passes over.
#include <memory>
#include <string>

#include "platform/platform.h"

namespace kova {

struct FilesState;

// The channel with a recorder in front of it. The file is appended to,
// line by line as each line is complete, so a crash loses nothing written
// before it; a record already in the file is continued a minute after its
// last line, so that playing the file plays the runs one after the other.
std::unique_ptr<SerialChannel> record_traffic(Platform& plat, FilesState& files,
                                              std::unique_ptr<SerialChannel> inner);

// The last time of a traffic file's text; 0 when it has none.
double last_traffic_time(const std::vector<std::string>& lines);

}  // namespace kova
