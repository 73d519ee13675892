#pragma once
// Serial channels on file descriptors: termios devices and TCP streams.
// A reader thread moves the device's input into the receive buffer while
// the buffer has room, so nothing is lost while the logic sits in a prompt
// and a flood waits in the kernel. A device that goes away is reopened by
// the reader every retry period (see PortStatus in platform.h); this one
// mechanism serves every kind of stream device (serial, TCP, KISS, gpsd).
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace kova {

// Called from a reader thread each time new input reached a channel's
// receive buffer (the window platform wakes its event wait with it).
using InputNotify = std::function<void()>;

constexpr double kRetrySeconds = kPortRetrySeconds;

struct StreamOptions {
    int buffer_size = 2048;
    InputNotify notify;                 // input arrived, or the device went or came back
    double retry_seconds = kRetrySeconds;
    std::string greeting;               // written at every connection (a gpsd WATCH)
    // Asked at every connection instead (a server's login, which follows
    // the station); "" writes nothing. Called from the reader thread.
    std::function<std::string()> greeting_fn;
    // The wait before each try to reopen doubles from retry_seconds up to
    // this (0: it stays retry_seconds); it starts again from retry_seconds
    // after a connection that lasted this long.
    double retry_max_seconds = 0;
    // Nothing read for this long ends the connection as a loss (0: never).
    double silence_seconds = 0;
    // A device that is missing at the first open (no such device node, no
    // listener yet) does not throw: the channel starts lost and the reader
    // retries it as it would a device that went away (see open_failure in
    // PortStatus). A device that is there but unusable still throws.
    bool wait_for_device = false;
};

// TCP streams keep their connection alive: a peer that stops answering
// without closing is noticed within about a minute (keepalive probes after
// this idle time, then every interval, this many times), and so is one that
// stops taking what is written.
constexpr int kKeepIdleSeconds = 20, kKeepIntervalSeconds = 5, kKeepProbes = 4;

// A stream channel that can be told to connect again at once, quietly: the
// line in progress breaks, but no loss is counted (a login with new values).
class StreamChannel : public SerialChannel {
public:
    virtual void reconnect() = 0;
};

// Opens a serial device (a tty or pseudo-terminal) raw at the speed, 8N1,
// without flow control, ignoring the modem lines. Throws 52 when the device
// cannot be opened (unless it is missing and wait_for_device is set) or the
// speed is not one the device supports.
std::unique_ptr<SerialChannel> open_tty_channel(const std::string& path, int speed, int buffer_size,
                                                InputNotify notify = {});

// Connects a TCP stream to host:port. Throws 52 when it cannot connect.
std::unique_ptr<SerialChannel> open_tcp_channel(const std::string& host, const std::string& port,
                                                int buffer_size, InputNotify notify = {});

// The same with every option.
std::unique_ptr<SerialChannel> open_tty_channel(const std::string& path, int speed, const StreamOptions& o);
std::unique_ptr<SerialChannel> open_tcp_channel(const std::string& host, const std::string& port,
                                                const StreamOptions& o);
std::unique_ptr<StreamChannel> open_tcp_stream(const std::string& host, const std::string& port,
                                               const StreamOptions& o);

}  // namespace kova
