#pragma once
// Failures of the machine reach the logic as the run-time error numbers the
// error trap knows; nothing in the platform prints them itself.
#include <stdexcept>
#include <string>

namespace kova {

enum ErrorNumber : int {
    kErrSyntax = 2,
    kErrIllegalFunctionCall = 5,   // refused screen mode, bad argument
    kErrBadFileNumber = 52,        // channel not open, bad device string
    kErrFileNotFound = 53,
    kErrDeviceIO = 57,
    kErrInputPastEnd = 62,
    kErrBadFileName = 64,          // name leaves the station directory
    kErrCommBufferOverflow = 69,
};

struct PlatformError : std::runtime_error {
    int number;
    // What really went wrong, in the user's words ("no space left on the
    // disk"); "" when the error number says all there is to say.
    std::string cause;
    PlatformError(int n, const std::string& what, std::string why = {})
        : std::runtime_error(what), number(n), cause(std::move(why)) {}
};

// The cause of a failed file operation from its errno: "no space left on
// the disk", "file too large", "read-only file system", "I/O error",
// "permission denied", else the system's own text.
std::string file_error_cause(int error_number);

}  // namespace kova

namespace kova {
// Thrown by the platform when the run must end: the window was closed or a
// scenario script finished. Not an error of the trap's table.
struct ProgramExit {
    int code = 0;
};
}  // namespace kova
