#pragma once
// The configuration file's 23 lines by name: which line holds which
// setting, and the two ways a line is read (whole, or up to its first
// comma). The file itself and what each value means: files/config.h.
#include <string>
#include <string_view>
#include <vector>

namespace kova {

// The lines in file order, from 1.
enum class ConfigLine : int {
    OwnRow = 1,
    TncPort,
    TncKind,
    TncPresent,
    TncSpeed,
    SatnavPresent,
    MapLat,
    MapLon,
    MapRange,
    Reserved,
    UnprotoPath,
    Hf,
    GpsPresent,
    InstPort,
    Spm,
    InstSpeed,
    WxPresent,
    DfPresent,
    RainPresent,
    RefreshPeriod,
    PositPeriod,
    UtcOffset,
    BeepsOff,
};
constexpr int kConfigLines = 23;
constexpr int line_number(ConfigLine l) { return int(l); }
// Line n (1..23) by name; n must be in range.
constexpr ConfigLine config_line(int n) { return ConfigLine(n); }

// A call sign or user name as the configuration and the TNC take it: 1 to
// 9 letters, digits and "-".
bool valid_call(std::string_view call);
// A path of call signs separated by commas (blanks around each allowed),
// 1 to 8 of them.
bool valid_path(std::string_view path);
// A TNC kind: 1 to 9 letters and digits ("TNC", "NETMODEM").
bool valid_tnc_kind(std::string_view kind);

// One line of the file as it was read.
class ConfigText {
public:
    ConfigText(ConfigLine which, std::string_view text) : which_(which), text_(text) {}
    ConfigLine which() const { return which_; }
    // The own row and the path are taken whole; every other line up to its
    // first comma, the blanks around it dropped.
    std::string value() const;
    // The own row's call sign: its first 9 characters, trailing blanks dropped.
    std::string call() const;
    const std::string& text() const { return text_; }

private:
    ConfigLine which_;
    std::string text_;
};

}  // namespace kova
