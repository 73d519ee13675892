// The help screens are not built yet: nothing is paged or shown.
#include "ui/help.h"

namespace kova {

void page_screen_help(App&, int) {}
void path_notes(App&) {}

}  // namespace kova
