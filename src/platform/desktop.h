#pragma once
// The start from the desktop: no terminal to read standard error, so what
// the program has to say before its window works goes into a window too.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace kova {

// Standard input or standard error is a terminal: someone reads what the
// program says there.
bool started_from_terminal();

// DISPLAY or WAYLAND_DISPLAY names a window system to open windows on.
bool display_present();

// A reason the program cannot start: on standard error (after "kova: ")
// and, when a display is there and no terminal watches, in a message
// window that waits for its button.
void tell_start_failure(std::string_view text);

// Keeps what libraries print on standard error by themselves (SDL's video
// and sound drivers, ALSA, Wayland: "XDG_RUNTIME_DIR is invalid ...") out of
// the user's way while it lives; the program's own messages say what
// matters. Not for code that may print a message of the program's own.
class QuietStderr {
public:
    QuietStderr();
    ~QuietStderr();
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_ = -1;
};

// Runs ARGV (a program looked up on the PATH) with standard input closed
// and calls line() with each line of its output (standard output and
// error; a carriage return ends a line too); idle() runs about every tenth
// of a second while the program works. Returns its exit status, 127 when it
// could not be started, 128 + N when signal N ended it.
int run_tool(const std::vector<std::string>& argv, const std::function<void(std::string_view)>& line,
             const std::function<void()>& idle);

}  // namespace kova
