/*
 * Opens simulated serial ports and keeps a shared hold on the line behind each, so that a script
 * can reach the far end while the program owns the channel. Script commands act on the newest open
 * line of their kind, TNC or other. Echo and traffic given before a TNC is open are stored and
 * applied when one opens, while output and acknowledgement settings throw instead. Closed lines
 * are dropped in pump(), but their TNC devices stay listed, so the transcripts still include them.
 */
#include "app/sim_ports.h"

#include <algorithm>
#include <stdexcept>

#include "sim/sim_channel.h"
#include "sim/sim_kiss.h"
#include "sim/sim_tnc.h"

namespace kova {

namespace {

class SimulatedPorts : public SimPorts {
public:
    std::unique_ptr<SerialChannel> open(std::string_view target, int buffer_size, Clock& clock) override {
        auto channel = sim::open_sim_channel(target, buffer_size, clock);
        // The cast is unchecked and relies on open_sim_channel() returning a SimChannel. The line
        // is shared here, before the channel's ownership goes to the caller.
        track(*static_cast<sim::SimChannel*>(channel.get()), clock);
        return channel;
    }

    void pump() override {
        // Closed lines go first, so the loop below pumps open ones only. open_line() still tests
        // for itself, since a line can close between two pumps.
        std::erase_if(lines_, [](const auto& l) { return !l->open; });
        for (auto& l : lines_) l->pump();
    }

    std::optional<double> next_output_time() override {
        std::optional<double> next;
        // Keeps the earliest time; a device with nothing due is passed over. Lines giving none,
        // 7.5 and 3.0 yield 3.0.
        for (auto& l : lines_)
            if (auto t = l->device->next_output_time()) next = next ? std::min(*next, *t) : *t;
        return next;
    }

    void tnc_output(const std::string& bytes) override {
        auto line = open_line(true);
        if (!line) throw std::runtime_error("no simulated TNC is open (the program has not opened its TNC port)");
        // A KISS TNC hears the line on the air and sends it as a frame.
        if (auto* kiss = dynamic_cast<sim::SimKiss*>(line->device.get())) kiss->hear(bytes);
        else line->device->emit(bytes);
        line->pump();
    }
    void aux_output(const std::string& bytes) override {
        auto line = open_line(false);
        if (!line) throw std::runtime_error("no simulated instrument port is open (com2 sim:aux?)");
        line->device->emit(bytes);
        line->pump();
    }
    void set_tnc_echo(bool on) override {
        // Stored as well as applied, so that track() can give it to a TNC opened later. While it
        // is unset, track() leaves the device's echo alone.
        echo_ = on;
        for (auto& d : tncs_)
            if (auto* tnc = dynamic_cast<sim::SimTnc*>(d.get())) tnc->set_echo_own(on);
    }
    void add_tnc_traffic(const std::string& path, double now) override {
        if (auto line = open_line(true))
            line->device->add_traffic(std::make_unique<sim::FileTraffic>(path, now));
        else
            pending_traffic_.push_back(path);
    }
    std::vector<std::string> tnc_transcript() const override {
        std::vector<std::string> out;
        for (const auto& d : tncs_) {
            auto t = d->transcript();
            out.insert(out.end(), t.begin(), t.end());
        }
        return out;
    }

    std::vector<TimedLine> tnc_transcript_timed() const override {
        std::vector<TimedLine> out;
        for (const auto& d : tncs_) {
            auto lines = d->transcript();
            auto times = d->transcript_times();
            // A transcript line without a matching time is stamped 0: with three lines and two
            // times, the third gets 0.
            for (size_t i = 0; i < lines.size(); ++i) out.push_back({i < times.size() ? times[i] : 0, lines[i]});
        }
        return out;
    }
    void set_tnc_acks(const std::string& call, double delay, int drop) override {
        auto line = open_line(true);
        if (!line) throw std::runtime_error("no simulated TNC is open (the program has not opened its TNC port)");
        // open_line(true) also accepts a KISS TNC, which has no such setting and ends in the throw
        // below.
        auto* tnc = dynamic_cast<sim::SimTnc*>(line->device.get());
        if (!tnc) throw std::runtime_error("the TNC port is no simulated TNC");
        tnc->set_acks(call, delay, drop);
    }

private:
    // Keeps the line for the script; a TNC takes the echo and traffic the
    // script gave before it was opened.
    void track(sim::SimChannel& channel, Clock& clock) {
        const auto& line = channel.line();
        lines_.push_back(line);
        if (!is_tnc(*line->device)) return;
        tncs_.push_back(line->device);
        if (auto* tnc = dynamic_cast<sim::SimTnc*>(line->device.get()); tnc && echo_) tnc->set_echo_own(*echo_);
        // Traffic held back is given the opening time, not the time the script asked for it.
        // Clearing the list afterwards keeps a second TNC from getting the same files again.
        for (const auto& path : pending_traffic_)
            line->device->add_traffic(std::make_unique<sim::FileTraffic>(path, clock.monotonic()));
        pending_traffic_.clear();
    }

    // The TNC port's far end: a command-language TNC or a KISS TNC.
    static bool is_tnc(const sim::SimDevice& d) { return d.kind() == "tnc" || d.kind() == "kiss"; }

    std::shared_ptr<sim::SimLine> open_line(bool tnc) {
        // Searches from the newest line back, so that after a port is reopened the script reaches
        // the new line and not an older one.
        for (auto it = lines_.rbegin(); it != lines_.rend(); ++it)
            if ((*it)->open && is_tnc(*(*it)->device) == tnc) return *it;
        return nullptr;
    }

    std::vector<std::shared_ptr<sim::SimLine>> lines_;   // every simulated port opened
    std::vector<std::shared_ptr<sim::SimDevice>> tncs_;  // for the transcript
    std::optional<bool> echo_;                           // the script's tnc-echo
    std::vector<std::string> pending_traffic_;           // tnc-traffic before the TNC opened
};

}  // namespace

std::unique_ptr<SimPorts> make_sim_ports() { return std::make_unique<SimulatedPorts>(); }

}  // namespace kova
