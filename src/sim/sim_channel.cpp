/*
 * Carries bytes between the program and simulated serial devices, with the clock deciding what is
 * due. Traffic sources give timed lines; a device moves the due ones into its time-ordered queue,
 * the line's pump moves due output into the receive buffer, and the channel reads from there.
 * Writes go the other way at once: into the device's record first, then to its own reaction.
 * Output advances only when something pumps the line, so each reading call does that before it
 * looks at the buffer. The factory at the end turns a device name into a device and wraps it in a
 * channel.
 */
#include "sim/sim_channel.h"

#include "sim/sim_gps.h"

#include <cctype>
#include <cmath>
#include <cerrno>
#include <cstdlib>

#include "platform/host_file.h"
#include "platform/text.h"

#include "sim/demo_traffic.h"
#include "sim/sim_instruments.h"
#include "sim/sim_kiss.h"
#include "sim/sim_tnc.h"

namespace kova::sim {

// ---------------------------------------------------------------- traffic

FileTraffic::FileTraffic(std::function<std::optional<std::string>()> lines, double origin, std::string name)
    : lines_(std::move(lines)), origin_(origin), last_(origin), name_(std::move(name)) {
    // The first line is fetched here, so that next_time can answer from next_ without reading.
    read_ahead();
}

FileTraffic::FileTraffic(const std::string& path, double origin) : origin_(origin), last_(origin), name_(path) {
    auto file = std::make_shared<HostLines>(path);
    if (!file->ok()) throw PlatformError(kErrFileNotFound, "traffic file " + path + " cannot be read");
    // The function shares ownership of the open file, which therefore lives as long as any copy of
    // the function does.
    lines_ = [file] { return file->next(); };
    read_ahead();
}

std::unique_ptr<FileTraffic> FileTraffic::from_text(std::string_view text, double origin,
                                                    const std::string& name) {
    // The text is copied because the caller's view may end before the last line is read; text and
    // position are shared, so copies of the function go on from the same place.
    auto rest = std::make_shared<std::string>(text);
    auto pos = std::make_shared<size_t>(0);
    auto next = [rest, pos]() -> std::optional<std::string> {
        // A final newline gives no extra empty line: "a\nb\n" yields "a" and "b", and then the
        // position equals the size.
        if (*pos >= rest->size()) return std::nullopt;
        size_t nl = rest->find('\n', *pos);
        std::string line = rest->substr(*pos, nl == std::string::npos ? std::string::npos : nl - *pos);
        *pos = nl == std::string::npos ? rest->size() : nl + 1;
        // The cut comes before the carriage return is looked for, so an overlong line loses its
        // tail, line end included.
        if (line.size() > kMaxFileLine) line.resize(kMaxFileLine);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        return line;
    };
    return std::unique_ptr<FileTraffic>(new FileTraffic(next, origin, name));
}

// Holds one playable line ahead in next_. Blank lines, comments and refused lines are consumed on
// the way, and next_ stays empty when the lines run out.
void FileTraffic::read_ahead() {
    next_.reset();
    while (auto raw = lines_()) {
        std::string line = std::move(*raw);
        ++number_;
        // The count above includes skipped lines, so the number in a refusal note is the line's
        // place in the file.
        size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        const char* p = line.c_str() + start;
        char* end = nullptr;
        // strtod sets errno only on failure, so an old value would make a good number look bad.
        errno = 0;
        double secs = std::strtod(p, &end);
        // Written as !(secs >= 0) so that NaN is refused too. The number must end at a blank, a
        // tab or the line's end: "12 text" passes, "12text" does not.
        if (end == p || errno != 0 || !(secs >= 0) || !std::isfinite(secs) ||
            (*end != ' ' && *end != '\t' && *end != 0)) {
            // Mended: such a line ended the run with the crash report.
            ++refused_;
            std::string shown = line.substr(0, 40);
            for (char& c : shown)
                if (is_control_char(c)) c = '?';
            // Only the latest refusal keeps its note; the counter covers them all.
            note_ = name_ + ":" + std::to_string(number_) + ": no time in seconds at its start, line passed over: " +
                    shown;
            continue;
        }
        // One blank separates the time from the line, which is kept as it is.
        std::string rest = *end ? std::string(end + 1) : std::string();
        // Time never runs backwards: with origin 100, the seconds 5, 3, 8 play at 105, 105, 108,
        // in file order.
        last_ = std::max(last_, origin_ + secs);
        next_.emplace(last_, std::move(rest));
        return;
    }
}

std::optional<double> FileTraffic::next_time() {
    if (!next_) return std::nullopt;
    return next_->first;
}

std::string FileTraffic::take_line() {
    if (!next_) return {};
    // The text must be moved out before read_ahead, which replaces next_.
    std::string s = std::move(next_->second);
    read_ahead();
    return s;
}

// ---------------------------------------------------------------- device

void SimDevice::receive(std::string_view bytes) {
    // One time serves the whole write. "AB\rC" followed by Ctrl-C records "AB", "C" and the
    // Ctrl-C, and leaves nothing partial.
    double now = clock_.monotonic();
    for (char c : bytes) {
        if (c == '\r') {
            written_.push({std::move(partial_), now});
            partial_.clear();
        } else if (c == '\x03') {
            if (!partial_.empty()) written_.push({std::move(partial_), now});
            partial_.clear();
            written_.push({std::string(1, '\x03'), now});
        } else {
            partial_ += c;
        }
    }
    on_bytes(bytes);
}

// Bytes for a later time wait in the queue. Entries with equal times keep the order in which they
// were emitted.
void SimDevice::emit(std::string bytes, std::optional<double> t) {
    if (bytes.empty()) return;
    queue_.emplace(t ? *t : clock_.monotonic(), std::move(bytes));
}

void SimDevice::add_traffic(std::unique_ptr<TrafficSource> source) {
    if (source) traffic_.push_back(std::move(source));
}

void SimDevice::pass_traffic(const std::string& line, double t) { emit(line + "\r\n", t); }

// Adds to the caller's count, so that must start from a set value; the note comes from the last
// source that refused anything.
void SimDevice::refused_lines(uint64_t& count, std::string& note) const {
    for (const auto& src : traffic_) {
        count += src->refused();
        if (src->refused() > 0) note = src->refused_note();
    }
}

// Each line is passed on with its own due time, not with now, so lines of several sources still
// sort correctly after a long wait. The loop relies on take_line moving next_time forward.
void SimDevice::pull_traffic(double now) {
    for (auto& src : traffic_) {
        for (auto t = src->next_time(); t && *t <= now; t = src->next_time()) {
            std::string line = src->take_line();
            pass_traffic(line, *t);
        }
    }
}

std::string SimDevice::take_output() {
    double now = clock_.monotonic();
    // Traffic is pulled first, so that it mixes by time with bytes already in the queue.
    pull_traffic(now);
    std::string out;
    auto it = queue_.begin();
    while (it != queue_.end() && it->first <= now) {
        out += it->second;
        it = queue_.erase(it);
    }
    return out;
}

// The answer may lie in the past when due output has not been taken yet.
std::optional<double> SimDevice::next_output_time() {
    std::optional<double> best;
    if (!queue_.empty()) best = queue_.begin()->first;
    for (auto& src : traffic_)
        if (auto t = src->next_time(); t && (!best || *t < *best)) best = t;
    return best;
}

std::vector<std::string> SimDevice::transcript() const {
    std::vector<std::string> out;
    for (const Written& w : written_.items()) out.push_back(w.line);
    if (!partial_.empty()) out.push_back(partial_);
    return out;
}

// Must add entries under the same conditions as transcript(), since the two lists are matched by
// index.
std::vector<double> SimDevice::transcript_times() const {
    std::vector<double> out;
    for (const Written& w : written_.items()) out.push_back(w.at);
    if (!partial_.empty()) out.push_back(clock_.monotonic());
    return out;
}

// ---------------------------------------------------------------- line, channel

void SimLine::pump() {
    // A closed line takes nothing, so the output stays with the device.
    if (!open) return;
    std::string in = device->take_output();
    if (!in.empty()) buffer.push(in);
}

SimChannel::SimChannel(std::shared_ptr<SimDevice> device, int buffer_size) {
    // Checked before the size is converted to unsigned, where a negative one would become huge.
    if (!device || buffer_size <= 0)
        throw PlatformError(kErrIllegalFunctionCall, "simulated port needs a device and a buffer");
    line_ = std::make_shared<SimLine>(std::move(device), buffer_size);
}

SimChannel::~SimChannel() { close(); }

void SimChannel::check() {
    if (!line_->open) throw PlatformError(kErrBadFileNumber, "simulated port is closed");
    line_->pump();
}

int SimChannel::waiting() {
    check();
    ReceiveBuffer& b = line_->buffer;
    // The gap is looked at only when nothing is readable, so the program gets the bytes from
    // before a loss ahead of the overflow error.
    if (b.readable() == 0) {
        auto gap = b.pass_gap();
        if (gap.at && gap.lost > 0)
            throw PlatformError(kErrCommBufferOverflow,
                                "receive buffer overflow: " + std::to_string(gap.lost) + " bytes lost");
    }
    // Asked afresh, because passing a gap can change what is readable.
    return int(b.readable());
}

std::string SimChannel::take(int n) {
    // Comes before the test of n, so a closed port throws even when no bytes are wanted.
    check();
    if (n <= 0) return {};
    return line_->buffer.take(size_t(n));
}

// Neither pumps nor needs an open port: the figures stand as of the last pump.
PortStatus SimChannel::status() {
    PortStatus s;
    s.breaks = line_->buffer.gaps_passed();
    s.lost = line_->buffer.bytes_lost();
    line_->device->refused_lines(s.refused, s.refused_note);
    return s;
}

void SimChannel::write(std::string_view text, bool cr) {
    if (!line_->open) throw PlatformError(kErrBadFileNumber, "simulated port is closed");
    std::string bytes(text);
    // The carriage return joins the text, so the device reacts to both in one call.
    if (cr) bytes += '\r';
    line_->device->receive(bytes);
}

// Only marks the line. Device and buffer live on for whoever else shares them, and a second close
// does nothing.
void SimChannel::close() { line_->open = false; }

std::optional<double> SimChannel::next_event_time() {
    if (!line_->open) return std::nullopt;
    // Pumping first puts due output into the buffer, so the time returned concerns what is still
    // to come.
    line_->pump();
    return line_->device->next_output_time();
}

// ---------------------------------------------------------------- factory

std::unique_ptr<SerialChannel> open_sim_channel(std::string_view device, int buffer_size, Clock& clock) {
    // The device names in any case; a traffic file name as it stands.
    std::string s(device);
    // Eight characters cover the longest fixed names, "sim:kiss" and "sim:tnc:"; the size tests
    // below refuse anything trailing.
    std::string head = s.substr(0, 8);
    for (char& c : head) c = char(std::tolower((unsigned char)c));
    if (head == "sim:aux" && s.size() == 7)
        return std::make_unique<SimChannel>(std::make_shared<AuxDevice>(clock), buffer_size);
    if (head.substr(0, 7) == "sim:gps" && (s.size() == 7 || s[7] == '@')) {
        auto gps = std::make_shared<AuxDevice>(clock);
        gps->add_traffic(std::make_unique<GpsTraffic>(clock, parse_gps_name(s.substr(4))));
        return std::make_unique<SimChannel>(gps, buffer_size);
    }
    // Null means the name is no instrument and the search goes on; a malformed bearing throws
    // instead.
    if (auto instrument = open_sim_instrument(s, clock))
        return std::make_unique<SimChannel>(std::move(instrument), buffer_size);
    if (head == "sim:kiss" && s.size() == 8)
        return std::make_unique<SimChannel>(std::make_shared<SimKiss>(clock), buffer_size);
    if ((head == "sim:tnc" && s.size() == 7) || head == "sim:tnc:") {
        SimTnc::Config config;
        DemoTraffic* demo = nullptr;
        // A bare "sim:tnc:" has size 8 and gets no traffic, just like "sim:tnc".
        if (s.size() > 8) {
            std::string arg = s.substr(8);
            std::string word = arg.substr(0, 5);
            for (char& c : word) c = char(std::tolower((unsigned char)c));
            // Five characters tell the demo from a file: "demo.txt" gives "demo." and is opened as
            // a file.
            if (word == "demo" || word == "demo@") {
                auto gen = std::make_unique<DemoTraffic>(clock, parse_demo_name(arg));
                // The pointer is taken before ownership moves into the configuration.
                demo = gen.get();
                config.traffic = std::move(gen);
            } else {
                config.traffic = std::make_unique<FileTraffic>(arg, clock.monotonic());
            }
        }
        auto tnc = std::make_shared<SimTnc>(clock, std::move(config));
        // The demo's stations hear what the program sends, to answer its queries.
        if (demo) {
            // Linked only now, because the generator has to exist before the TNC that it listens
            // to.
            demo->listen_to(tnc.get());
            for (const auto& a : DemoTraffic::answering()) tnc->set_acks(a.call, a.delay, a.drop);
        }
        return std::make_unique<SimChannel>(tnc, buffer_size);
    }
    throw PlatformError(kErrBadFileNumber, "no simulated device " + s);
}

}  // namespace kova::sim
