// Random instrument input through the GPS readers: the sentence dispatcher
// with any offset and station, the poll of the instrument port (backlog,
// noise, lines without end), and the SATNAV reader. The first byte chooses
// the reader, the UTC offset and the own call's last character. Whatever
// comes, every record keeps its width and stays printable, and the own
// position stays a position.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "app/app.h"
#include "base/numbers.h"
#include "instruments/coords.h"
#include "instruments/gps.h"
#include "instruments/instrument_state.h"
#include "stations/tables.h"
#include "support/app_setup.h"
#include "support/fake_platform.h"

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

void check(const kova::App& app) {
    const kova::StationTables& t = app.tables;
    for (int i = 0; i <= t.posits.count(); ++i) {
        const std::string& r = t.posits.record(i);
        if (r.size() != size_t(kova::kPositsWidth)) __builtin_trap();
        for (char c : r)
            if ((unsigned char)c < ' ' || (unsigned char)c > '~') __builtin_trap();
    }
    for (const auto& r : t.track)
        if (r.size() != size_t(kova::kTrackWidth)) __builtin_trap();
    if (t.posits.count() < 0 || t.posits.count() > kova::kDefaultStations - 1) __builtin_trap();
    // The own position: digits of degrees and whole minutes, hemispheres.
    const std::string& own = t.posits.record(0);
    for (int c : {26, 27, 28, 29, 35, 36, 37, 38, 39})
        if (!is_digit(own[size_t(c - 1)])) __builtin_trap();
    char ns = own[32], ew = own[42];
    if (ns != 'N' && ns != 'S' && ns != 'n' && ns != 's') __builtin_trap();
    if (ew != 'E' && ew != 'W' && ew != 'e' && ew != 'w') __builtin_trap();
    const kova::GpsState& g = app.instruments.gps;
    if (!g.pending_record.empty() && g.pending_record.size() != size_t(kova::kPositsWidth)) __builtin_trap();
    if (g.buffer.size() > kova::kMaxSentence + 512) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    kova::test::FakePlatform plat;
    plat.clk.month = 12;
    plat.clk.day = 31;
    plat.clk.set(23, 59, 58);
    plat.max_waits = 100000;
    kova::App app(plat);
    uint8_t sw = data[0];
    const double offsets[] = {0, -5, 2, 5.5};
    app.settings.utc_offset = offsets[(sw >> 2) & 3];
    const char* calls[] = {"N0CALL", "N0CAL-7", "N0CAL-8", "N0CAL-9"};
    std::string call = calls[(sw >> 4) & 3];
    app.settings.own_call = kova::pad(call, 9);
    app.tables.posits.set_record(0, kova::fit(kova::pad(call, 10) + "311200 z311200/3830.00N/07700.00W/Start", kova::kPositsWidth));
    kova::test::set_time_group(app, "312359");
    std::string key(kova::columns(app.tables.posits.record(0), 1, 10));
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    try {
        switch (sw & 3) {
        case 0: {
            // Sentences split at 0xFF; a first byte of each chooses k and
            // the station.
            size_t start = 0;
            while (start < input.size()) {
                size_t end = input.find('\xff', start);
                if (end == std::string::npos) end = input.size();
                std::string s = input.substr(start, end - start);
                start = end + 1;
                if (s.empty()) continue;
                int k = (unsigned char)s[0] % 24;
                std::string who = ((unsigned char)s[0] & 0x80) ? "W1AW-9    " : key;
                kova::dispatch_nmea(app, s.substr(1), k, who, ((unsigned char)s[0] & 0x40) ? 0 : -1);
                plat.clk.advance(0.3);
                if (app.instruments.pending_fix_time != 0 && (unsigned char)s[0] & 0x20) kova::flush_pending_fix(app);
                check(app);
            }
            break;
        }
        case 1:
        case 2: {
            // The poll of the instrument port, the bytes arriving in bursts.
            app.settings.gps_present = true;
            auto ch = std::make_unique<kova::test::FakeSerial>();
            kova::test::FakeSerial* port = ch.get();
            app.channels.inst = std::move(ch);
            size_t start = 0;
            while (start <= input.size()) {
                size_t end = input.find('\xff', start);
                if (end == std::string::npos) end = input.size();
                port->input += input.substr(start, end - start);
                start = end + 1;
                if (kova::gps_waiting(app) > 40) kova::poll_gps(app);
                plat.clk.advance(1.1);
                if (app.instruments.pending_fix_time != 0) kova::flush_pending_fix(app);
                check(app);
            }
            break;
        }
        default: {
            size_t start = 0;
            while (start < input.size()) {
                size_t end = input.find('\r', start);
                if (end == std::string::npos) end = input.size();
                kova::read_satnav_line(app, input.substr(start, end - start));
                start = end + 1;
                check(app);
            }
        }
        }
    } catch (const kova::ProgramExit&) {
        __builtin_trap();  // the readers never wait for ever
    }
    check(app);
    return 0;
}
