#include "map/instrument_show.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <string>

#include "base/app.h"
#include "base/colours.h"
#include "base/numbers.h"
#include "base/records.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "instruments/df.h"
#include "instruments/gps.h"
#include "instruments/instrument_state.h"
#include "instruments/weather.h"
#include "stations/tables.h"

namespace kova {

namespace {

constexpr int kDisplayRow = 1, kDisplayCol = kInstrumentCol;
constexpr int kFixCol = 60, kFixBoxLeft = 404;  // the GPS notice right of the box
inline constexpr std::string_view kSatnavShown = "SATNAV POSIT: ";

// The box around the display, in the colour that says what it shows.
void display_box(App& app, int colour) {
    app.plat.screen().box(kInstrumentBoxLeft, 0, kInstrumentBoxRight,
                          int(std::lround(kInstrumentBoxBottom * app.geo.vscale)), colour);
    app.screen.instrument_box = colour;
}

// The display's 3 characters of a value: zero-filled, "-" and 2 digits
// below zero, blanks when missing.
std::string shown_value(const std::optional<int>& v) {
    if (!v) return "   ";
    if (*v < 0) return "-" + zero_filled(std::min(-*v, 99), 2);
    return zero_filled(std::min(*v, 999), 3);
}

// Hundredths of an inch in 3 characters: ".41", "1.2", " 12".
std::string shown_rain(int hundredths) {
    char b[16];
    if (hundredths < 100) std::snprintf(b, sizeof b, ".%02d", hundredths);
    else if (hundredths < 1000) std::snprintf(b, sizeof b, "%d.%d", hundredths / 100, hundredths / 10 % 10);
    else std::snprintf(b, sizeof b, "%3d", std::min(hundredths / 100, 999));
    return b;
}

}  // namespace

void show_weather(App& app, int slot) {
    if (slot < 0 || slot > app.tables.size.posits_last()) return;
    const std::string& rec = app.tables.posits.record(slot);
    WeatherReading w = read_record_weather(rec);
    // Mended: the values were cut from fixed columns, which in today's
    // tagged fields hold the gust and other values ("08t" degrees).
    std::string rain = std::string(7, ' ');
    if (!w.own_rain.empty()) rain = pad(w.own_rain, 3) + " in";
    else if (w.rain_hour) rain = shown_rain(*w.rain_hour) + " in";
    std::string text = " " + pad(PositsView(rec).key(), kKeyLen) + shown_value(w.direction) + ":" +
                       shown_value(w.speed) + " MPH " + shown_value(w.temperature) + kDegreeSign + "F " + rain;
    write_at(app, kDisplayRow, kDisplayCol, text);
    display_box(app, kLightBlue);
}

void refresh_weather_display(App& app, int slot) {
    // Only over the map: a list screen has its own first row.
    if (slot != app.instruments.weather_step || app.screen.mode != DisplayMode::Map) return;
    if (slot < 0 || slot > app.tables.size.posits_last() ||
        columns(app.tables.posits.record(slot), weather_col::kSymbol, 1) != "_")
        return;
    show_weather(app, slot);
}

void weather_poll_step(App& app) {
    write_at(app, kDisplayRow, kDisplayCol, kWxGetting);
    app.plat.screen().locate(kDisplayRow, kDisplayCol);
    WeatherPoll got = poll_weather(app);
    if (got.stored) {
        show_weather(app, 0);
    } else if (!got.other.empty()) {
        // What the station sends instead, for the operator to see. Mended: a
        // long line ran on over the rows below; it is cut to the box, and a
        // short one no longer leaves the end of the notice behind it.
        write_at(app, kDisplayRow, kDisplayCol, pad(got.other, size_t(kWxRawShown)));
        display_box(app, kLightMagenta);
    }
}

void df_poll_step(App& app) {
    std::optional<std::string> bearing = poll_df(app);
    if (!bearing) return;
    Framebuffer& s = app.plat.screen();
    s.locate(kDisplayRow, kDisplayCol);
    s.print(std::string(kDfShown) + *bearing, true);
    display_box(app, kLightMagenta);
}

bool gps_poll_step(App& app) {
    write_at(app, kDisplayRow, kFixCol, kGettingFix);
    app.plat.screen().box(kFixBoxLeft, 0, kRightEdge, app.geo.row_bottom(1), kLightGreen);
    bool unset = app.settings.own_position_unset;
    bool fix = poll_gps(app);
    // The first fix sets the own position: the panel's position field.
    if (fix && unset) control_panel(app);
    return fix;
}

void satnav_step(App& app) {
    if (satnav_line(app)) show_satnav_position(app);
}

void show_satnav_position(App& app) {
    write_at(app, kMessageRow, 1,
             std::string(first_chars(std::string(kSatnavShown) + rtrim(app.tables.posits.own_record()), kTextColumns)));
}

}  // namespace kova
