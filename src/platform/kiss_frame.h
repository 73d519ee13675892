#pragma once
// KISS framing and AX.25 UI frames: what a KISS TNC (a software modem, or a
// hardware TNC in KISS mode) exchanges with its host. Pure data handling,
// no machine access, so the channel, the simulated KISS device, the tests
// and the fuzz target share it.
//
// KISS: FEND <type> <data> FEND, with FEND and FESC in the data escaped as
// FESC TFEND and FESC TFESC; the type byte's low nibble is the command (0:
// a data frame), its high nibble the TNC port.
// AX.25 (as KISS carries it, without flags or FCS): destination, source and
// up to 8 digipeater addresses of 7 bytes each (6 characters shifted left one
// bit, then the SSID byte 0b?11SSSS?, bit 7 the C or H bit, bit 0 set on the
// last address), control, PID, information.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kova::kiss {

constexpr unsigned char kFend = 0xC0;
constexpr unsigned char kFesc = 0xDB;
constexpr unsigned char kTfend = 0xDC;
constexpr unsigned char kTfesc = 0xDD;
constexpr unsigned char kCmdData = 0x00;  // low nibble of the type byte

constexpr unsigned char kControlUi = 0x03;
constexpr unsigned char kPidNoLayer3 = 0xF0;
constexpr size_t kAddressLen = 7;
constexpr size_t kCallChars = 6;
constexpr size_t kMaxDigis = 8;
constexpr size_t kMaxInfo = 256;
// The longest frame the decoder takes: all addresses, control, PID, info.
constexpr size_t kMaxFrame = (2 + kMaxDigis) * kAddressLen + 2 + kMaxInfo;

struct Address {
    std::string call;  // 1 to 6 upper-case letters and digits
    int ssid = 0;      // 0 to 15
    bool h = false;    // digipeater: has repeated it; destination/source: the C bit
    bool operator==(const Address&) const = default;
};

struct UiFrame {
    Address dest, src;
    std::vector<Address> digis;
    std::string info;
    bool operator==(const UiFrame&) const = default;
};

// Why a frame was turned away; each has a short tag for row 25.
enum class Fault { None, Truncated, BadAddress, TooBig, NotUi };
std::string_view fault_tag(Fault f);   // "Cut?", "Adr?", "Big?", "Typ?"
std::string_view fault_text(Fault f);  // a few words

// "N0CALL", "N0CALL-7" (case as given; the caller upper-cases); nullopt for
// anything that is not a valid AX.25 address.
std::optional<Address> parse_address(std::string_view text);
// "N0CALL" or "N0CALL-7": the SSID only when not 0.
std::string address_text(const Address& a);

// The AX.25 bytes of a UI frame (control 0x03, PID 0xF0). The caller keeps
// to the limits (valid addresses, at most 8 digipeaters, info up to 256).
std::string encode_ui(const UiFrame& f);

struct Decoded {
    Fault fault = Fault::None;
    UiFrame frame;  // when fault is None
};
// Reads AX.25 bytes as a UI frame; never reads outside the bytes given.
Decoded decode_ax25(std::string_view bytes);

// The TNC's monitor line of a frame: "SRC>DEST,DIGI1*,DIGI2:info", "*"
// after the last digipeater that has repeated it. A line end at the end of
// the information field is left off; one inside it stays as a control
// character that is not a line end (0x1F), so that one frame is one line.
std::string monitor_line(const UiFrame& f);
// The other way, for simulated devices and tests: "SRC>DEST,DIGI*,...:info";
// nullopt when the header is not made of valid addresses. A "*" marks that
// digipeater and every one before it as repeated.
std::optional<UiFrame> parse_monitor_line(std::string_view line);

// One KISS frame: FEND, the type byte, the escaped data, FEND.
std::string kiss_wrap(std::string_view data, unsigned char type = kCmdData);

// Takes a KISS byte stream in pieces and gives back whole frames (the type
// byte and the unescaped data). Bytes before the first FEND, empty frames
// and frames longer than the limit are dropped; an invalid escape is taken
// as the byte that follows it, as most TNCs do.
class Unframer {
public:
    explicit Unframer(size_t limit = kMaxFrame + 1) : limit_(limit) {}
    struct Frame {
        unsigned char type = 0;
        std::string data;
        bool too_long = false;  // cut at the limit; data holds nothing
    };
    // Appends the complete frames found in bytes to out.
    void feed(std::string_view bytes, std::vector<Frame>& out);
    // Forgets a frame begun: the stream broke, what follows is not its rest.
    void reset();

private:
    size_t limit_;
    bool in_frame_ = false;
    bool escaped_ = false;
    bool have_type_ = false;
    bool overlong_ = false;
    unsigned char type_ = 0;
    std::string data_;
};

}  // namespace kova::kiss
