// Random bytes from a weather station or a Doppler DF unit on the
// instrument port: they arrive in bursts (split at 0xFF bytes) and the
// weather or DF poll runs as the main loop would call it. The first byte
// chooses the instrument, the rain gauge and the refresh period. The same
// bytes also go straight into the decoders: a weather line, typed answers,
// the sample sums. Whatever comes, the own record keeps its 80 characters
// and a field it can be read by, and nothing is written below row 1.
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/channels.h"
#include "base/numbers.h"
#include "base/trap.h"
#include "instruments/df.h"
#include "instruments/weather.h"
#include "link/link_platform.h"
#include "stations/tables.h"

namespace {

bool digits(std::string_view s) {
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return !s.empty();
}

void check_weather_field(std::string_view f, bool automatic) {
    // "_" ddd "/" sss "/T" ttt ("/R" rrr | "/None") tail
    if (f.size() < 18 || f[0] != '_' || f[4] != '/' || f[8] != '/' || f[9] != 'T') __builtin_trap();
    if (!digits(f.substr(1, 3)) || !digits(f.substr(5, 3))) __builtin_trap();
    int direction = std::stoi(std::string(f.substr(1, 3)));
    if (direction > 360 || (automatic && direction == 0)) __builtin_trap();
    std::string_view t = f.substr(10, 3);
    if (!digits(t) && !(t[0] == '-' && digits(t.substr(1)))) __builtin_trap();
    std::string_view rain = f.substr(13, 5);
    if (rain != "/None" && !(rain.substr(0, 2) == "/R" && digits(rain.substr(2)))) __builtin_trap();
}

void check_df_text(std::string_view t) {
    if (t.size() != 7 || !digits(t.substr(0, 3)) || t[3] != '/' || !digits(t.substr(4, 1)) || t[5] != '0' ||
        !digits(t.substr(6, 1)))
        __builtin_trap();
    if (std::stoi(std::string(t.substr(0, 3))) > 360 || t[4] > '8' || t[6] > '8') __builtin_trap();
}

void check_own(kova::App& app, const std::string& row2) {
    const std::string& own = app.tables.posits.record(0);
    if (own.size() != size_t(kova::kPositsWidth)) __builtin_trap();
    std::string_view tail = kova::columns(own, 44, 37);
    if (tail[0] == '_') check_weather_field(tail, true);
    if (tail[0] == '\\') check_df_text(tail.substr(1, 7));
    if (app.plat.screen().row_text(2) != row2) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);

    // The decoders alone.
    kova::weather_field_of_line(input.substr(0, 15), (data[0] & 2) != 0);
    check_weather_field(kova::weather_field_of_line(input.substr(0, 15), (data[0] & 2) != 0), true);
    for (auto what : {kova::WxValue::Direction, kova::WxValue::Speed, kova::WxValue::Temperature, kova::WxValue::Rain})
        if (auto t = kova::manual_weather_text(input.substr(0, 12), what)) {
            if (t->size() != 3) __builtin_trap();
            auto at = [&](kova::WxValue w, const char* other) { return w == what ? *t : std::string(other); };
            check_weather_field("_" + at(kova::WxValue::Direction, "090") + "/" + at(kova::WxValue::Speed, "005") + "/T" +
                                    at(kova::WxValue::Temperature, "072") + "/R" + at(kova::WxValue::Rain, "000"),
                                false);
        }
    if (auto h = kova::beam_heading_text(input.substr(0, 12)))
        if (h->size() != 3 || !digits(*h) || std::stoi(*h) > 360) __builtin_trap();
    kova::DfSums sums = kova::df_sums(input);
    if (sums.n < 0 || size_t(sums.n) > input.size()) __builtin_trap();
    if (auto r = kova::df_bearing(sums, 4 + (data[0] >> 5))) check_df_text(r->text);

    // The poll on the port.
    kova::test::LinkRig rig;
    kova::App& app = rig.app;
    kova::choose_screen_mode(app);
    bool wx = (data[0] & 1) != 0;
    app.settings.wx_present = wx;
    app.settings.df_present = !wx;
    app.settings.rain_present = (data[0] & 2) != 0;
    app.settings.refresh_period = 4 + ((data[0] >> 2) & 7) * 3;
    auto device = std::make_shared<kova::sim::AuxDevice>(rig.plat.clk);
    app.channels.inst = rig.plat.channel_to(device, 1024);
    app.tables.posits.set_record(0, kova::pad("N0FZ      151200 z151200/3900.00N/07700.00W-Fuzz", 80));
    std::string row2 = app.plat.screen().row_text(2);
    double at = 0;
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\xff', start);
        if (end == std::string::npos) end = input.size();
        device->emit(input.substr(start, end - start), rig.plat.clk.monotonic() + at);
        at += 0.7;
        start = end + 1;
    }
    for (int pass = 0; pass < 40; ++pass) {
        rig.plat.wait_event(0.5);
        if (kova::inst_waiting(app) > 1) {
            if (wx) kova::poll_weather(app);
            else kova::poll_df(app);
        }
        check_own(app, row2);
        if (!device->next_output_time() && kova::inst_waiting(app) <= 1) break;
    }
    return 0;
}
