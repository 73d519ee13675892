#pragma once
// Serial channels on file descriptors: termios devices and TCP streams.
// A reader thread drains the device into the receive buffer all the time,
// so nothing is lost while the logic sits in a prompt.
#include <functional>
#include <memory>
#include <string>

#include "platform/platform.h"

namespace kova {

// Called from a reader thread each time new input reached a channel's
// receive buffer (the window platform wakes its event wait with it).
using InputNotify = std::function<void()>;

// Opens a serial device (a tty or pseudo-terminal) raw at the speed, 8N1,
// without flow control, ignoring the modem lines. Throws 52 when the device
// cannot be opened or the speed is not one the device supports.
std::unique_ptr<SerialChannel> open_tty_channel(const std::string& path, int speed, int buffer_size,
                                                InputNotify notify = {});

// Connects a TCP stream to host:port. Throws 52 when it cannot connect.
std::unique_ptr<SerialChannel> open_tcp_channel(const std::string& host, const std::string& port,
                                                int buffer_size, InputNotify notify = {});

}  // namespace kova
