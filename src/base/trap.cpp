#include "base/trap.h"

#include "base/numbers.h"

namespace kova {

namespace {

void write_trap_text(App& app, std::string_view text, bool end_line) {
    app.plat.screen().print(text, end_line);
}

}  // namespace

TrapAction trap_decision(int number) {
    switch (number) {
    case kErrDeviceIO:
    case kErrCommBufferOverflow:
        return TrapAction::Repeat;
    case kErrBadFileNumber:
    case kErrFileNotFound:
    case kErrBadFileName:
    case kErrInputPastEnd:
        return TrapAction::Skip;
    default:  // syntax error, illegal function call outside the mode choice, anything else
        return TrapAction::Crash;
    }
}

void close_file_channels(App& app) {
    app.trap.file3.reset();
    app.trap.file5.reset();
}

TrapAction handle_error(App& app, int number) {
    Framebuffer& s = app.plat.screen();
    app.trap.last_error = number;
    s.locate(1, 60);
    TrapAction action = trap_decision(number);
    if (action == TrapAction::Repeat) {
        if (number == kErrDeviceIO) write_trap_text(app, "  I/O-glitch-", false);
        else if (!app.settings.gps_present) write_trap_text(app, " Comm-buffer-overflow", false);
        return action;
    }
    if (!app.settings.beeps_off) {
        app.plat.tone(800, 3);
        app.plat.tone(400, 3);
    }
    const char* tag = nullptr;
    if (number == kErrFileNotFound) tag = "-NotFound";
    if (number == kErrBadFileNumber) tag = "-Bad#";
    if (number == kErrBadFileName) tag = "-BadName";
    if (tag) {
        write_trap_text(app, app.trap.current_file + tag, true);
        close_file_channels(app);
    }
    if (action == TrapAction::Skip) return action;
    if (number == kErrSyntax) write_trap_text(app, "SYNTAX-error", true);
    crash_report(app, number);
}

void crash_report(App& app, int number) {
    Framebuffer& s = app.plat.screen();
    close_file_channels(app);
    // Every channel is closed, the serial ones too; a close that fails is
    // not handled here.
    if (app.channels.tnc) app.channels.tnc->close();
    if (app.channels.inst) app.channels.inst->close();
    app.channels.tnc.reset();
    app.channels.inst.reset();

    const CrashValues& v = app.trap.crash;
    auto zoned = [&](std::string_view label, std::initializer_list<double> values) {
        s.print(label);
        for (double x : values) {
            s.next_zone();
            s.print(number_display(x));
        }
        s.newline();
    };
    s.newline();
    s.print("KOVA error number = " + number_display(number) + ".  Here are Variables:", true);
    auto row = [](const int* r) { return r ? double(*r) : 0.0; };
    zoned("LM,PM:", {row(v.current_latest), row(v.current_posits)});
    zoned("a,I,J,K:", {v.work, v.loop_index, v.call_len, v.header_end});
    zoned("X,Y,X1,Y1", {v.x, v.y, v.x1, v.y1});
    s.print("A$" + v.input, true);
    s.print("Program crashed.  Sorry.  Hit RETURN to return to DOS? ");
    // The terminal hears of it too: a window may be gone before it is read.
    app.plat.tell_terminal("the program crashed with error number " + std::to_string(number) +
                           " (the crash report is on the screen; press Enter there to end). The station's "
                           "last situation is in BACKUP.BK when it was saved before.");
    app.plat.input_line();
    throw ProgramExit{1};
}

namespace {

// False when the platform refuses the mode (illegal function call); every
// other failure takes the general handling, so a device error asks again.
bool try_screen_mode(App& app, ScreenMode mode) {
    bool refused = false;
    guarded(app, [&] {
        try {
            app.plat.set_screen_mode(mode);
        } catch (const PlatformError& e) {
            if (e.number != kErrIllegalFunctionCall) throw;
            refused = true;
        }
    });
    return !refused;
}

}  // namespace

void choose_screen_mode(App& app) {
    if (try_screen_mode(app, ScreenMode::Ega640x350)) {
        app.geo = geometry_for(ScreenMode::Ega640x350);
        return;
    }
    // The marker and geometry become CGA before the second attempt.
    app.geo = geometry_for(ScreenMode::Cga640x200x16);
    if (try_screen_mode(app, ScreenMode::Cga640x200x16)) return;
    // Only the two-colour mode is left; its refusal is not caught.
    app.plat.set_screen_mode(ScreenMode::Cga640x200x2);
    app.geo = geometry_for(ScreenMode::Cga640x200x2);
}

}  // namespace kova
