// Random passcode files through the reader the start-up uses: a file is
// either refused with a message naming it, or gives a passcode of the one
// form a server takes (-1 or up to 5 digits), taken from its first line.
#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "platform/station_conf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = "passcode-fuzz.txt";
    {
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    // Readable by its owner alone, as the reader asks.
    if (::chmod(path.c_str(), 0600) != 0) __builtin_trap();
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string passcode;
    try {
        passcode = kova::read_passcode_file(path);
    } catch (const kova::StationConfError& e) {
        if (std::string(e.what()).rfind("passcode file " + path + ": ", 0) != 0) __builtin_trap();
        // The refusal never shows what the file holds.
        if (size >= 3 && std::string(e.what()).find(text) != std::string::npos) __builtin_trap();
        return 0;
    }
    if (!kova::passcode_problem(passcode).empty()) __builtin_trap();
    // It is the first line's, blanks around it aside.
    std::string first = text.substr(0, text.find_first_of("\r\n"));
    if (first.find(passcode) == std::string::npos) __builtin_trap();
    return 0;
}
