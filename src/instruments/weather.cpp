#include "instruments/weather.h"

#include <cmath>
#include <cstdint>

#include "base/app.h"
#include "base/channels.h"
#include "base/colours.h"
#include "base/numbers.h"
#include "base/records.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "base/trap.h"
#include "instruments/instrument_state.h"
#include "stations/tables.h"

namespace kova {

namespace {

namespace col = weather_col;

// The row-1 box around the weather display and the raw line.
constexpr int kBoxLeft = kInstrumentBoxLeft, kBoxRight = kInstrumentBoxRight, kBoxBottom = kInstrumentBoxBottom;
constexpr int kDisplayRow = 1, kDisplayCol = kInstrumentCol;

// The last width characters of "000" + the digits of v.
std::string zero_filled(long v, size_t width) {
    std::string t = "000" + std::to_string(v);
    return t.substr(t.size() - width);
}

void display_box(App& app, int colour) {
    app.plat.screen().box(kBoxLeft, 0, kBoxRight, int(std::lround(kBoxBottom * app.geo.vscale)), colour);
}

// One line from the weather station up to its carriage return, without
// the line feed that ends the line before it. A line begun is waited for
// up to a second; a run without a line end ends at the deadline or at
// kWxMaxLine characters. False when nothing came. A line across a gap in
// the input keeps only what came after the gap.
bool read_wx_line(App& app, std::string& line) {
    line.clear();
    Clock& clock = app.plat.clock();
    double start = clock.seconds();
    bool got_any = false;
    uint64_t breaks = app.channels.inst ? app.channels.inst->status().breaks : 0;
    for (;;) {
        int n = inst_waiting(app);
        if (app.channels.inst && app.channels.inst->status().breaks != breaks) {
            breaks = app.channels.inst->status().breaks;
            line.clear();
        }
        if (n > 0) {
            std::string c;
            guarded(app, [&] { c = inst_channel(app).take(1); });
            if (c.empty()) return got_any;
            got_any = true;
            if (c[0] == '\r') return true;
            if (c[0] == '\n' && line.empty()) continue;
            line += c[0];
            if (int(line.size()) >= kWxMaxLine) return true;
            continue;
        }
        if (!app.channels.inst) return got_any;
        double waited = elapsed_since(start, clock.seconds());
        if (!got_any || waited >= kWxLineWait) return got_any;
        app.plat.wait_event(kWxLineWait - waited);
    }
}

// The field's value before an answer that is not taken: the own record's
// own weather, else "000".
std::string previous_value(const std::string& own, WxValue what) {
    if (columns(own, col::kSymbol, 1) != "_") return "000";
    int at = what == WxValue::Direction ? col::kDirection
             : what == WxValue::Speed   ? col::kSpeed
             : what == WxValue::Temperature ? col::kTemperature
                                            : col::kRain;
    if (what == WxValue::Rain && columns(own, col::kRainTag, 2) != "/R") return "000";
    return pad(columns(own, at, col::kWidth), col::kWidth);
}

}  // namespace

int hex_digit_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

std::string weather_field_of_line(std::string_view line, bool rain_gauge) {
    auto digit = [&](int position) { return position <= int(line.size()) ? hex_digit_value(char_at(line, position)) : 0; };
    // The direction in sixteenths; "000" would read as no course, north is 360.
    std::string direction = zero_filled(long(std::floor(digit(3) * 22.5)), 3);
    if (direction == "000") direction = "360";
    std::string speed = zero_filled(digit(4) * 16 + digit(5), 3);
    int t = digit(6) * 16 + digit(7) - 56;
    std::string temperature = t < 0 ? "-" + zero_filled(-t, 2) : zero_filled(t, 3);
    std::string rain_part;
    if (!rain_gauge) {
        rain_part = std::string(kWxNoRain);
    } else {
        int counter = digit(12) * 4096 + digit(13) * 256 + digit(14) * 16 + digit(15);
        // Mended: the tenths went into the 3-character cut (12.3 gave
        // "2.3"), and past 999 the cut kept the low digits; the rain is
        // rounded first and held at 999.
        long rain = long(round_even(counter / 10.0));
        rain_part = "/R" + zero_filled(std::min(rain, 999L), 3);
    }
    return "_" + direction + "/" + speed + "/T" + temperature + rain_part + std::string(kWxAutoTail);
}

std::optional<std::string> manual_weather_text(std::string_view answer, WxValue what) {
    std::string a = trim(answer);
    if (a.empty()) return std::string("000");
    std::optional<double> v = typed_number(a);
    if (!v) return std::nullopt;
    long n = long(round_even(*v));
    switch (what) {
    case WxValue::Direction:
        if (n < 0 || n > 360) return std::nullopt;
        return zero_filled(n, 3);
    case WxValue::Speed:
    case WxValue::Rain:
        if (n < 0 || n > 999) return std::nullopt;
        return zero_filled(n, 3);
    case WxValue::Temperature:
        if (n > 999) return std::nullopt;
        // Mended: "-5" was cut to "0-5", and -100 and below kept their last
        // digits; a cold reading is held at the lowest the field shows.
        if (n <= -100) return std::string("-99");
        if (n < 0) return "-" + zero_filled(-n, 2);
        return zero_filled(n, 3);
    }
    return std::nullopt;
}

void poll_weather(App& app) {
    Framebuffer& s = app.plat.screen();
    write_at(app, kDisplayRow, kDisplayCol, kWxGetting);
    s.locate(kDisplayRow, kDisplayCol);
    std::string last, line;
    bool read = false;
    while (inst_waiting(app) > kWxPollMinimum) {
        if (!read_wx_line(app, line)) break;
        last = line;
        read = true;
    }
    if (!read || last.empty()) return;
    if (last.size() == size_t(kWxLineLength)) {
        std::string& own = app.tables.posits.own_record();
        own = with_tail(own, col::kSymbol, weather_field_of_line(last, app.settings.rain_present));
        show_weather(app, 0);
        return;
    }
    // What the station sends instead, for the operator to see. Mended: a
    // long line ran on over the rows below; it is cut to the box, and a
    // short one no longer leaves the end of the notice behind it.
    std::string shown = last.substr(0, size_t(kWxRawShown));
    shown.resize(size_t(kWxRawShown), ' ');
    write_at(app, kDisplayRow, kDisplayCol, shown);
    display_box(app, kLightMagenta);
}

void enter_weather(App& app) {
    std::string& own = app.tables.posits.own_record();
    const struct {
        WxValue what;
        const char* question;
        const char* name;
    } asks[] = {
        {WxValue::Direction, "Enter Wind direction", "dir"},
        {WxValue::Speed, "Enter Wind speed", "speed"},
        {WxValue::Temperature, "Enter Temperature", "temp"},
        {WxValue::Rain, "Enter Rainfall in the last hour", "rain"},
    };
    std::string value[4];
    std::string refused;
    for (int i = 0; i < 4; ++i) {
        open_prompt_box(app);
        app.plat.screen().print(std::string(asks[i].question) + "? ");
        std::string answer = app.plat.input_line();
        // Mended: an answer was taken as typed, so "abc" or "9999" went on
        // the air as weather; such an answer keeps the value before it.
        if (auto t = manual_weather_text(answer, asks[i].what)) {
            value[i] = *t;
        } else {
            value[i] = previous_value(own, asks[i].what);
            if (!refused.empty()) refused += ", ";
            refused += std::string(asks[i].name) + " " + trim(answer).substr(0, 6);
        }
    }
    close_prompt_box(app);
    own = with_tail(own, col::kSymbol,
                    "_" + value[0] + "/" + value[1] + "/T" + value[2] + "/R" + value[3] + std::string(kWxManualTail));
    app.tables.current_posits = 0;
    if (!refused.empty()) row25_message(app, 1, " Not taken, kept as before: " + refused + " ");
}

void show_weather(App& app, int slot) {
    if (slot < 0 || slot > app.tables.size.posits_last()) return;
    const std::string& rec = app.tables.posits.record(slot);
    auto field = [&](int at, int len) { return pad(columns(rec, at, len), size_t(len)); };
    std::string rain = field(col::kNoRain, 4) == "None" ? std::string(7, ' ') : field(col::kRain, 3) + " in";
    std::string text = " " + field(1, kKeyLen) + field(col::kDirection, 3) + ":" + field(col::kSpeed, 3) + " MPH " +
                       field(col::kTemperature, 3) + kDegreeSign + "F " + rain;
    write_at(app, kDisplayRow, kDisplayCol, text);
    display_box(app, kLightBlue);
}

void refresh_weather_display(App& app, int slot) {
    // Only over the map: a list screen has its own first row.
    if (slot != app.instruments.weather_step || app.screen.mode != DisplayMode::Map) return;
    if (slot < 0 || slot > app.tables.size.posits_last() || columns(app.tables.posits.record(slot), col::kSymbol, 1) != "_") return;
    show_weather(app, slot);
}

}  // namespace kova
