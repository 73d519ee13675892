/*
 * Copies a file's bytes through a string stream; an empty file gives an empty string, not nullopt.
 */
#include "platform/host_file.h"

#include <fstream>
#include <sstream>

namespace kova {

std::optional<std::string> read_host_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

}  // namespace kova
