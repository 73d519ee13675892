// Random answers to the first-run questions (one answer a line): whatever
// is typed, the settings mean what they should: a call sign of 9 upper-case
// characters, ports that are COM1:, COM2: or NONE, periods at their
// minimums and finite, a UTC offset inside -12..12, XMT off without a TNC.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/numbers.h"
#include "base/trap.h"
#include "files/config.h"
#include "ui/config_dialogs.h"
#include "support/fake_platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static kova::test::FakePlatform plat;
    plat.keys.clear();
    plat.answered_rows.clear();  // the test double's records would grow run after run
    plat.tones.clear();
    // Out of answers, a question waits for ever: the run ends after a few
    // thousand waits (the map drawn at the end waits only a few times).
    plat.max_waits = plat.waits + 5000;
    kova::App app(plat);
    kova::choose_screen_mode(app);
    app.settings.default_tail = " 241200 z241200/0000.00N/00000.00W/Default Posit";
    std::string text(reinterpret_cast<const char*>(data), size);
    size_t start = 0;
    int answers = 0;
    while (start <= text.size() && answers < 40) {
        size_t nl = text.find('\n', start);
        if (nl == std::string::npos) nl = text.size();
        plat.type_line(text.substr(start, nl - start));
        ++answers;
        start = nl + 1;
    }
    try {
        kova::first_run_dialogue(app);
    } catch (const kova::ProgramExit&) {
        return 0;  // ran out of answers while it still asked
    }
    const kova::Settings& s = app.settings;
    if (s.own_call.size() != 9 || kova::upper(s.own_call) != s.own_call) __builtin_trap();
    for (const std::string* p : {&s.tnc_port, &s.inst_port})
        if (*p != "COM1:" && *p != "COM2:" && *p != "NONE") __builtin_trap();
    if (!std::isfinite(s.refresh_period) || s.refresh_period < 4) __builtin_trap();
    if (!std::isfinite(s.posit_period) || s.posit_period < 20) __builtin_trap();
    if (!(s.utc_offset > -12 && s.utc_offset < 12)) __builtin_trap();
    if (!s.tnc_present && s.xmt) __builtin_trap();
    if (app.tables.posits.record(0).size() != size_t(kova::kPositsWidth)) __builtin_trap();
    return 0;
}
