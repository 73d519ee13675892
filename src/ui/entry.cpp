#include "ui/entry.h"

#include "base/app.h"
#include "base/colours.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "stations/tables.h"

namespace kova {

bool refuse_when_full(App& app) {
    if (!tables_full(app.tables)) return false;
    write_at(app, kPromptRow, 1, kArraysFullText);
    prompt_box_frame(app, kLightRed);
    return true;
}

// Manual entry is not built yet: the dialogue is not run and the entry
// stays as it is.
void change_entry(App&, int) {}

}  // namespace kova
