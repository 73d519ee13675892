// Random bytes from a KISS device through the KISS channel, in pieces as a
// serial line delivers them (the first byte chooses the piece size). Every
// frame the unframer finds is also decoded on its own: a frame taken must
// encode back to the same frame, and every line the channel gives is
// either the line of a dropped frame or a monitor line that reads back.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/kiss_channel.h"
#include "platform/kiss_frame.h"

namespace {

class FuzzDevice : public kova::SerialChannel {
public:
    std::string in;
    int waiting() override { return int(in.size()); }
    std::string take(int n) override {
        std::string s = in.substr(0, size_t(n));
        in.erase(0, size_t(n));
        return s;
    }
    void write(std::string_view, bool) override {}
    void close() override {}
};

void check_frame(const kova::kiss::Unframer::Frame& f) {
    if (f.too_long) {
        if (!f.data.empty()) __builtin_trap();
        return;
    }
    if (f.data.size() > kova::kiss::kMaxFrame + 1) __builtin_trap();
    kova::kiss::Decoded d = kova::kiss::decode_ax25(f.data);
    if (d.fault != kova::kiss::Fault::None) return;
    const kova::kiss::UiFrame& u = d.frame;
    if (u.digis.size() > kova::kiss::kMaxDigis || u.info.size() > kova::kiss::kMaxInfo) __builtin_trap();
    kova::kiss::Decoded again = kova::kiss::decode_ax25(kova::kiss::encode_ui(u));
    if (again.fault != kova::kiss::Fault::None || !(again.frame == u)) __builtin_trap();
}

void check_line(std::string_view line) {
    if (!kova::dropped_frame_tag(line).empty()) return;
    auto f = kova::kiss::parse_monitor_line(line);
    if (!f) __builtin_trap();
    if (kova::kiss::monitor_line(*f) != line) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    size_t piece = size_t(data[0] % 64) + 1;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    kova::kiss::Unframer u;
    std::vector<kova::kiss::Unframer::Frame> frames;
    u.feed(input, frames);
    for (const auto& f : frames) check_frame(f);

    auto dev = std::make_unique<FuzzDevice>();
    FuzzDevice* d = dev.get();
    kova::KissChannel ch(std::move(dev), 1 << 20);
    ch.write("\x03", true);
    ch.write("Echo off", true);
    ch.write("AUTOLF off", true);
    ch.write("conv", true);
    ch.take(ch.waiting());
    std::string text;
    for (size_t at = 0; at < input.size(); at += piece) {
        d->in += input.substr(at, piece);
        text += ch.take(ch.waiting());
    }
    size_t start = 0;
    for (size_t cr = text.find('\r'); cr != std::string::npos; cr = text.find('\r', start)) {
        check_line(std::string_view(text).substr(start, cr - start));
        start = cr + 1;
    }
    if (start != text.size()) __builtin_trap();  // every line ends with its CR
    return 0;
}
