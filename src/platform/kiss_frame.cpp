/*
 * Converts AX.25 UI frames between three forms: KISS bytes, a UiFrame and a line of monitor text.
 * Outgoing frames pass through encode_ui() and then kiss_wrap(); incoming bytes go through
 * Unframer::feed(), decode_ax25() and monitor_line(). The decoding steps share one read position
 * and stop at the first fault, which tells why the frame was refused. Only the Unframer holds
 * state between calls, so that a frame may arrive split at any byte.
 */
#include "platform/kiss_frame.h"

namespace kova::kiss {

namespace {

constexpr unsigned char kExtensionBit = 0x01;  // set on the last address
constexpr unsigned char kHBit = 0x80;          // C bit of destination and source, H bit of a digipeater
constexpr unsigned char kSsidReserved = 0x60;  // the two reserved bits, sent as 1
constexpr unsigned char kPollFinal = 0x10;
constexpr size_t kMinAddresses = 2;
constexpr size_t kMaxAddresses = kMinAddresses + kMaxDigis;
// Stands for a line end inside an information field, so that one frame
// stays one line (and the receive step turns the line away).
constexpr char kInnerLineEnd = 0x1F;

// Lower case is refused, both in typed addresses and in received ones.
bool call_char(char c) { return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

}  // namespace

std::string_view fault_tag(Fault f) {
    switch (f) {
    case Fault::None: return "";
    case Fault::Truncated: return "Cut?";
    case Fault::BadAddress: return "Adr?";
    case Fault::TooBig: return "Big?";
    case Fault::NotUi: return "Typ?";
    }
    return "";
}

std::string_view fault_text(Fault f) {
    switch (f) {
    case Fault::None: return "";
    case Fault::Truncated: return "frame cut short";
    case Fault::BadAddress: return "bad address";
    case Fault::TooBig: return "frame over the AX.25 limits";
    case Fault::NotUi: return "not a UI frame of text";
    }
    return "";
}

// Splits at the first dash: "N0CALL-7" gives call N0CALL and SSID 7. A second dash lands in the
// number part and fails as a non-digit, and a dash with nothing after it is refused too. "-07" is
// read as 7, "-16" is out of range.
std::optional<Address> parse_address(std::string_view text) {
    Address a;
    size_t dash = text.find('-');
    std::string_view call = text.substr(0, dash);
    if (call.empty() || call.size() > kCallChars) return std::nullopt;
    for (char c : call)
        if (!call_char(c)) return std::nullopt;
    a.call = std::string(call);
    if (dash != std::string_view::npos) {
        std::string_view n = text.substr(dash + 1);
        if (n.empty() || n.size() > 2) return std::nullopt;
        int v = 0;
        for (char c : n) {
            if (c < '0' || c > '9') return std::nullopt;
            v = v * 10 + (c - '0');
        }
        if (v > 15) return std::nullopt;
        a.ssid = v;
    }
    return a;
}

std::string address_text(const Address& a) {
    return a.ssid ? a.call + "-" + std::to_string(a.ssid) : a.call;
}

std::string encode_ui(const UiFrame& f) {
    std::string out;
    out.reserve((2 + f.digis.size()) * kAddressLen + 2 + f.info.size());
    auto put = [&](const Address& a, bool last) {
        // Short calls are filled with blanks to six characters. Each is shifted up one bit, so 'A'
        // (0x41) goes out as 0x82 and a blank as 0x40, which leaves the low bit clear for the end
        // mark.
        for (size_t i = 0; i < kCallChars; ++i) {
            char c = i < a.call.size() ? a.call[i] : ' ';
            out.push_back(char((unsigned char)c << 1));
        }
        // SSID 7 gives 0x60 | 0x0E = 0x6E, or 0x6F on the last address; with the H bit as well it
        // is 0xEF.
        unsigned char ssid = (unsigned char)(kSsidReserved | ((a.ssid & 0x0F) << 1));
        if (a.h) ssid |= kHBit;
        if (last) ssid |= kExtensionBit;
        out.push_back(char(ssid));
    };
    put(f.dest, false);
    // Exactly one address carries the end mark: the source when there are no digipeaters,
    // otherwise the last digipeater.
    put(f.src, f.digis.empty());
    for (size_t i = 0; i < f.digis.size(); ++i) put(f.digis[i], i + 1 == f.digis.size());
    out.push_back(char(kControlUi));
    out.push_back(char(kPidNoLayer3));
    out += f.info;
    return out;
}

namespace {

// One address field of kAddressLen bytes: the call shifted up a bit,
// blank-padded, then the SSID byte; last tells whether the end mark is on it.
Fault read_address(std::string_view field, Address& a, bool& last) {
    bool padding = false;
    for (size_t i = 0; i < kCallChars; ++i) {
        unsigned char raw = (unsigned char)field[i];
        char c = char(raw >> 1);
        // A character byte never has its low bit set; blanks pad the end only.
        if (raw & kExtensionBit) return Fault::BadAddress;
        if (c == ' ') {
            padding = true;
            continue;
        }
        // Once a blank has been seen only blanks may follow, so "AB C" is a bad address and not
        // the call "ABC".
        if (padding || !call_char(c)) return Fault::BadAddress;
        a.call.push_back(c);
    }
    if (a.call.empty()) return Fault::BadAddress;
    unsigned char ssid = (unsigned char)field[kCallChars];
    a.ssid = (ssid >> 1) & 0x0F;
    a.h = (ssid & kHBit) != 0;
    last = (ssid & kExtensionBit) != 0;
    return Fault::None;
}

// The addresses up to the one with the end mark; at moves past them.
Fault read_addresses(std::string_view b, size_t& at, std::vector<Address>& addrs) {
    // The position moves on only after a whole address was read, so it cannot pass the end of the
    // bytes and the subtraction below cannot wrap around.
    for (bool last = false; !last; at += kAddressLen) {
        // Tested before the length: ten addresses without an end mark are too many, even if no
        // bytes follow.
        if (addrs.size() == kMaxAddresses) return Fault::TooBig;  // more than 8 digipeaters
        if (b.size() - at < kAddressLen) return Fault::Truncated;
        Address a;
        if (Fault f = read_address(b.substr(at, kAddressLen), a, last); f != Fault::None) return f;
        addrs.push_back(std::move(a));
    }
    if (addrs.size() < kMinAddresses) return Fault::BadAddress;  // the end mark on the destination
    return Fault::None;
}

// The control and protocol bytes of a UI frame of text; at moves past them.
Fault read_ui_header(std::string_view b, size_t& at) {
    if (b.size() == at) return Fault::Truncated;
    // Connected-mode frames (SABM, I, RR...) are not for the monitor.
    unsigned char control = (unsigned char)b[at];
    // The poll/final bit is masked out, so 0x13 counts as UI just like 0x03. The type is judged
    // before the PID is looked for, so a lone control byte of another type is reported as NotUi
    // and not as Truncated.
    if ((control & ~kPollFinal) != kControlUi) return Fault::NotUi;
    if (b.size() - at < 2) return Fault::Truncated;
    unsigned char pid = (unsigned char)b[at + 1];
    if (pid != kPidNoLayer3) return Fault::NotUi;
    at += 2;
    return Fault::None;
}

}  // namespace

Decoded decode_ax25(std::string_view b) {
    Decoded d;
    std::vector<Address> addrs;
    size_t at = 0;
    d.fault = read_addresses(b, at, addrs);
    if (d.fault == Fault::None) d.fault = read_ui_header(b, at);
    // What follows the header is all information: 256 bytes pass, 257 do not.
    if (d.fault == Fault::None && b.size() - at > kMaxInfo) d.fault = Fault::TooBig;
    if (d.fault != Fault::None) return d;
    // read_addresses() succeeds only with two addresses or more, so both indexes exist.
    d.frame.dest = std::move(addrs[0]);
    d.frame.src = std::move(addrs[1]);
    d.frame.digis.assign(addrs.begin() + 2, addrs.end());
    d.frame.info = std::string(b.substr(at));
    return d;
}

std::string monitor_line(const UiFrame& f) {
    std::string line = address_text(f.src) + ">" + address_text(f.dest);
    // Only the last repeated digipeater gets the star: with A and B repeated and C not, the text
    // is "A,B*,C".
    size_t marked = f.digis.size();  // none
    for (size_t i = 0; i < f.digis.size(); ++i)
        if (f.digis[i].h) marked = i;
    for (size_t i = 0; i < f.digis.size(); ++i) {
        line += "," + address_text(f.digis[i]);
        if (i == marked) line += "*";
    }
    line += ":";
    std::string_view info = f.info;
    while (!info.empty() && (info.back() == '\r' || info.back() == '\n')) info.remove_suffix(1);
    // Each inner line end character is replaced by itself, so a CR LF in the middle becomes two
    // 0x1F.
    for (char c : info) line.push_back(c == '\r' || c == '\n' ? kInnerLineEnd : c);
    return line;
}

std::optional<UiFrame> parse_monitor_line(std::string_view line) {
    // An address cannot contain a colon, so the first one ends the header and later ones stay in
    // the information.
    size_t colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    std::string_view header = line.substr(0, colon);
    size_t gt = header.find('>');
    if (gt == std::string_view::npos) return std::nullopt;
    UiFrame f;
    auto src = parse_address(header.substr(0, gt));
    if (!src) return std::nullopt;
    f.src = *src;
    std::string_view rest = header.substr(gt + 1);
    bool first = true;
    size_t starred = 0;  // digipeaters up to and including the last "*"
    for (;;) {
        size_t comma = rest.find(',');
        std::string_view part = rest.substr(0, comma);
        // A star is taken off digipeaters only; on the destination it stays and makes
        // parse_address() fail. A trailing comma leaves an empty part, which fails the same way.
        bool star = !first && !part.empty() && part.back() == '*';
        if (star) part.remove_suffix(1);
        auto a = parse_address(part);
        if (!a) return std::nullopt;
        if (first) {
            f.dest = *a;
            first = false;
        } else {
            f.digis.push_back(*a);
            if (star) starred = f.digis.size();
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
    }
    if (f.digis.size() > kMaxDigis) return std::nullopt;
    // The star stands for the whole path up to it, so the earlier digipeaters are marked as well.
    for (size_t i = 0; i < starred; ++i) f.digis[i].h = true;
    f.info = std::string(line.substr(colon + 1));
    return f;
}

std::string kiss_wrap(std::string_view data, unsigned char type) {
    std::string out;
    out.reserve(data.size() + 4);
    out.push_back(char(kFend));
    out.push_back(char(type));
    // A FEND in the data would end the frame early, so C0 goes out as DB DC, and DB itself as DB
    // DD.
    for (char ch : data) {
        unsigned char c = (unsigned char)ch;
        if (c == kFend) {
            out.push_back(char(kFesc));
            out.push_back(char(kTfend));
        } else if (c == kFesc) {
            out.push_back(char(kFesc));
            out.push_back(char(kTfesc));
        } else {
            out.push_back(ch);
        }
    }
    out.push_back(char(kFend));
    return out;
}

void Unframer::feed(std::string_view bytes, std::vector<Frame>& out) {
    for (char ch : bytes) {
        unsigned char c = (unsigned char)ch;
        if (c == kFend) {
            // Without a type byte there is no frame, so two FENDs in a row yield nothing. An
            // overlong frame is still handed over, with too_long set and no data, so that the
            // caller can report it.
            if (in_frame_ && have_type_) {
                Frame f;
                f.type = type_;
                f.too_long = overlong_;
                if (!overlong_) f.data = std::move(data_);
                out.push_back(std::move(f));
            }
            // A FEND ends one frame and may begin the next.
            in_frame_ = true;
            escaped_ = have_type_ = overlong_ = false;
            // The string may just have been moved from; clearing it gives the next frame a known
            // empty start.
            data_.clear();
            continue;
        }
        if (!in_frame_) continue;
        // A second FESC right after the first falls through and is taken as a plain FESC byte.
        if (c == kFesc && !escaped_) {
            escaped_ = true;
            continue;
        }
        if (escaped_) {
            escaped_ = false;
            if (c == kTfend) c = kFend;
            else if (c == kTfesc) c = kFesc;
        }
        // The type byte is kept apart from the data and does not count toward the limit.
        if (!have_type_) {
            type_ = c;
            have_type_ = true;
            continue;
        }
        if (overlong_) continue;
        // A frame of exactly limit_ bytes is kept; the next byte marks it overlong, and the rest
        // is skipped up to the next FEND, so memory use stays bounded.
        if (data_.size() >= limit_) {
            overlong_ = true;
            data_.clear();
            continue;
        }
        data_.push_back(char(c));
    }
}

void Unframer::reset() {
    // With in_frame_ off, bytes are ignored until the next FEND, and that FEND opens a frame
    // without handing over the broken one.
    in_frame_ = escaped_ = have_type_ = overlong_ = false;
    data_.clear();
}

}  // namespace kova::kiss
