#pragma once
// The command language of a TAPR or AEA TNC, played in front of a device
// that speaks none of it (a KISS modem, an internet server). The emulator
// keeps what the commands set (MYCALL, UNPROTO, MONITOR, ECHO, PACLEN, the
// beacon settings and the rest), answers with the "cmd:" prompt and the
// read-backs a TNC gives, and in converse mode hands each line to the
// device as one packet. What the device hears comes back as the monitor
// lines a TNC would print.
#include <deque>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kiss_frame.h"
#include "platform/platform.h"
#include "platform/tnc_commands.h"

namespace kova {

// The answer to a converse line while MYCALL is still the default: the line
// waits (at most kHeldLines of them, the oldest dropped) until MYCALL is set.
inline constexpr std::string_view kNoCallWarning = "*** MYCALL not set: held until it is";
constexpr size_t kHeldLines = 8;

class TncEmulator : public SerialChannel {
public:
    int waiting() override;
    std::string take(int n) override;
    // Commands are answered even while the device is away.
    void write(std::string_view text, bool cr) override;
    // MYCALL starts as the call given (when it is a valid address), as a
    // TNC keeps its MYCALL from the last run.
    bool start_as_tnc(std::string_view call) override;

    bool command_mode() const { return command_mode_; }
    // A setting by its full name ("MYCALL", "ECHO", "BTEXT", ...); "" for a
    // name the TNC does not know.
    std::string setting(std::string_view name) const;
    // "KOVA VIA RELAY,WIDE", or the bare destination.
    std::string unproto() const;

protected:
    // buffer_size bounds the text waiting for the program, as a TNC port's
    // receive buffer. Nothing is thrown away for want of room: the device's
    // input waits in the device until the program has taken the lines
    // before it.
    explicit TncEmulator(int buffer_size);

    // Turns the device's input into lines with queue_line, while there_is_room().
    virtual void pull_device() = 0;
    // One converse line, MYCALL set: the packet goes to the device.
    virtual void transmit(const std::string& text) = 0;

    // A line (with its line end) for the program.
    void queue_line(std::string line);
    bool there_is_room() const { return pending_.empty(); }
    // The TNC's own answers (or earlier lines) not taken yet.
    bool text_waiting() const { return !out_.empty() || !pending_.empty(); }
    bool on(std::string_view name) const;
    std::string crlf() const;
    const kiss::Address& source() const { return source_; }
    const kiss::Address& destination() const { return dest_; }
    const std::vector<kiss::Address>& digipeaters() const { return digis_; }
    size_t paclen() const;

private:
    void pull();
    void on_char(char c);
    void command(const std::string& line);
    void set_unproto(const std::string& arg);
    // A setting's new value; false when the argument is none it takes.
    bool set_value(const tnc::Command& c, const std::string& arg);
    void send_packet(const std::string& text);
    void send_held();
    void reply(std::string_view text);

    size_t capacity_;
    std::string out_;                 // text for the program
    std::deque<std::string> pending_; // lines made that did not fit yet
    bool command_mode_ = true;
    std::string line_;        // typed so far
    std::map<std::string, std::string, std::less<>> settings_;
    kiss::Address source_{"NOCALL", 0, false};
    kiss::Address dest_{"CQ", 0, false};
    std::vector<kiss::Address> digis_;
    std::deque<std::string> held_;    // converse lines waiting for MYCALL
};

}  // namespace kova
