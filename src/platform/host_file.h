#pragma once
// A whole file read by its path on this machine, outside the station
// directory's file channels: the simulated devices' traffic files.
#include <optional>
#include <string>

namespace kova {

// The file's bytes; nullopt when it cannot be read.
std::optional<std::string> read_host_file(const std::string& path);

}  // namespace kova
