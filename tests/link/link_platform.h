#pragma once
// The test platform for the link's tests and its fuzz target, on the
// headless clock: wait_event jumps to the next key or the next output of a
// simulated device, whose channels stand in for the serial ports. A wait
// that could not move the clock is counted: the link never spins.
#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/table_rows.h"
#include "app/app.h"
#include "platform/headless/virtual_clock.h"
#include "sim/sim_channel.h"
#include "sim/sim_tnc.h"
#include "support/fake_platform.h"
#include "support/app_setup.h"

namespace kova::test {

class LinkPlatform : public ScriptedPlatform<VirtualClock> {
public:
    long idle_waits = 0;  // waits that could not move the clock
    std::vector<sim::SimChannel*> sim_channels;

    LinkPlatform() : ScriptedPlatform(false) {
        clk.set(1, 15, 2026, 12, 0, 0);
        max_waits = 2000000;
    }

    void wait_event(double max_seconds) override {
        if (++waits > max_waits) throw ProgramExit{99};
        double now = clk.monotonic();
        double target = now + (max_seconds > 0 ? max_seconds : 0);
        // A key already typed waits for the program to read it; one still to
        // come ends the wait when it is typed.
        if (!keys.empty() && keys.front().first > now) target = std::min(target, keys.front().first);
        for (sim::SimChannel* c : sim_channels)
            if (auto t = c->next_event_time()) target = std::min(target, std::max(*t, now));
        if (target <= now) {
            ++idle_waits;
            if (idle_waits > 100000) throw ProgramExit{98};
            return;
        }
        waited += target - now;
        // Up to the next whole microsecond, so that what falls due at target
        // is due when the clock reads it back.
        double us = std::ceil(target * 1e6);
        while (us / 1e6 < target) us += 1;
        clk.advance_to(us / 1e6);
    }
    std::unique_ptr<SerialChannel> open_serial(std::string_view dev, int buffer_size) override {
        if (opener) return opener(dev, buffer_size);
        return channel_to(std::make_shared<sim::AuxDevice>(clk), buffer_size);
    }
    // Opens the ports instead of the simulated device when set (a real device).
    std::function<std::unique_ptr<SerialChannel>(std::string_view, int)> opener;

    // A channel to a device the test holds.
    std::unique_ptr<SerialChannel> channel_to(std::shared_ptr<sim::SimDevice> device, int buffer_size = 2048) {
        auto ch = std::make_unique<sim::SimChannel>(std::move(device), buffer_size);
        sim_channels.push_back(ch.get());
        return ch;
    }
};

// An App on a LinkPlatform with a TNC present on channel 1, the own call
// set and the tables' own rows written, as start-up leaves them.
struct LinkRig {
    LinkPlatform plat;
    App app{plat};
    std::shared_ptr<sim::SimDevice> tnc;

    // With tnc_device null the TNC is a plain device that only says what
    // the test emits.
    explicit LinkRig(std::shared_ptr<sim::SimDevice> tnc_device = nullptr, std::string call = "N0CALL") {
        tnc = tnc_device ? std::move(tnc_device) : std::make_shared<sim::AuxDevice>(plat.clk);
        Settings& s = app.settings;
        s.own_call = call + std::string(call.size() < 9 ? 9 - call.size() : 0, ' ');
        s.tnc_present = true;
        app.channels.tnc = plat.channel_to(tnc);
        test::set_time_group(app, "151200");
        auto& t = app.tables;
        set_row(t.posits, 0, fit(s.own_call + " 151200 z151200/0000.00N/00000.00W/Default Posit", 80));
        set_row(t.latest, 0, fit(s.own_call + " 151200 z151200/KOVA 3.08 on line.", 128));
    }
    // Puts another device at the far end of channel 1.
    void use_device(std::shared_ptr<sim::SimDevice> device) {
        auto* old = app.channels.tnc.get();
        std::erase_if(plat.sim_channels, [&](sim::SimChannel* c) { return c == old; });
        tnc = std::move(device);
        app.channels.tnc = plat.channel_to(tnc);
    }
    // The TNC says text now (or after some seconds).
    void says(const std::string& text, double after = 0) { tnc->emit(text, plat.clk.monotonic() + after); }
    std::vector<std::string> sent() const { return tnc->transcript(); }
};


// A rig whose TNC is the simulated one that answers the command language.
struct TncRig : LinkRig {
    std::shared_ptr<sim::SimTnc> sim;
    TncRig() : LinkRig(nullptr) {
        sim = std::make_shared<sim::SimTnc>(plat.clk, sim::SimTnc::Config{});
        use_device(sim);
    }
};

}  // namespace kova::test
