#pragma once
// Whole-file writes of the file commands: a save hands over the complete
// text at once to the platform's safe writer (temporary file, flush,
// rename), so the file always holds the old text or the complete new one.
// Failures are thrown as PlatformError (57) for the error trap.
#include <string_view>

#include "platform/platform.h"

namespace kova {

// Replaces name's content with content.
void write_whole_file(Platform& plat, std::string_view name, std::string_view content);

}  // namespace kova
