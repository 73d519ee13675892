#pragma once
// Beyond the original (docs/QUIRKS.md): KOVA.CONF, the station directory's
// settings that the configuration file
// (CFIG308.KOV, whose format stays as it is) has no line for. One setting a
// line, "key = value"; blank lines and lines starting with "#" are skipped.
// An option on the command line wins over the same setting here.
//
//   com1 = DEVICE            what COM1: is, as --com1 (e.g. net:HOST[:PORT])
//   com2 = DEVICE            what COM2: is, as --com2
//   feed = net:HOST[:PORT]   a receive-only internet server beside the TNC, as --feed
//   filter_range = KM        the server's filter range around the own position (100)
//   stations = N             the POSITS table's size (60; LATEST gets N + 20)
//   passcode_file = PATH     the file holding the server passcode, readable only by its
//                            owner (a relative PATH is in the station directory)
//   log_rotate = SIZE        start a new beacon log or track history beyond SIZE bytes
//                            (K, M or G after the number; off, the default, never)
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

#include "platform/options.h"

namespace kova {

inline constexpr std::string_view kStationConfName = "KOVA.CONF";

// A KOVA.CONF line that cannot be used: the message names the file and line.
struct StationConfError : std::runtime_error {
    int line;
    StationConfError(const std::string& what, int l) : std::runtime_error(what), line(l) {}
};

// Sets every option the text names that the command line did not
// (options.given). Throws StationConfError naming file_name and the line.
void apply_station_conf(Options& options, std::string_view text, const std::string& file_name);

// Reads DIR/KOVA.CONF (nothing when it does not exist) and applies it; a
// file that exists but cannot be read is an error too. Then reads the
// passcode: KOVA_PASSCODE from the environment, else the passcode file.
void load_station_conf(Options& options);

// The passcode in the file at path: its first line, "-1" or up to 5 digits.
// Throws StationConfError when the file can be read by others than its
// owner, is not the user's own, or holds anything else. The passcode itself
// never appears in a message.
std::string read_passcode_file(const std::string& path);
// The same check of a passcode's form; "" when it is fine.
std::string passcode_problem(std::string_view passcode);

}  // namespace kova
