#pragma once
// The listing of file names on the reload and replay screens.
#include <string_view>

namespace kova {

struct App;

// The names matching wildcard, five to a row from the text cursor on.
void print_file_names(App& app, std::string_view wildcard);

}  // namespace kova
