// Random device strings and command lines: a device string is parsed or
// refused with 52; a command line is parsed or refused with a message; the
// port mapping of a parsed one is only looked at, never opened.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/errors.h"
#include "platform/options.h"
#include "platform/platform.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    try {
        kova::DeviceString d = kova::parse_device_string(text);
        if (d.speed <= 0 || d.port.size() < 5 || d.port.back() != ':') __builtin_trap();
    } catch (const kova::PlatformError& e) {
        if (e.number != kova::kErrBadFileNumber) __builtin_trap();
    }
    // The same bytes as a command line, split at NUL characters.
    std::vector<std::string> words{"kova"};
    size_t start = 0;
    for (size_t i = 0; i <= text.size(); ++i)
        if (i == text.size() || text[i] == '\0') {
            words.push_back(text.substr(start, i - start));
            start = i + 1;
        }
    std::vector<char*> argv;
    for (auto& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    try {
        kova::Options o = kova::parse_options(int(words.size()), argv.data());
        if (o.ports.count("COM1:") != 1) __builtin_trap();
    } catch (const std::invalid_argument&) {
    } catch (const std::out_of_range&) {
    }
    return 0;
}
