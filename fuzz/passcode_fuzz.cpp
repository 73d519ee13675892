// Random passcode files through the reader the start-up uses: a file is
// either refused with a message naming it, or gives a passcode of the one
// form a server takes (-1 or up to 5 digits), taken from its first line;
// a refusal never shows what the file holds.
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
        // The file is the user's own and private: what refuses it is its
        // size or its form, said in words that never show what it holds.
        std::string what = e.what(), head = "passcode file " + path + ": ";
        if (what.rfind(head, 0) != 0) __builtin_trap();
        what.erase(0, head.size());
        if (what != "too long for a passcode" && what != kova::passcode_problem("x")) __builtin_trap();
        return 0;
    }
    if (!kova::passcode_problem(passcode).empty()) __builtin_trap();
    // It is the first line's, blanks around it aside.
    std::string first = text.substr(0, text.find_first_of("\r\n"));
    if (first.find(passcode) == std::string::npos) __builtin_trap();
    return 0;
}
