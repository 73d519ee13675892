#include "platform/net_channel.h"

#include <algorithm>
#include <cmath>

#include "platform/errors.h"
#include "platform/net_lines.h"
#include "platform/text.h"

namespace kova {

namespace {

constexpr int kDeviceBuffer = 65536;
constexpr int kPiece = 4096;

// Kilometres between two places on the sphere.
double km_between(double lat1, double lon1, double lat2, double lon2) {
    constexpr double kRad = 3.14159265358979323846 / 180, kEarthKm = 6371.0;
    double dlat = (lat2 - lat1) * kRad, dlon = (lon2 - lon1) * kRad;
    double a = std::sin(dlat / 2) * std::sin(dlat / 2) +
               std::cos(lat1 * kRad) * std::cos(lat2 * kRad) * std::sin(dlon / 2) * std::sin(dlon / 2);
    return 2 * kEarthKm * std::asin(std::min(1.0, std::sqrt(a)));
}

}  // namespace

// What the reader thread's greeting and the program's thread share: the
// station the login is made for.
struct ServerLink::Shared {
    std::mutex mu;
    bool known = false;   // the program has said who and where the station is
    StationPlace place;
    StationPlace logged;  // the place of the last login sent
    bool greeted = false; // the present connection got its login
    uint64_t logins = 0;
    NetConfig config;

    // Under mu.
    std::string login() const {
        return net::login_line(place.call, config.passcode, config.version, place.lat_north, place.lon_east,
                               config.range_km);
    }
    // At each connection, from the reader thread.
    std::string greeting() {
        std::lock_guard<std::mutex> lock(mu);
        greeted = known;
        if (!known) return {};
        logged = place;
        ++logins;
        return login();
    }
};

ServerLink::ServerLink(NetConfig config) : config_(std::move(config)), shared_(std::make_shared<Shared>()) {
    shared_->config = config_;
    StreamOptions o;
    o.buffer_size = kDeviceBuffer;
    o.notify = config_.notify;
    o.retry_seconds = config_.retry_first_seconds;
    o.retry_max_seconds = config_.retry_max_seconds;
    o.silence_seconds = config_.silence_seconds;
    std::weak_ptr<Shared> weak = shared_;
    o.greeting_fn = [weak] {
        auto s = weak.lock();
        return s ? s->greeting() : std::string();
    };
    o.wait_for_device = true;
    device_ = open_tcp_stream(config_.host, config_.port, o);
}

ServerLink::~ServerLink() { close(); }

void ServerLink::close() {
    if (device_) device_->close();
}

std::string ServerLink::login_now() {
    std::lock_guard<std::mutex> lock(shared_->mu);
    return shared_->known ? shared_->login() : std::string();
}

void ServerLink::set_station(const StationPlace& p) {
    std::string login;
    bool relogin = false;
    {
        std::lock_guard<std::mutex> lock(shared_->mu);
        Shared& s = *shared_;
        bool first = !s.known;
        s.place = p;
        s.known = true;
        if (first || !s.greeted) {
            // Connected before the program said who it is: log in now.
            if (device_->status().up) {
                s.greeted = true;
                s.logged = p;
                ++s.logins;
                login = s.login();
            }
        } else if (p.call != s.logged.call ||
                   km_between(p.lat_north, p.lon_east, s.logged.lat_north, s.logged.lon_east) >
                       config_.range_km / 10) {
            // The filter follows the station: a new login with the new range.
            relogin = true;
        }
    }
    if (!login.empty()) {
        try {
            device_->write(login, false);
        } catch (const PlatformError&) {
            std::lock_guard<std::mutex> lock(shared_->mu);
            shared_->greeted = false;  // the next connection's greeting logs in
        }
    }
    if (relogin) device_->reconnect();
}

void ServerLink::send(const std::string& line) { device_->write(line + "\r\n", false); }

PortStatus ServerLink::status() { return device_->status(); }

ServerLink::Counts ServerLink::counts() const {
    Counts c = counts_;
    std::lock_guard<std::mutex> lock(shared_->mu);
    c.logins = shared_->logins;
    return c;
}

bool ServerLink::read_more() {
    int n = 0;
    try {
        n = device_->waiting();
    } catch (const PlatformError& e) {
        if (e.number != kErrCommBufferOverflow) throw;
        n = 0;  // bytes lost: the line they were in is broken
        partial_.clear();
        skipping_ = true;
    }
    uint64_t breaks = device_->status().breaks;
    if (breaks != breaks_) {
        // A new connection: what came before was the rest of nothing.
        breaks_ = breaks;
        partial_.clear();
        skipping_ = false;
    }
    if (n <= 0) return false;
    std::string got = device_->take(std::min(n, kPiece));
    size_t at = 0;
    while (at < got.size()) {
        size_t nl = got.find('\n', at);
        std::string_view piece(got.data() + at, (nl == std::string::npos ? got.size() : nl) - at);
        at = nl == std::string::npos ? got.size() : nl + 1;
        if (!skipping_) partial_.append(piece);
        if (partial_.size() > net::kMaxServerLine + 1) {
            // Over the limit: the rest of it is not kept either.
            partial_.clear();
            if (!skipping_) ++counts_.too_long;
            skipping_ = true;
        }
        if (nl == std::string::npos) break;
        if (skipping_) {
            skipping_ = false;
            partial_.clear();
            continue;
        }
        std::string line = std::move(partial_);
        partial_.clear();
        if (!line.empty() && line.back() == '\r') line.pop_back();
        net::ServerLine l = net::read_server_line(line);
        switch (l.kind) {
        case net::LineKind::Packet:
            ++counts_.lines;
            ready_.push_back(std::move(l.monitor));
            break;
        case net::LineKind::Comment:
            ++counts_.comments;
            if (line.rfind("# logresp ", 0) == 0) unverified_ = line.find(" unverified") != std::string::npos;
            break;
        case net::LineKind::TooLong: ++counts_.too_long; break;
        case net::LineKind::Binary: ++counts_.binary; break;
        }
    }
    return true;
}

bool ServerLink::next_line(std::string& monitor) {
    // A piece at a time, so that a flood waits in the device, not here.
    while (ready_.empty() && read_more()) {
    }
    if (ready_.empty()) return false;
    monitor = std::move(ready_.front());
    ready_.pop_front();
    return true;
}

// ---------------------------------------------------------------- COM1

NetChannel::NetChannel(NetConfig config, int buffer_size) : TncEmulator(buffer_size), link_(std::move(config)) {}

void NetChannel::pull_device() {
    // With the monitor off (the link's initialization turns it on last), in
    // command mode, or while answers to commands wait (the link reads its
    // answers and passes over what comes with them) the server's lines wait
    // in the connection: none of them is thrown away.
    if (!on("MONITOR") || command_mode() || text_waiting()) return;
    std::string line;
    while (there_is_room() && link_.next_line(line)) queue_line(line + crlf());
}

void NetChannel::transmit(const std::string& text) {
    if (!link_.may_transmit() || link_.unverified()) {
        // Receive-only: said once, then nothing more.
        if (!told_receive_only_) {
            told_receive_only_ = true;
            notice_ = std::string(link_.may_transmit() ? kUnverified : kReceiveOnly);
            ++notices_;
        }
        return;
    }
    // From the internet the path says so; the radio path means nothing there.
    link_.send(kiss::address_text(source()) + ">" + kiss::address_text(destination()) + ",TCPIP*:" + text);
}

PortStatus NetChannel::status() {
    PortStatus s = link_.status();
    s.notices = notices_;
    s.notice = notice_;
    return s;
}

// ---------------------------------------------------------------- --feed

MergedChannel::MergedChannel(std::unique_ptr<SerialChannel> tnc, std::unique_ptr<ServerLink> feed,
                             std::string feed_name)
    : tnc_(std::move(tnc)), feed_(std::move(feed)), feed_name_(std::move(feed_name)) {}

void MergedChannel::write(std::string_view text, bool cr) {
    for (char c : std::string(text) + (cr ? "\r" : "")) {
        if (c == '\x03') {
            command_mode_ = true;
            typed_.clear();
        } else if (c == '\r') {
            std::string w = upper(trim(typed_));
            // K, or CONVERSE cut to at least its first four letters.
            if (command_mode_ && (w == "K" || (w.size() >= 4 && std::string_view("CONVERSE").substr(0, w.size()) == w)))
                command_mode_ = false;
            typed_.clear();
        } else if (typed_.size() < 16) {
            typed_ += c;
        }
    }
    tnc_->write(text, cr);
}

void MergedChannel::pull() {
    if (!out_.empty()) return;
    // The TNC first; its gaps show up here as they would without the feed.
    int n = tnc_->waiting();
    if (n > 0) {
        out_ = tnc_->take(n);
        char last = out_.empty() ? '\n' : out_.back();
        at_line_start_ = last == '\n' || last == '\r' ||
                         (out_.size() >= 4 && (out_.compare(out_.size() - 4, 4, "cmd:") == 0 ||
                                               out_.compare(out_.size() - 4, 4, "pms:") == 0));
        return;
    }
    std::string line;
    if (at_line_start_ && !command_mode_ && feed_->next_line(line)) out_ = line + "\r\n";
}

int MergedChannel::waiting() {
    pull();
    return int(out_.size());
}

std::string MergedChannel::take(int n) {
    pull();
    size_t k = n > 0 ? std::min(size_t(n), out_.size()) : 0;
    std::string got = out_.substr(0, k);
    out_.erase(0, k);
    return got;
}

void MergedChannel::close() {
    feed_->close();
    tnc_->close();
}

void MergedChannel::set_station(const StationPlace& place) {
    tnc_->set_station(place);
    feed_->set_station(place);
}

PortStatus MergedChannel::status() {
    PortStatus s = tnc_->status();
    if (s.notices != tnc_notices_) {
        notices_ += s.notices - tnc_notices_;
        tnc_notices_ = s.notices;
        notice_ = s.notice;
    }
    PortStatus f = feed_->status();
    if (f.losses != feed_losses_ || f.returns != feed_returns_) {
        bool lost = f.losses != feed_losses_ && !f.up;
        feed_losses_ = f.losses;
        feed_returns_ = f.returns;
        notice_ = lost ? feed_name_ + " lost (" + f.why + ").  Reconnecting..." : feed_name_ + " back.";
        ++notices_;
    }
    s.notices = notices_;
    s.notice = notice_;
    return s;
}

}  // namespace kova
