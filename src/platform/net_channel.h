#pragma once
// Beyond the original (docs/QUIRKS.md): the network's internet servers as
// a source of packets. ServerLink keeps
// the connection: it logs in with the station's call and a range filter
// around its position, logs in again when the station has moved by a
// tenth of the range, reconnects with a growing delay when the server
// closes or falls silent, and turns the server's lines into monitor lines
// (platform/net_lines.h), dropping and counting the ones that are no text.
//
// NetChannel plays the TNC's command language in front of it, as the KISS
// channel does, for a server on COM1. MergedChannel puts a server's lines
// into a TNC's text, between the TNC's own lines, for --feed.
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>

#include "platform/serial_posix.h"
#include "platform/tnc_emulator.h"

namespace kova {

struct NetConfig {
    std::string host, port;
    std::string passcode = "-1";  // a secret: never shown, logged or saved
    std::string version;          // the program's, in the login
    double range_km = 100;
    double silence_seconds = 60;  // nothing at all for this long: reconnect
    double retry_first_seconds = 1, retry_max_seconds = 60;
    InputNotify notify;
};

// What receive-only means, said once on row 25 at the first transmission.
inline constexpr std::string_view kReceiveOnly =
    "Internet server: receive-only (no passcode), nothing is sent to it";
inline constexpr std::string_view kUnverified =
    "Internet server: passcode not accepted (unverified), nothing is sent to it";

class ServerLink {
public:
    // Connects at once; a server not up yet is waited for.
    explicit ServerLink(NetConfig config);
    ~ServerLink();

    // The next packet as a monitor line without its line end; false when no
    // whole line is waiting. Lines broken by a lost connection are dropped.
    bool next_line(std::string& monitor);
    void set_station(const StationPlace& place);
    // Writes one packet line to the server (CR LF added); throws 57 when
    // the server is not there.
    void send(const std::string& line);
    PortStatus status();
    void close();
    bool may_transmit() const { return config_.passcode != "-1"; }
    // The server's answer to the login ("# logresp CALL unverified, ..."):
    // an unverified login passes nothing on that the station sends.
    bool unverified() const { return unverified_; }

    struct Counts {
        uint64_t lines = 0;    // packets handed on
        uint64_t comments = 0; // "#" lines
        uint64_t too_long = 0, binary = 0;
        uint64_t logins = 0;
    };
    Counts counts() const;
    // The login the server gets now ("" before the station is known), for
    // tests; the passcode in it is the configured one.
    std::string login_now();

private:
    struct Shared;
    bool read_more();  // false when nothing was waiting

    NetConfig config_;
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<StreamChannel> device_;
    std::string partial_;
    bool skipping_ = false;   // inside a line over the limit
    bool unverified_ = false;
    uint64_t breaks_ = 0;
    std::deque<std::string> ready_;
    Counts counts_;
};

class NetChannel : public TncEmulator {
public:
    NetChannel(NetConfig config, int buffer_size);

    void close() override { link_.close(); }
    PortStatus status() override;
    void set_station(const StationPlace& place) override { link_.set_station(place); }
    ServerLink& link() { return link_; }

private:
    void pull_device() override;
    void transmit(const std::string& text) override;

    ServerLink link_;
    bool told_receive_only_ = false;
    uint64_t notices_ = 0;
    std::string notice_;
};

// A TNC with a server's packets mixed in. The feed's lines go in only
// where the TNC's text is at the start of a line (or right after its
// prompt), so neither side's lines are ever cut. Writes go to the TNC;
// nothing goes to the server.
class MergedChannel : public SerialChannel {
public:
    MergedChannel(std::unique_ptr<SerialChannel> tnc, std::unique_ptr<ServerLink> feed, std::string feed_name);

    int waiting() override;
    std::string take(int n) override;
    void write(std::string_view text, bool cr) override;
    void close() override;
    std::optional<double> next_event_time() override { return tnc_->next_event_time(); }
    // The TNC's; the feed's comings and goings are told as notices.
    PortStatus status() override;
    void set_station(const StationPlace& place) override;
    bool start_as_tnc(std::string_view call) override { return tnc_->start_as_tnc(call); }

private:
    void pull();

    std::unique_ptr<SerialChannel> tnc_;
    std::unique_ptr<ServerLink> feed_;
    std::string feed_name_;
    std::string out_;
    bool at_line_start_ = true;
    // What the link has put the TNC in, seen from what it writes: the feed
    // waits while the link talks to the TNC in command mode (it reads the
    // answers there and passes over other lines).
    bool command_mode_ = true;
    std::string typed_;
    uint64_t feed_losses_ = 0, feed_returns_ = 0, tnc_notices_ = 0;
    uint64_t notices_ = 0;
    std::string notice_;
};

}  // namespace kova
