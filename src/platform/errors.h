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
    PlatformError(int n, const std::string& what) : std::runtime_error(what), number(n) {}
};

}  // namespace kova

namespace kova {
// Thrown by the platform when the run must end: the window was closed or a
// scenario script finished. Not an error of the trap's table.
struct ProgramExit {
    int code = 0;
};
}  // namespace kova
