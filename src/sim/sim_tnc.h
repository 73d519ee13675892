#pragma once
// A simulated packet TNC of the dumb-terminal kind: command mode with the
// "cmd:" prompt after Ctrl-C, converse mode after "conv" or "K" in which
// each line written goes out as one packet to the UNPROTO destination and
// path, and monitor lines for the packets it hears. It takes both the TAPR
// and the AEA spellings of the commands the program sends.
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/tnc_commands.h"
#include "sim/sim_channel.h"

namespace kova::sim {

class SimTnc : public SimDevice {
public:
    struct Config {
        // Hear each own packet back once through the first digipeater of the
        // path, as a monitor line from MYCALL with that digipeater marked "*".
        bool echo_own = false;
        double digi_delay = 1.5;   // seconds until the digipeated copy is heard
        double reply_delay = 0.01; // seconds until answers and echoes arrive
        // Packets heard on the air: a traffic file, or a generator such as
        // the demo's. May be null; more can be added with add_traffic.
        std::unique_ptr<TrafficSource> traffic;
    };

    SimTnc(Clock& clock, Config config);
    std::string_view kind() const override { return "tnc"; }

    bool command_mode() const { return command_mode_; }
    // A setting by its full name ("MYCALL", "ECHO", "UNPROTO", ...), as the
    // TNC would show it; "" for a name it does not know.
    std::string setting(std::string_view name) const;
    // The UNPROTO setting: "KOVA VIA RELAY,WIDE", or the bare destination.
    std::string unproto() const;
    // Packets sent in converse mode, in order.
    // The packets sent, the last kKeptRecord of them.
    std::vector<std::string> packets() const { return packets_.copy(); }
    const KeptTail<std::string>& packet_log() const { return packets_; }

    // The station call acknowledges every numbered message sent to it,
    // delay seconds after hearing it, ignoring the first drop copies of
    // each message. A negative delay stops it.
    void set_acks(const std::string& call, double delay, int drop = 0);
    // The acknowledgement call would send for a packet the program sent,
    // "" when it sends none (not a message to call, unnumbered, an ack).
    static std::string ack_for(const std::string& packet, const std::string& call, const std::string& mycall);

    void set_echo_own(bool on) { config_.echo_own = on; }
    bool echo_own() const { return config_.echo_own; }

protected:
    void on_bytes(std::string_view bytes) override;
    void pass_traffic(const std::string& line, double t) override;

private:
    void command(const std::string& line);
    void set_unproto(const std::string& arg);
    // A setting's new value; false when the argument is none it takes.
    bool set_value(const tnc::Command& c, const std::string& arg);
    void send_packet(const std::string& text);
    bool on(std::string_view name) const;
    std::string crlf() const;   // the TNC's own line end: LF added unless turned off
    void reply(const std::string& text);
    void answer_message(const std::string& packet);

    struct Answerer {
        double delay = 0;
        int drop = 0;
        std::map<std::string, int> heard;  // copies heard of each message
    };
    std::map<std::string, Answerer> answerers_;

    Config config_;
    bool command_mode_ = true;
    std::string line_;
    std::map<std::string, std::string, std::less<>> settings_;
    std::string unproto_dest_ = "CQ";
    std::vector<std::string> digis_;
    KeptTail<std::string> packets_;
};

}  // namespace kova::sim
