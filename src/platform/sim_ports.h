#pragma once
// Serial ports whose far end is a simulated device ("sim:..." in the port
// map). The platform does not know the devices themselves: the app layer
// supplies this when it makes the platform (app/sim_ports.h wires in src/sim/).
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/platform.h"

namespace kova {

class SimPorts {
public:
    virtual ~SimPorts() = default;

    // A channel to the device the port map's target names ("sim:tnc",
    // "sim:aux", ...). Throws PlatformError 52 for a name it does not know,
    // 53 for a missing traffic file.
    virtual std::unique_ptr<SerialChannel> open(std::string_view target, int buffer_size, Clock& clock) = 0;

    // What the headless platform does with the open devices for its script.
    // Moves each open device's due output into its port's receive buffer.
    virtual void pump() = 0;
    // The earliest next output of an open device.
    virtual std::optional<double> next_output_time() = 0;
    // Bytes from the open TNC or the open instrument device now; throws
    // std::runtime_error when none is open.
    virtual void tnc_output(const std::string& bytes) = 0;
    virtual void aux_output(const std::string& bytes) = 0;
    // The TNC's echo of the program's own sends through a digipeater, for
    // TNCs open now and opened later.
    virtual void set_tnc_echo(bool on) = 0;
    // A traffic file for the open TNC (or the next one opened).
    virtual void add_tnc_traffic(const std::string& path, double now) = 0;
    // Every line written to a simulated TNC since the start, and the same
    // with the times the TNC heard each (0 where it kept none).
    virtual std::vector<std::string> tnc_transcript() const = 0;
    struct TimedLine {
        double at = 0;
        std::string text;
    };
    virtual std::vector<TimedLine> tnc_transcript_timed() const = 0;
    // The open TNC's station call answers the program's messages after
    // delay seconds, ignoring the first drop copies (delay < 0: stops).
    // Throws std::runtime_error when no simulated TNC is open.
    virtual void set_tnc_acks(const std::string& call, double delay, int drop) = 0;
};

}  // namespace kova
