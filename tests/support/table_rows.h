#pragma once
// Setting up the station lists row by row, as a fixture writes them: a row
// past the count is made (blank) first, so rows may be written before the
// count is set, as with fixed arrays.
#include "base/numbers.h"
#include "stations/tables.h"

namespace kova {

// The lists' limits at the default size.
inline constexpr TableSizes kDefaultSize{};

template <class Row>
Row& row(StationList<Row>& list, int slot) {
    if (slot > list.count()) list.resize(slot);
    return list[slot];
}

template <class Row>
void set_row(StationList<Row>& list, int slot, std::string rec) {
    if (slot > list.count()) list.resize(slot);
    list.set_record(slot, std::move(rec));
}

}  // namespace kova

namespace kova {

// A WHEN cell to set: the hour of hour slot s for j = 0, else LATEST slot
// j's count (the row made first when past the count).
inline int16_t& when_cell(StationTables& t, int s, int j) {
    if (j == 0) return t.slot_hour[s];
    return row(t.latest, j).when[s];
}

// Writes text into a record's columns from col, as put_columns does.
template <class Row>
void put_record(StationList<Row>& list, int slot, int col, std::string_view text) {
    if (slot == 0) return put_columns(list.own_record(), col, text);
    if (slot > list.count()) list.resize(slot);
    list.edit_record(slot, [&](std::string& r) { put_columns(r, col, text); });
}

}  // namespace kova
