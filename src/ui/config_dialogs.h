#pragma once
// The configuration's questions and notices: the first-run dialogue, the
// period questions (Alt-S), Alt-C's save or delete, the values the file
// refused and the UTC offset warning at start. The file and the answers'
// steps are files/config.h and files/first_run.h.
namespace kova {

struct App;

// The first-run questions; ends with the own row set to the call sign and
// the default position and the map drawn.
void first_run_dialogue(App& app);
// The refresh-period and posit-period questions (also Alt-S).
void ask_periods(App& app);

// Alt-C: save (with an optional new extension) or delete the file.
void configuration_key(App& app);
void save_configuration(App& app);

// After reading the file: each refused value on row 25, long enough to be read.
void show_config_notes(App& app);
// At start: the warning on row 25 and the terminal when the configured UTC
// offset is not the machine's (reports would carry a wrong time).
void warn_utc_offset(App& app);

}  // namespace kova
