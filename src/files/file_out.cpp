#include "files/file_out.h"

namespace kova {

void write_whole_file(Platform& plat, std::string_view name, std::string_view content) {
    auto out = plat.create(name);
    out->write(content);
    out->close();
}

void append_whole_text(Platform& plat, std::string_view name, std::string_view content) {
    auto out = plat.append(name);
    out->write(content);
    out->close();
}

}  // namespace kova
