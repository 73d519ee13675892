/*
 * Turns monitor lines heard on the air into KISS data frames for the program, and the program's
 * bytes back into monitor lines kept with their arrival times.
 */
#include "sim/sim_kiss.h"

namespace kova::sim {

void SimKiss::hear(std::string_view line, std::optional<double> t) {
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.remove_suffix(1);
    auto f = kiss::parse_monitor_line(line);
    emit(kiss::kiss_wrap(f ? kiss::encode_ui(*f) : std::string(line)), t);
}

void SimKiss::on_bytes(std::string_view bytes) {
    // One call may complete no frame or several; unframer_ lasts between calls, so a frame may
    // arrive in pieces.
    std::vector<kiss::Unframer::Frame> got;
    unframer_.feed(bytes, got);
    for (const auto& f : got) {
        std::string what;
        if (f.type != kiss::kCmdData) {
            what = "KISS command " + std::to_string(f.type);
        } else {
            kiss::Decoded d = kiss::decode_ax25(f.data);
            what = d.fault == kiss::Fault::None ? kiss::monitor_line(d.frame) : std::string(kiss::fault_tag(d.fault));
        }
        // Text and time are stored as one item, so both transcripts match by position.
        frames_.push({std::move(what), clock().monotonic()});
    }
}

std::vector<std::string> SimKiss::transcript() const {
    std::vector<std::string> out;
    for (const Written& w : frames_.items()) out.push_back(w.line);
    return out;
}

std::vector<double> SimKiss::transcript_times() const {
    std::vector<double> out;
    for (const Written& w : frames_.items()) out.push_back(w.at);
    return out;
}

}  // namespace kova::sim
