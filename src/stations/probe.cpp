/*
 * Answers look-ups by list name in any case: WHEN is built here from the hour table, other names
 * go to the table functions.
 */
#include "stations/probe.h"

#include "base/numbers.h"
#include "stations/tables.h"

namespace kova {

std::optional<std::string> TableProbe::record(std::string_view list, int index) {
    const StationTables& t = app_.tables;
    if (upper(list) == "WHEN") {
        if (index < 0 || index > kHourSlotLast) return std::nullopt;
        std::string r;
        // Column 0 is included, so three LATEST rows give four numbers.
        for (int j = 0; j <= t.latest.count(); ++j) r += number_display(when_count(t, index, j));
        return rtrim(r);
    }
    return table_record(t, upper(list), index);
}

int TableProbe::count(std::string_view list) {
    if (upper(list) == "WHEN") return app_.tables.hour_slot;
    return table_count(app_.tables, upper(list));
}

}  // namespace kova
