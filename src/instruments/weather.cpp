#include "instruments/weather.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "base/app.h"
#include "base/channels.h"
#include "base/numbers.h"
#include "base/records.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "instruments/instrument_state.h"
#include "stations/tables.h"

namespace kova {

namespace {

namespace col = weather_col;

// The row-1 box around the weather display and the raw line.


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

namespace {

// A value of width characters: digits (a "-" in front for the temperature),
// or dots or blanks for a missing one. False for anything else.
bool field_value(std::string_view text, size_t at, size_t width, bool sign, std::optional<int>& out) {
    if (at + width > text.size()) return false;
    std::string_view v = text.substr(at, width);
    if (v.find_first_not_of(". ") == std::string_view::npos) {
        out.reset();
        return true;
    }
    size_t from = sign && v[0] == '-' ? 1 : 0;
    if (from == v.size()) return false;
    for (size_t i = from; i < v.size(); ++i)
        if (v[i] < '0' || v[i] > '9') return false;
    out = int(text_to_number(v));
    return true;
}

}  // namespace

WeatherReading read_weather_fields(std::string_view s) {
    WeatherReading w;
    size_t at = 0;
    if (s.size() >= 7 && s[3] == '/') {
        if (!field_value(s, 0, 3, false, w.direction) || !field_value(s, 4, 3, false, w.speed)) return w;
        at = 7;
    } else if (s.size() >= 8 && s[0] == 'c' && s[4] == 's') {
        if (!field_value(s, 1, 3, false, w.direction) || !field_value(s, 5, 3, false, w.speed)) return w;
        at = 8;
    } else {
        return w;
    }
    w.length = at;
    for (;;) {
        size_t p = at;
        while (p < s.size() && s[p] == '/') ++p;  // the own form's separators
        if (p >= s.size()) break;
        std::string_view rest = s.substr(p);
        if (rest.starts_with("None")) {
            w.no_gauge = true;
            at = p + 4;
            w.length = at;
            continue;
        }
        char tag = s[p];
        std::optional<int> v;
        size_t width = 3;
        bool ok = true;
        switch (tag) {
        case 'g': ok = field_value(s, p + 1, 3, false, w.gust); break;
        case 't': case 'T': ok = field_value(s, p + 1, 3, true, w.temperature); break;
        case 'r': ok = field_value(s, p + 1, 3, false, w.rain_hour); break;
        case 'p': ok = field_value(s, p + 1, 3, false, w.rain_day); break;
        case 'P': ok = field_value(s, p + 1, 3, false, w.rain_midnight); break;
        case 'R':
            ok = p + 4 <= s.size();
            if (ok) w.own_rain = std::string(s.substr(p + 1, 3));
            break;
        case 'h':
            width = 2;
            ok = field_value(s, p + 1, 2, false, w.humidity);
            if (ok && w.humidity && *w.humidity == 0) w.humidity = 100;
            break;
        case 'b': width = 5; ok = field_value(s, p + 1, 5, false, w.pressure); break;
        case 'L': ok = field_value(s, p + 1, 3, false, w.luminosity); break;
        case 'l':
            ok = field_value(s, p + 1, 3, false, v);
            if (ok) w.luminosity = v ? std::optional<int>(*v + 1000) : std::nullopt;
            break;
        default: ok = false; break;
        }
        if (!ok) break;
        at = p + 1 + width;
        w.length = at;
    }
    return w;
}

WeatherReading read_record_weather(std::string_view record) {
    if (columns(record, col::kSymbol, 1) != "_") return {};
    return read_weather_fields(columns_from(record, col::kDirection));
}

std::optional<std::string> positionless_weather_field(std::string_view r) {
    constexpr size_t kTimeLen = 8;  // MMDDHHMM
    if (r.size() < 1 + kTimeLen + 8 || r[0] != '_') return std::nullopt;
    for (size_t i = 1; i <= kTimeLen; ++i)
        if (r[i] < '0' || r[i] > '9') return std::nullopt;
    std::string_view fields = r.substr(1 + kTimeLen);
    if (fields[0] != 'c') return std::nullopt;
    WeatherReading w = read_weather_fields(fields);
    if (w.length == 0) return std::nullopt;
    return "_" + std::string(fields.substr(1, 3)) + "/" + std::string(fields.substr(5, 3)) +
           std::string(fields.substr(8));
}

WeatherPoll poll_weather(App& app) {
    WeatherPoll got;
    std::string last, line;
    bool read = false;
    while (inst_waiting(app) > kWxPollMinimum) {
        if (!read_wx_line(app, line)) break;
        last = line;
        read = true;
    }
    if (!read || last.empty()) return got;
    if (last.size() == size_t(kWxLineLength)) {
        std::string& own = app.tables.posits.own_record();
        own = with_tail(own, col::kSymbol, weather_field_of_line(last, app.settings.rain_present));
        got.stored = true;
    } else {
        got.other = std::move(last);
    }
    return got;
}

std::string manual_weather_answer(const App& app, std::string_view answer, WxValue what, bool& refused) {
    // Mended: an answer was taken as typed, so "abc" or "9999" went on
    // the air as weather; such an answer keeps the value before it.
    std::optional<std::string> t = manual_weather_text(answer, what);
    refused = !t;
    return t ? *t : previous_value(app.tables.posits.record(0), what);
}

void store_manual_weather(App& app, const std::array<std::string, 4>& v) {
    std::string& own = app.tables.posits.own_record();
    own = with_tail(own, col::kSymbol, "_" + v[0] + "/" + v[1] + "/T" + v[2] + "/R" + v[3] + std::string(kWxManualTail));
    app.tables.current_posits = 0;
}

}  // namespace kova
