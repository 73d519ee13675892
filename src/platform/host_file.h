#pragma once
// A whole file read by its path on this machine, outside the station
// directory's file channels: the simulated devices' traffic files.
#include <memory>
#include <optional>
#include <string>

namespace kova {

// The file's bytes; nullopt when it cannot be read.
std::optional<std::string> read_host_file(const std::string& path);

// The same file read a line at a time as it is used (a file that never
// ends, /dev/zero, costs no more than its next line): each line without
// its CR LF or LF. A line longer than kMaxFileLine ends the file there.
class HostLines {
public:
    explicit HostLines(const std::string& path);
    ~HostLines();
    HostLines(const HostLines&) = delete;
    HostLines& operator=(const HostLines&) = delete;
    bool ok() const;
    // The next line; nullopt at the end.
    std::optional<std::string> next();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kova
