#pragma once
// Simulated serial devices. A device sits at the far end of a simulated
// line: it hears what the program writes and puts its own output on the
// line at given clock times, so that a waiting platform can jump straight
// to the moment something arrives. The line has the receive buffer of a
// real port, with its overflow rule.
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kept_tail.h"
#include "platform/platform.h"
#include "platform/receive_buffer.h"

namespace kova::sim {

// Timed lines a device puts on the line as time passes: a traffic file, or
// a generator that makes them up.
class TrafficSource {
public:
    virtual ~TrafficSource() = default;
    // Monotonic time of the next line; nullopt when none is left.
    virtual std::optional<double> next_time() = 0;
    // Takes the next line, without its line end.
    virtual std::string take_line() = 0;
};

// Lines of a traffic file, "SECONDS LINE" each, SECONDS counted from origin
// on the monotonic clock. Blank lines and lines starting with "#" are
// skipped; the lines are played in time order (ties in file order).
class FileTraffic : public TrafficSource {
public:
    // Throws PlatformError 53 when the file cannot be read, 2 on a line
    // without a time (the message names the line).
    FileTraffic(const std::string& path, double origin);
    // From text, for tests and generated traffic.
    static std::unique_ptr<FileTraffic> from_text(std::string_view text, double origin,
                                                  const std::string& name = "traffic");
    std::optional<double> next_time() override;
    std::string take_line() override;

private:
    FileTraffic() = default;
    void parse(std::string_view text, double origin, const std::string& name);
    std::multimap<double, std::string> lines_;
};

// The far end of a simulated line.
class SimDevice {
public:
    explicit SimDevice(Clock& clock) : clock_(clock) {}
    virtual ~SimDevice() = default;
    SimDevice(const SimDevice&) = delete;
    SimDevice& operator=(const SimDevice&) = delete;

    virtual std::string_view kind() const = 0;  // "tnc", "kiss", "aux"

    // The program wrote these bytes.
    void receive(std::string_view bytes);
    // Puts bytes on the line at time t (monotonic), or now.
    void emit(std::string bytes, std::optional<double> t = std::nullopt);
    // Output due by now, taken off the device in time order.
    std::string take_output();
    // When the device next puts something on the line.
    std::optional<double> next_output_time();
    // Adds timed lines that the device passes on (see pass_traffic).
    void add_traffic(std::unique_ptr<TrafficSource> source);

    // Everything the program wrote, as lines: a carriage return ends a
    // line and Ctrl-C (3) is an entry of its own; the unfinished last line
    // is included when not empty.
    // A device that is not spoken to in lines (a KISS TNC) gives its own.
    virtual std::vector<std::string> transcript() const;
    // The monotonic time at which each transcript line was written (the
    // unfinished last line: now).
    virtual std::vector<double> transcript_times() const;

    Clock& clock() { return clock_; }

protected:
    // A line the program wrote and when.
    struct Written {
        std::string line;
        double at;
    };
    // Reacts to what the program wrote.
    virtual void on_bytes(std::string_view bytes) = 0;
    // A traffic line fell due at time t; the default puts it on the line
    // with CR LF.
    virtual void pass_traffic(const std::string& line, double t);

private:
    void pull_traffic(double now);

    Clock& clock_;
    std::multimap<double, std::string> queue_;
    std::vector<std::unique_ptr<TrafficSource>> traffic_;
    // What the program wrote, the last kKeptRecord lines (a month of the
    // demo would keep growing otherwise).
    KeptTail<Written> written_;
    std::string partial_;
};

// A plain device that says only what it is told (emit) and keeps what it
// hears: the instrument port of scripts ("sim:aux").
class AuxDevice : public SimDevice {
public:
    using SimDevice::SimDevice;
    std::string_view kind() const override { return "aux"; }

protected:
    void on_bytes(std::string_view) override {}
};

// The receive side of a simulated port, shared by the channel the program
// holds and by the platform, which fills it in the background while the
// program waits.
// A simulated line has no flow control: like a serial port without
// handshake it keeps its device talking, and what does not fit is lost.
struct SimLine {
    SimLine(std::shared_ptr<SimDevice> d, int capacity) : device(std::move(d)), buffer(size_t(capacity)) {}
    // Moves the device's due output into the buffer. What does not fit is
    // lost and leaves a gap in the buffer.
    void pump();

    std::shared_ptr<SimDevice> device;
    ReceiveBuffer buffer;
    bool open = true;
};

class SimChannel : public SerialChannel {
public:
    SimChannel(std::shared_ptr<SimDevice> device, int buffer_size);
    ~SimChannel() override;
    int waiting() override;
    std::string take(int n) override;
    void write(std::string_view text, bool cr) override;
    void close() override;
    std::optional<double> next_event_time() override;
    PortStatus status() override;

    const std::shared_ptr<SimLine>& line() const { return line_; }
    SimDevice& device() { return *line_->device; }

private:
    void check();
    std::shared_ptr<SimLine> line_;
};

// Opens a simulated device by its name: "sim:kiss" (a KISS TNC: the
// program reaches it as "kiss:sim:kiss"), "sim:tnc" (a TNC with no traffic
// of its own), "sim:tnc:FILE" (with the traffic file FILE), "sim:tnc:demo"
// (the built-in demo traffic, "sim:tnc:demo@LAT,LON" around another centre),
// "sim:aux", or a simulated instrument ("sim:wx", "sim:df[@BEARING]",
// sim/sim_instruments.h). Throws PlatformError 52 for a
// name it does not know, 53 for a missing traffic file.
std::unique_ptr<SerialChannel> open_sim_channel(std::string_view device, int buffer_size, Clock& clock);

}  // namespace kova::sim
