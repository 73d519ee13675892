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
    // A device that is missing at the first open (no such device node, no
    // listener yet) does not throw: the channel starts lost and the reader
    // retries it as it would a device that went away (see open_failure in
    // PortStatus). A device that is there but unusable still throws.
    bool wait_for_device = false;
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

}  // namespace kova
