#pragma once
// The error number a call fails with, for tests of the failure paths.
#include <functional>

#include "platform/errors.h"

namespace kova::test {

// The number of the PlatformError the call throws; 0 when it throws none.
inline int error_of(const std::function<void()>& f) {
    try {
        f();
    } catch (const PlatformError& e) {
        return e.number;
    }
    return 0;
}

}  // namespace kova::test
