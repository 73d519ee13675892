// Random scenario scripts through the parser and, when one parses, through
// the runner against a host that shows nothing: every statement either
// parses or is refused with a line number, the runner never loops, and a
// script read as it is played runs as the same script read whole.
#include <cstddef>
#include <cstdint>
#include <string>
#include <tuple>

#include "platform/headless/script.h"

namespace {

struct NullHost : kova::script::ScriptHost {
    double t = 0;
    double now() override { return t; }
    void push_key(const std::string&) override {}
    bool key_pending() override { return false; }
    void tnc_output(const std::string&) override {}
    void aux_output(const std::string&) override {}
    void set_tnc_echo(bool) override {}
    void add_tnc_traffic(const std::string&) override {}
    std::vector<std::string> sent_lines() override { return {"MON ON", "\x03"}; }
    std::string screen_row(int) override { return std::string(80, ' '); }
    std::string screen_dump() override { return {}; }
    kova::Platform::Probe* probe() override { return nullptr; }
    bool file_exists(const std::string&) override { return false; }
    std::optional<std::vector<std::string>> file_lines(const std::string&) override { return std::nullopt; }
    // Output lines would write files: they go nowhere.
    std::string output_path(const std::string&) override { return "/dev/null"; }
    void write_png(const std::string&) override {}
    void write_wav(const std::string&) override {}
};

// Plays a script to its end or 10 000 steps; its code, message and steps.
std::tuple<int, std::string, int> play(kova::script::ScriptRunner r) {
    NullHost h;
    int i = 0;
    for (; i < 10000 && !r.ended(); ++i) {
        auto s = r.step(h);
        if (s.kind == kova::script::ScriptRunner::Result::Idle) {
            if (!(s.until >= h.t)) __builtin_trap();  // time never goes back
            h.t = s.until > h.t + 1e6 ? h.t + 1e6 : s.until;
            if (s.until == h.t && s.until < 1e300) h.t += 0.01;
        }
    }
    return {r.code(), r.message(), i};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    kova::script::Script sc;
    try {
        sc = kova::script::parse_script(text, "fuzz.kova");
    } catch (const kova::script::ScriptError& e) {
        if (e.line < 1) __builtin_trap();  // every refusal names its line
        return 0;
    }
    // The same statements read as they are played run the same way.
    kova::script::Script streamed;
    streamed.file = "fuzz.kova";
    streamed.rest = kova::script::StepReader::from_text(text, "fuzz.kova");
    auto whole = play(kova::script::ScriptRunner(std::move(sc)));
    if (play(kova::script::ScriptRunner(std::move(streamed))) != whole) __builtin_trap();
    return 0;
}
