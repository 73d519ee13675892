#pragma once
// A KISS TNC (a software modem such as direwolf, or a hardware TNC in KISS
// mode) behind the command language the link speaks. The channel plays the
// TNC: it keeps what the commands set (MYCALL, UNPROTO, MONITOR, ECHO,
// PACLEN, the beacon settings and the rest), answers with the "cmd:" prompt
// and the read-backs a TNC gives, and in converse mode turns each line into
// one AX.25 UI frame sent as a KISS data frame on port 0. Frames the device
// hears come back as the monitor lines a TNC would print.
//
// It wraps any byte-stream channel (a serial device or a TCP stream); the
// answers are ready at once, the frames arrive when the device sends them.
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/kiss_frame.h"
#include "platform/platform.h"

namespace kova {

// The answer to a converse line while MYCALL is still the default: the line
// waits (at most kHeldLines of them, the oldest dropped) until MYCALL is set.
inline constexpr std::string_view kNoCallWarning = "*** MYCALL not set: held until it is";
constexpr size_t kHeldLines = 8;

// The receive buffer of the wrapped device: KISS frames take more room than
// the lines they become.
constexpr int kKissDeviceBuffer = 16384;

class KissChannel : public SerialChannel {
public:
    // buffer_size bounds the text waiting for the program, as a TNC port's
    // receive buffer. Nothing is thrown away for want of room: the device's
    // bytes wait in its own buffer (and the reader holds off, as for any
    // stream) until the program has taken the lines before them.
    KissChannel(std::unique_ptr<SerialChannel> device, int buffer_size);

    int waiting() override;
    std::string take(int n) override;
    // Commands are answered even while the device is away; a frame then
    // fails with the device's error (57), and nothing is kept to send later.
    void write(std::string_view text, bool cr) override;
    void close() override;
    std::optional<double> next_event_time() override { return device_->next_event_time(); }
    // The device's coming and going; the input gaps are those of the text
    // given here (none: a frame cut by a break or a loss is dropped whole).
    PortStatus status() override;
    // MYCALL starts as the call given (when it is a valid address).
    bool start_as_tnc(std::string_view call) override;

    bool command_mode() const { return command_mode_; }
    // A setting by its full name ("MYCALL", "ECHO", "BTEXT", ...); "" for a
    // name the TNC does not know.
    std::string setting(std::string_view name) const;
    // "KOVA VIA RELAY,WIDE", or the bare destination.
    std::string unproto() const;

private:
    void pull();
    void on_char(char c);
    void command(const std::string& line);
    void set_unproto(const std::string& arg);
    void send_packet(const std::string& text);
    void send_held();
    void heard(const kiss::Unframer::Frame& f);
    void queue_line(std::string line);
    bool on(std::string_view name) const;
    std::string crlf() const;
    void reply(std::string_view text);

    std::unique_ptr<SerialChannel> device_;
    size_t capacity_;
    std::string out_;                 // text for the program
    std::deque<std::string> pending_; // lines made that did not fit yet
    kiss::Unframer unframer_;
    uint64_t device_breaks_ = 0;      // gaps of the device's input passed so far
    bool command_mode_ = true;
    std::string line_;        // typed so far
    std::map<std::string, std::string, std::less<>> settings_;
    kiss::Address dest_{"CQ", 0, false};
    std::vector<kiss::Address> digis_;
    std::deque<std::string> held_;    // converse lines waiting for MYCALL
};

// The line the channel gives for a frame it turned away ("KISS: bad
// address, frame dropped"), and the other way: the fault's tag ("Adr?") for
// such a line, "" for any other line.
std::string dropped_frame_line(kiss::Fault f);
std::string_view dropped_frame_tag(std::string_view line);

}  // namespace kova
