#include "files/file_out.h"

namespace kova {

// Through the platform's safe writer: a temporary file flushed and
// renamed over the old one, so a failure or a crash mid-write leaves the
// old file whole.
void write_whole_file(Platform& plat, std::string_view name, std::string_view content) {
    auto out = plat.replace_file(name);
    out->write(content);
    out->close();
}

}  // namespace kova
