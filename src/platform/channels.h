#pragma once
// Opening a serial channel from the program's device string: the port is
// looked up in the options' port map and opened as a serial device, a TCP
// stream or a simulated device. Both platforms use this.
#include <memory>
#include <string_view>

#include "platform/options.h"
#include "platform/platform.h"
#include "platform/serial_posix.h"
#include "platform/sim_ports.h"

namespace kova {

// Throws 52 for a bad device string, a port that is not mapped or mapped to
// "none", and a device that cannot be opened. A serial or TCP device that is
// only missing (no device node, nobody listening yet) gives a channel that
// starts lost, with the error in status().open_failure, and is reopened
// every retry period like one that went away. notify is called from reader
// threads when input arrives (simulated devices report next_event_time()
// instead). A "sim:" target is opened by sim, 52 without one.
std::unique_ptr<SerialChannel> open_channel(const Options& options, std::string_view device_string,
                                            int buffer_size, Clock& clock, InputNotify notify = {},
                                            SimPorts* sim = nullptr);

// The TNC's channel with the options' feed (an internet server heard
// beside it) merged in; the channel as it was when there is no feed.
std::unique_ptr<SerialChannel> add_feed_channel(const Options& options, std::unique_ptr<SerialChannel> tnc,
                                                InputNotify notify = {});

}  // namespace kova
