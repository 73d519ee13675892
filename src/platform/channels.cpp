#include "platform/channels.h"

#include <cctype>
#include <string>

#include "platform/text.h"
#include "platform/errors.h"
#include "platform/kiss_channel.h"
#include "platform/net_channel.h"

namespace kova {

namespace {

[[noreturn]] void bad_device(std::string_view s, const char* why) {
    throw PlatformError(kErrBadFileNumber, "device string \"" + std::string(s) + "\": " + why);
}

// "tcp:HOST:PORT", "HOST:PORT" or "[V6ADDR]:PORT" into host and port.
bool split_host_port(std::string_view s, std::string& host, std::string& port) {
    if (s.substr(0, 4) == "tcp:" || s.substr(0, 4) == "TCP:") s.remove_prefix(4);
    size_t colon = s.rfind(':');
    if (colon == std::string_view::npos) return false;
    std::string_view h = s.substr(0, colon), p = s.substr(colon + 1);
    if (h.size() >= 2 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
    if (h.empty() || p.empty()) return false;
    host = std::string(h);
    port = std::string(p);
    return true;
}

NetConfig net_config(const Options& options, const std::string& target, InputNotify notify) {
    NetConfig c;
    if (!split_net(target, c.host, c.port)) throw PlatformError(kErrBadFileNumber, "\"" + target + "\": no server named");
    c.version = options.program_version;
    c.range_km = options.filter_range_km;
    c.notify = std::move(notify);
    return c;  // receive-only: no passcode
}

}  // namespace

std::unique_ptr<SerialChannel> add_feed_channel(const Options& options, std::unique_ptr<SerialChannel> tnc,
                                                InputNotify notify) {
    if (options.feed.empty() || !tnc) return tnc;
    auto feed = std::make_unique<ServerLink>(net_config(options, options.feed, std::move(notify)));
    return std::make_unique<MergedChannel>(std::move(tnc), std::move(feed), "Feed " + options.feed.substr(4));
}

DeviceString parse_device_string(std::string_view s) {
    // COMn: then the speed digits, then the one line setting the program
    // uses (no parity, 8 data bits, 1 stop bit, handshake lines ignored).
    static constexpr std::string_view kSuffix = ",N,8,1,CS0,DS0,CD0";
    std::string u = upper(s);
    if (u.size() < 5 || u.compare(0, 3, "COM") != 0) bad_device(s, "no port");
    size_t i = 3;
    while (i < u.size() && std::isdigit(static_cast<unsigned char>(u[i]))) ++i;
    if (i == 3 || i >= u.size() || u[i] != ':') bad_device(s, "no port");
    DeviceString out;
    out.port = u.substr(0, i + 1);
    size_t digits = ++i;
    long speed = 0;
    while (i < u.size() && std::isdigit(static_cast<unsigned char>(u[i])) && i - digits < 8)
        speed = speed * 10 + (u[i++] - '0');
    if (i == digits || speed <= 0) bad_device(s, "no speed");
    if (std::string_view(u).substr(i) != kSuffix) bad_device(s, "unsupported line settings");
    out.speed = int(speed);
    return out;
}

std::unique_ptr<SerialChannel> open_channel(const Options& options, std::string_view device_string,
                                            int buffer_size, Clock& clock, InputNotify notify,
                                            SimPorts* sim) {
    DeviceString dev = parse_device_string(device_string);
    auto it = options.ports.find(dev.port);
    if (it == options.ports.end()) bad_device(device_string, "port not connected to any device");
    const std::string& target = it->second;
    std::string kind = upper(target.substr(0, 4));

    if (target.empty() || upper(target) == "NONE") bad_device(device_string, "port set to none");
    if (kind == "SIM:") {
        if (!sim) bad_device(device_string, "no simulated devices on this platform");
        return sim->open(target, buffer_size, clock);
    }
    if (upper(target.substr(0, 5)) == "KISS:") {
        // A KISS TNC on the device after the prefix, the command language in front.
        Options inner = options;
        inner.ports[dev.port] = target.substr(5);
        if (inner.ports[dev.port].empty()) bad_device(device_string, "kiss: names no device");
        return std::make_unique<KissChannel>(
            open_channel(inner, device_string, kKissDeviceBuffer, clock, std::move(notify), sim), buffer_size);
    }
    if (is_net_device(target)) {
        NetConfig c = net_config(options, target, std::move(notify));
        c.passcode = options.passcode;
        return std::make_unique<NetChannel>(std::move(c), buffer_size);
    }
    std::string host, port;
    if (upper(target.substr(0, 5)) == "GPSD:" || upper(target) == "GPSD") {
        if (!split_gpsd(target, host, port)) bad_device(device_string, "gpsd takes gpsd[:HOST[:PORT]]");
        // The watch is asked for again at every connection, so a gpsd that
        // went away and came back sends its sentences again.
        StreamOptions o;
        o.buffer_size = buffer_size;
        o.notify = std::move(notify);
        o.greeting = std::string(kGpsdWatch);
        // A gpsd not started yet is waited for like one that went away.
        o.wait_for_device = true;
        return open_tcp_channel(host, port, o);
    }
    bool is_path = target[0] == '/' || target[0] == '.';
    // A device not there yet (an adapter not plugged in, a server not
    // listening yet) is waited for like one that went away.
    StreamOptions o;
    o.buffer_size = buffer_size;
    o.notify = std::move(notify);
    o.wait_for_device = true;
    if (!is_path && split_host_port(target, host, port)) return open_tcp_channel(host, port, o);
    // Not a device to wait for: a file "tcp:..." will never appear.
    if (upper(target.substr(0, 4)) == "TCP:") bad_device(device_string, "tcp: names no host and port");
    return open_tty_channel(target, dev.speed, o);
}

}  // namespace kova
