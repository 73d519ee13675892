#include "instruments/df.h"

#include <algorithm>
#include <cmath>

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

// The constants the unit's sixteenths are turned into angles with.
constexpr double kQuarterTurn = 1.57068, kSixteenth = 0.39267, kDegreesPerRadian = 57.3;
// Mended: rounding noise of the sums gave 7 for samples that all agree;
// with this slack they give 8.
constexpr double kQualitySlack = 1e-6;

std::string first_digit(int v) { return std::string(1, char('0' + std::clamp(v, 0, 9))); }

// The own record still holds the operator's heading.
bool holds_beam_heading(std::string_view own) {
    return columns(own, df_col::kSymbol, 1) == "\\" && columns(own, df_col::kTail, kBeamTail.size()) == kBeamTail;
}

}  // namespace

std::optional<int> df_sample_value(char c) {
    int code = (unsigned char)c;
    if (code >= 64 && code <= 79) return code - 64;
    if (code >= 96 && code <= 111) return 112 - code;
    return std::nullopt;
}

DfSums df_sums(std::string_view samples) {
    DfSums s;
    for (char c : samples) {
        std::optional<int> k = df_sample_value(c);
        if (!k) continue;
        double a = kQuarterTurn - *k * kSixteenth;
        s.north += std::sin(a);
        s.east += std::cos(a);
        ++s.n;
    }
    return s;
}

std::optional<DfBearing> df_bearing(const DfSums& sums, double refresh_period) {
    if (sums.n <= 0) return std::nullopt;
    double S = sums.north, C = sums.east;
    double bearing;
    if (C == 0) {
        // Mended: an east sum of exactly 0 divided by zero; the samples
        // then point due north or due south (or cancel: quality 0).
        bearing = S < 0 ? 180 : 0;
    } else {
        double t = std::atan(S / C);
        bearing = (C > 0 ? 90 : 270) - t * kDegreesPerRadian;
    }
    DfBearing r;
    r.bearing = int(std::floor(bearing));
    // Mended: with the rounded constants a bearing just west of north came
    // out a hair below 0 and was written "0-1".
    if (r.bearing < 0) r.bearing += 360;
    double period = refresh_period >= 1 ? refresh_period : 1;
    r.hits = int(std::min(std::floor(sums.n / period), 8.0));
    double n2 = double(sums.n) * double(sums.n);
    r.quality = int(std::clamp(std::floor((S * S + C * C) / n2 * 8 + kQualitySlack), 0.0, 8.0));
    r.text = zero_filled(r.bearing, 3) + "/" + first_digit(r.hits) + "0" + first_digit(r.quality);
    return r;
}

std::optional<std::string> beam_heading_text(std::string_view answer) {
    std::string a = trim(answer);
    if (a.empty()) return std::string("000");
    std::optional<double> v = typed_number(a);
    if (!v) return std::nullopt;
    long n = long(round_even(*v));
    if (n < 0 || n > 360) return std::nullopt;
    return zero_filled(n, 3);
}

std::optional<std::string> poll_df(App& app) {
    // A flood: the oldest samples go, 80 at a time.
    while (inst_waiting(app) >= kDfBacklog) {
        std::string dropped;
        if (!guarded(app, [&] { dropped = inst_channel(app).take(kDfDiscard); }) || dropped.empty()) break;
    }
    std::string samples;
    int n = inst_waiting(app);
    if (n > 0) guarded(app, [&] { samples = inst_channel(app).take(n); });
    std::optional<DfBearing> r = df_bearing(df_sums(samples), app.settings.refresh_period);
    if (!r) return std::nullopt;
    std::string& own = app.tables.posits.own_record();
    own = with_tail(own, df_col::kSymbol, "\\" + r->text + std::string(kDopplerTail));
    return r->text;
}

void store_beam_heading(App& app, std::string_view heading, std::string_view quality_key) {
    std::string quality = quality_key.size() == 1 && quality_key[0] >= '1' && quality_key[0] <= '8'
                              ? "90" + std::string(quality_key)
                              : "000";
    std::string& own = app.tables.posits.own_record();
    own = with_tail(own, df_col::kSymbol, "\\" + std::string(heading) + "/" + quality + std::string(kBeamTail));
}

void arm_heading_cancel(App& app, bool permanent, double now) {
    // Mended: a permanent heading kept the arm of an earlier temporary one
    // and was cancelled with it. 0 means "not armed": a heading set at
    // midnight sharp is armed a hundredth later.
    app.instruments.beam_time = permanent ? 0 : (now > 0 ? now : 0.01);
}

bool end_weather_for_heading(App& app) {
    if (!app.settings.wx_present) return false;
    app.settings.wx_present = false;
    app.screen.panel_refresh = true;
    return true;
}

void cancel_old_heading(App& app) {
    double& armed = app.instruments.beam_time;
    if (armed == 0) return;
    // Mended: the plain clock difference is negative or about a day across
    // midnight, so a heading set late in the evening was cancelled at the
    // next hour change; the time is counted across midnight.
    if (elapsed_since(armed, app.plat.clock().seconds()) <= kHeadingLifetime) return;
    armed = 0;
    std::string& own = app.tables.posits.own_record();
    // Mended: a record rewritten since (a position entered, a GPS fix) lost
    // its comment to the cancel text; only a heading still there goes.
    if (holds_beam_heading(own)) own = with_tail(own, df_col::kBearing, kHeadingCancelled);
}

}  // namespace kova
