#pragma once
// A simulated KISS TNC: it hears KISS frames from the program and keeps them
// (as monitor lines, its transcript), and sends the packets it hears on the
// air as KISS data frames. Scripts reach it as "com1 kiss:sim:kiss"; their
// "tnc LINE" and traffic files give monitor lines, which it encodes.
#include <string>
#include <string_view>
#include <vector>

#include "platform/kiss_frame.h"
#include "sim/sim_channel.h"

namespace kova::sim {

class SimKiss : public SimDevice {
public:
    explicit SimKiss(Clock& clock) : SimDevice(clock) {}
    std::string_view kind() const override { return "kiss"; }

    // A packet heard on the air, as a monitor line; at time t, or now. A line
    // that is no valid header becomes the bytes of a frame as it stands (a
    // frame the program's decoder must turn away).
    void hear(std::string_view monitor_line, std::optional<double> t = std::nullopt);

    // The frames the program sent, as monitor lines (or the decoder's tag),
    // and when each came.
    std::vector<std::string> transcript() const override;
    std::vector<double> transcript_times() const override;

protected:
    void on_bytes(std::string_view bytes) override;
    void pass_traffic(const std::string& line, double t) override { hear(line, t); }

private:
    kiss::Unframer unframer_;
    KeptTail<Written> frames_;  // the last kKeptRecord
};

}  // namespace kova::sim
