#pragma once
// The one error trap: every failure the platform reports is settled here by
// its error number: the failed operation is repeated, skipped, or the
// program ends with the crash report.
#include <utility>

#include "base/app.h"

namespace kova {

enum class TrapAction { Repeat, Skip, Crash };

// The table's decision for an error number.
TrapAction trap_decision(int number);

// A device that keeps failing would otherwise be repeated for ever: after
// this many repeats of one operation the trap skips it instead.
constexpr int kMaxRepeats = 50;

// Records the error as the last error and does what the table says on the
// screen and speaker; for a crash it shows the crash report and ends the
// program (throws ProgramExit). Returns Repeat or Skip.
TrapAction handle_error(App& app, int number);

// The crash report; ends the program.
[[noreturn]] void crash_report(App& app, int number);

// Runs op under the trap. Returns true when op completed, false when it was
// skipped.
template <class F>
bool guarded(App& app, F&& op) {
    for (int repeats = 0;; ++repeats) {
        try {
            std::forward<F>(op)();
            return true;
        } catch (const PlatformError& e) {
            app.trap.last_cause = e.cause.empty() ? std::string(e.what()) : e.cause;
            TrapAction a = handle_error(app, e.number);
            // Bounded: a port that reports a device error on every try is
            // skipped after kMaxRepeats repeats instead of hanging the loop.
            if (a == TrapAction::Repeat && repeats < kMaxRepeats) continue;
            return false;
        }
    }
}

// Chooses the graphics mode with its fall-backs (640x350, then 640x200 in 16
// colours, then in two colours) and takes the geometry of the chosen mode.
// A refusal of the last mode is not caught.
void choose_screen_mode(App& app);

// The file channels 3 and 5 closed (harmless when they are not open).
void close_file_channels(App& app);

}  // namespace kova
