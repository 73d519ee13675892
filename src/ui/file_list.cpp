/*
 * Prints the names that match a wildcard as a table, in the order the platform returns them.
 */
#include "ui/file_list.h"

#include <string>
#include <vector>

#include "base/app.h"
#include "base/numbers.h"
#include "base/trap.h"

namespace kova {

namespace {

constexpr int kNameColumn = 16;  // width of one name in a listing
constexpr int kNamesPerRow = 5;

}  // namespace

void print_file_names(App& app, std::string_view wildcard) {
    Framebuffer& s = app.plat.screen();
    std::vector<std::string> names;
    guarded(app, [&] { names = app.plat.list_files(wildcard); });
    int n = 0;
    for (const std::string& name : names) {
        s.print(pad(name, kNameColumn));
        if (++n % kNamesPerRow == 0) s.newline();
    }
    // Seven names leave a second row of two that must still be ended; five or none do not.
    if (n % kNamesPerRow != 0) s.newline();
}

}  // namespace kova
