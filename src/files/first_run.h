#pragma once
// The first-run and period answers taken into the settings, one answer at
// a time: each step says which question comes next. The questions
// themselves are asked in ui/config_dialogs.h.
#include <string_view>

#include "base/app.h"

namespace kova {

// The path the first run offers with --standard-reports.
inline constexpr const char* kStandardPath = "WIDE1-1,WIDE2-1";

// In the order the first run asks them; the two periods are also Alt-S.
enum class SetupQuestion {
    Call,            // the call sign (also sets the ports' and the TNC's defaults)
    TncPort,         // COM1, COM2 or none
    TncSpeed,
    Band,            // HF or VHF
    ReportPath,      // only with today's report forms
    InstrumentPort,  // COM1, COM2 or none for GPS/LORAN/WX/DF
    InstrumentKind,  // weather station, DF unit or GPS/LORAN
    RainGauge,
    NmeaSpeed,
    RefreshPeriod,
    PositPeriod,     // not asked with a weather station (720 s)
    UtcOffset,       // asked again until it is blank or a number
    Done,            // the own row set at the default position
};

struct SetupStep {
    SetupQuestion next;
    // The instrument answer named the TNC's port: the instrument is ignored.
    bool port_conflict = false;
};

// Takes the answer to question q and says what follows.
SetupStep take_setup_answer(App& app, SetupQuestion q, std::string_view answer);

inline bool is_period_question(SetupQuestion q) {
    return q == SetupQuestion::RefreshPeriod || q == SetupQuestion::PositPeriod;
}

}  // namespace kova
