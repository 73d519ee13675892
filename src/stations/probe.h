#pragma once
// What scenario scripts see of the tables: POSITS, LATEST, ALL and TRACK
// records with their counts, and the WHEN table by hour slot.
#include "base/app.h"

namespace kova {

class TableProbe : public Platform::Probe {
public:
    explicit TableProbe(App& app) : app_(app) {}
    // "WHEN" slot s: the slot's hour and its counts for LATEST rows 1..count,
    // each in display form.
    std::optional<std::string> record(std::string_view list, int index) override;
    // "WHEN": the current hour slot.
    int count(std::string_view list) override;

private:
    App& app_;
};

}  // namespace kova
