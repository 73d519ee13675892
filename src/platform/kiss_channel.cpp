#include "platform/kiss_channel.h"

#include <algorithm>

#include "platform/errors.h"

namespace kova {

std::string dropped_frame_line(kiss::Fault f) {
    return "KISS: " + std::string(kiss::fault_text(f)) + ", frame dropped";
}

std::string_view dropped_frame_tag(std::string_view line) {
    // Every line heard comes here: most are no such line, known by their start.
    if (!line.starts_with("KISS: ")) return "";
    for (kiss::Fault f : {kiss::Fault::Truncated, kiss::Fault::BadAddress, kiss::Fault::TooBig, kiss::Fault::NotUi})
        if (line == dropped_frame_line(f)) return kiss::fault_tag(f);
    return "";
}

KissChannel::KissChannel(std::unique_ptr<SerialChannel> device, int buffer_size)
    : TncEmulator(buffer_size), device_(std::move(device)) {}

void KissChannel::pull_device() {
    // A small piece of the device's input at a time, and only while the
    // lines made so far have found room: the rest waits in the device.
    constexpr int kPiece = 64;
    std::vector<kiss::Unframer::Frame> frames;
    while (there_is_room()) {
        int n = 0;
        try {
            n = device_->waiting();
        } catch (const PlatformError& e) {
            // Bytes lost at the device: the frame they were part of is gone.
            if (e.number == kErrCommBufferOverflow) unframer_.reset();
            throw;
        }
        uint64_t breaks = device_->status().breaks;
        if (breaks != device_breaks_) {
            // The stream broke (the device went away and came back): what
            // follows is not the rest of the frame before.
            device_breaks_ = breaks;
            unframer_.reset();
        }
        if (n <= 0) return;
        frames.clear();
        unframer_.feed(device_->take(std::min(n, kPiece)), frames);
        for (const auto& f : frames) heard(f);
    }
}

void KissChannel::heard(const kiss::Unframer::Frame& f) {
    // Data frames of port 0; the other KISS commands and ports are not ours.
    if (f.type != kiss::kCmdData) return;
    if (!on("MONITOR")) return;
    if (f.too_long) return queue_line(dropped_frame_line(kiss::Fault::TooBig) + crlf());
    kiss::Decoded d = kiss::decode_ax25(f.data);
    if (d.fault != kiss::Fault::None) return queue_line(dropped_frame_line(d.fault) + crlf());
    queue_line(kiss::monitor_line(d.frame) + crlf());
}

PortStatus KissChannel::status() {
    PortStatus d = device_->status();
    PortStatus s;
    s.up = d.up;
    s.losses = d.losses;
    s.returns = d.returns;
    s.why = d.why;
    s.open_failure = d.open_failure;
    return s;
}

void KissChannel::close() { device_->close(); }

void KissChannel::transmit(const std::string& text) {
    size_t len = paclen();
    for (size_t at = 0; at < text.size(); at += len) {
        kiss::UiFrame f;
        f.dest = destination();
        f.dest.h = true;  // command frame (the C bits of AX.25 2.0)
        f.src = source();
        f.digis = digipeaters();
        f.info = text.substr(at, len);
        device_->write(kiss::kiss_wrap(kiss::encode_ui(f)), false);
    }
}

}  // namespace kova
