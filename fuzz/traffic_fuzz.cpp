// Random traffic files: each line is taken with its time or refused (counted,
// the message naming the line); the lines come out in time order.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/errors.h"
#include "sim/sim_channel.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::unique_ptr<kova::sim::FileTraffic> t = kova::sim::FileTraffic::from_text(text, 100, "t.txt");
    double last = 100;
    while (auto when = t->next_time()) {
        if (*when < last) __builtin_trap();
        last = *when;
        std::string line = t->take_line();
        if (line.find('\n') != std::string::npos) __builtin_trap();
    }
    if (t->refused() > 0 && t->refused_note().rfind("t.txt:", 0) != 0) __builtin_trap();
    return 0;
}
