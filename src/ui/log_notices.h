#pragma once
// What the track history and beacon log writers had to tell, shown: the
// file's name behind the text cursor, a failure on row 25 (held there a
// while against reception), the panel's LOG mark, the beep.
#include "files/track_log.h"

namespace kova {

struct App;

// Shows them in the order they happened (a failure's row-25 line moves the
// text cursor, and a name that follows is printed behind it).
void show_log_notices(App& app, const LogNotices& notices);

}  // namespace kova
