#include "platform/host_file.h"

#include <fstream>

#include "platform/platform.h"
#include <sstream>

namespace kova {

std::optional<std::string> read_host_file(const std::string& path) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return std::nullopt;
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

struct HostLines::Impl {
    std::ifstream in;
    size_t max_line = kMaxFileLine;
    bool too_long = false;
};

HostLines::HostLines(const std::string& path, size_t max_line) : impl_(std::make_unique<Impl>()) {
    impl_->max_line = max_line;
    impl_->in.open(path, std::ios::binary);
}

HostLines::~HostLines() = default;

bool HostLines::ok() const { return bool(impl_->in.is_open()); }

bool HostLines::too_long() const { return impl_->too_long; }

std::optional<std::string> HostLines::next() {
    if (impl_->too_long) return std::nullopt;
    // From the stream's buffer: a get() of the stream for each character
    // cost more than the rest of a simulated feed's line.
    std::streambuf& in = *impl_->in.rdbuf();
    constexpr int kEnd = std::char_traits<char>::eof();
    std::string line;
    int c = in.sbumpc();
    if (c == kEnd) return std::nullopt;
    for (; c != kEnd && c != '\n'; c = in.sbumpc()) {
        // A line without end (/dev/zero) ends the file there.
        if (line.size() >= impl_->max_line) {
            impl_->too_long = true;
            return std::nullopt;
        }
        line += char(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

}  // namespace kova
