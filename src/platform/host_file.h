#pragma once
// A whole file read by its path on this machine, outside the station
// directory's file channels: the simulated devices' traffic files.
#include <memory>
#include <optional>
#include <string>

#include "platform/platform.h"

namespace kova {

// The file's bytes; nullopt when it cannot be read.
std::optional<std::string> read_host_file(const std::string& path);

// The same file read a line at a time as it is used (a file that never
// ends, /dev/zero, costs no more than its next line): each line without
// its CR LF or LF. A line longer than max_line ends the file there, and
// too_long() says so.
class HostLines {
public:
    explicit HostLines(const std::string& path, size_t max_line = kMaxFileLine);
    ~HostLines();
    HostLines(const HostLines&) = delete;
    HostLines& operator=(const HostLines&) = delete;
    bool ok() const;
    bool too_long() const;
    // The next line; nullopt at the end.
    std::optional<std::string> next();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kova
