#pragma once
// A KISS TNC (a software modem such as direwolf, or a hardware TNC in KISS
// mode) behind the command language the link speaks (platform/tnc_emulator.h):
// in converse mode each line becomes one AX.25 UI frame sent as a KISS data
// frame on port 0; frames the device hears come back as the monitor lines a
// TNC would print.
//
// It wraps any byte-stream channel (a serial device or a TCP stream); the
// answers are ready at once, the frames arrive when the device sends them.
#include <memory>
#include <string>
#include <string_view>

#include "platform/kiss_frame.h"
#include "platform/tnc_emulator.h"

namespace kova {

// The receive buffer of the wrapped device: KISS frames take more room than
// the lines they become.
constexpr int kKissDeviceBuffer = 16384;

class KissChannel : public TncEmulator {
public:
    KissChannel(std::unique_ptr<SerialChannel> device, int buffer_size);

    // A frame sent while the device is away fails with the device's error
    // (57), and nothing is kept to send later.
    void close() override;
    std::optional<double> next_event_time() override { return device_->next_event_time(); }
    // The device's coming and going; the input gaps are those of the text
    // given here (none: a frame cut by a break or a loss is dropped whole).
    PortStatus status() override;

private:
    void pull_device() override;
    void transmit(const std::string& text) override;
    void heard(const kiss::Unframer::Frame& f);

    std::unique_ptr<SerialChannel> device_;
    kiss::Unframer unframer_;
    uint64_t device_breaks_ = 0;      // gaps of the device's input passed so far
};

// The line the channel gives for a frame it turned away ("KISS: bad
// address, frame dropped"), and the other way: the fault's tag ("Adr?") for
// such a line, "" for any other line.
std::string dropped_frame_line(kiss::Fault f);
std::string_view dropped_frame_tag(std::string_view line);

}  // namespace kova
