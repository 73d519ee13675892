/*
 * Turns the answers of the setup questions into settings, one answer per call. take_setup_answer
 * picks the step by question; the step changes Settings and returns the next question, so the
 * whole branching is decided here. Later steps build on what earlier ones left: take_call sets the
 * port and speed defaults that a blank answer keeps, and the instrument flags decide which periods
 * are asked. The last step also fills the own row of the posits table.
 */
#include "files/first_run.h"

#include <string>

#include "base/numbers.h"
#include "base/records.h"
#include "files/config.h"
#include "stations/tables.h"

namespace kova {

namespace {

using Q = SetupQuestion;

constexpr double kMinRefreshPeriod = 4, kMinPositPeriod = 20;
// A weather station reports on its own period: the posit period is not asked.
constexpr double kWeatherPositPeriod = 720;

SetupStep take_call(Settings& s, std::string_view answer) {
    std::string call(answer);
    // An answer under three characters, a blank one included, is replaced by NOCALL. Padding to
    // kKeyLen lets take_utc_offset put the rest of the row directly behind the call.
    if (call.size() < 3) call = "NOCALL";
    s.own_call = pad(upper(call), kKeyLen);
    s.tnc_speed = "9600";
    s.tnc_kind = "TNC";
    s.tnc_port = "COM1:";
    s.inst_port = "COM2:";
    return {Q::TncPort};
}

SetupStep take_tnc_port(Settings& s, std::string_view a) {
    if (upper(a) == "N") {
        s.tnc_present = false;
        // NONE equals neither COM name, so take_instrument_port finds no port conflict when there
        // is no TNC.
        s.tnc_port = "NONE";
        s.xmt = false;
        return {Q::InstrumentPort};
    }
    s.tnc_present = true;
    // Any other answer leaves COM1: as take_call set it, so the call has to be answered first.
    if (a == "2") s.tnc_port = "COM2:";
    return {Q::TncSpeed};
}

SetupStep take_band(Settings& s, std::string_view a) {
    s.hf = !a.empty() && (a[0] == 'H' || a[0] == 'h');  // off for VHF too
    // Beyond the original (docs/QUIRKS.md): with today's report forms,
    // the path today's digipeaters answer; RELAY reaches none of them.
    return {s.standard_reports ? Q::ReportPath : Q::InstrumentPort};
}

SetupStep take_report_path(Settings& s, std::string_view answer) {
    std::string a = trim(answer);
    s.unproto_path = a.empty() ? std::string(kStandardPath) : upper(a);
    return {Q::InstrumentPort};
}

SetupStep take_instrument_port(Settings& s, std::string_view a) {
    // The answers decide every instrument flag, whatever a short file left.
    s.gps_present = s.wx_present = s.df_present = s.rain_present = false;
    if (a != "1" && a != "2") {
        s.inst_port = "NONE";
        return {Q::UtcOffset};
    }
    s.inst_port = a == "1" ? "COM1:" : "COM2:";
    // On a conflict the flags cleared above stay off, and the kind and period questions are
    // skipped: with the TNC on COM1:, the answer 1 ends here.
    if (s.inst_port == s.tnc_port) return {Q::UtcOffset, true};
    return {Q::InstrumentKind};
}

SetupStep take_instrument_kind(Settings& s, std::string_view answer) {
    std::string a = upper(answer);
    if (a == "W") {
        s.wx_present = true;
        s.inst_speed = "2400";
        s.refresh_period = 20;
        return {Q::RainGauge};
    }
    if (a == "D") {
        s.df_present = true;
        s.inst_speed = "2400";
        s.refresh_period = 10;
        return {Q::RefreshPeriod};
    }
    // Any answer but W or D, a blank one included, means GPS; refresh_period keeps its earlier
    // value here, unlike in the two branches above.
    s.gps_present = true;
    return {Q::NmeaSpeed};
}

SetupStep take_refresh_period(Settings& s, std::string_view a) {
    if (!a.empty()) s.refresh_period = text_to_number(a);
    // The bound also applies to a period kept by a blank answer: 2 becomes 4, whether typed now or
    // left from before.
    if (s.refresh_period < kMinRefreshPeriod) s.refresh_period = kMinRefreshPeriod;
    if (!s.wx_present) return {Q::PositPeriod};
    s.posit_period = kWeatherPositPeriod;
    return {Q::UtcOffset};
}

SetupStep take_posit_period(Settings& s, std::string_view a) {
    if (!a.empty()) s.posit_period = text_to_number(a);
    if (s.posit_period < kMinPositPeriod) s.posit_period = kMinPositPeriod;
    return {Q::UtcOffset};
}

// The last answer: the offset, then the own row at the default position.
SetupStep take_utc_offset(App& app, std::string_view a) {
    if (!trim(a).empty() && !is_number_text(a)) return {Q::UtcOffset};
    Settings& s = app.settings;
    // Beyond the original: an empty answer takes the machine's time zone.
    double offset = trim(a).empty() ? machine_utc_offset(app) : text_to_number(a);
    // Both ends are excluded: 11.5 is kept, while 12 and -12 become 0. The machine's own offset
    // passes through the same test.
    s.utc_offset = (offset > -12 && offset < 12) ? offset : 0;
    app.tables.posits.own_record() = fit(s.own_call + s.default_tail, kPositsWidth);
    s.own_position_unset = true;
    return {Q::Done};
}

}  // namespace

SetupStep take_setup_answer(App& app, SetupQuestion q, std::string_view a) {
    Settings& s = app.settings;
    switch (q) {
    case Q::Call: return take_call(s, a);
    case Q::TncPort: return take_tnc_port(s, a);
    case Q::TncSpeed:
        if (!a.empty()) s.tnc_speed = a;
        return {Q::Band};
    case Q::Band: return take_band(s, a);
    case Q::ReportPath: return take_report_path(s, a);
    case Q::InstrumentPort: return take_instrument_port(s, a);
    case Q::InstrumentKind: return take_instrument_kind(s, a);
    case Q::RainGauge:
        s.rain_present = upper(a) == "Y";
        return {Q::RefreshPeriod};
    case Q::NmeaSpeed:
        s.inst_speed = a.empty() ? "4800" : std::string(a);
        return {Q::RefreshPeriod};
    case Q::RefreshPeriod: return take_refresh_period(s, a);
    case Q::PositPeriod: return take_posit_period(s, a);
    case Q::UtcOffset: return take_utc_offset(app, a);
    case Q::Done: break;
    }
    return {Q::Done};
}

}  // namespace kova
