#pragma once
// The settings record and switches. The configuration file writes the
// switches as numbers, -1 true and 0 false; here they are bool.
#include <string>
#include <string_view>

namespace kova {

struct Settings {
    std::string own_call = "         ";  // 9 characters, upper case, blank-padded
    std::string tnc_port = "COM1:";      // "COM1:", "COM2:" or "NONE"
    std::string tnc_kind = "TNC";
    bool tnc_present = false;
    std::string tnc_speed = "9600";
    bool satnav_present = false;
    double map_lat = 0, map_lon = 0, map_range = 0;  // longitude positive west
    std::string reserved;                 // configuration line 10, kept as read
    std::string unproto_path = "RELAY";
    bool hf = false;
    bool gps_present = false;
    std::string inst_port = "COM2:";
    bool spm = false;
    std::string inst_speed;
    bool wx_present = false;
    bool df_present = false;
    bool rain_present = false;
    double refresh_period = 60;  // instrument refresh period, seconds, at least 4
    double posit_period = 300;   // at least 20
    double utc_offset = 0;       // hours, -12 < offset < 12
    bool beeps_off = false;

    // Switches not stored in the configuration file.
    bool xmt = true;  // forced false whenever the TNC is absent
    bool up = true, dr = true, log = true, df = true, bcns = true;
    bool cw = false;
    double cw_speed = 15;  // Morse unit = cw_speed / 15 clock ticks
    bool posit_filter = false;
    bool own_position_unset = false;
    double query_repeats = 0;
    std::string version = "3.08";
    // The map kept readable: moved stations redrawn at their new place only,
    // call labels kept apart, the cursor marker outlined. False draws the map
    // as the original program did (kova --original-map).
    bool tidy_map = true;
    // --standard-reports: the own reports go out in today's standard forms.
    bool standard_reports = false;

    // Chosen at start-up.
    std::string config_name = "\\CFIG308.KOV";
    std::string default_tail;  // default own position after the call sign
    std::string own_position;  // own POSITS row from column 18, trimmed
};

// The own call "NOCALL", what the first-run dialogue makes of an unusable
// answer: nothing goes on the air under it, and XMT shows off.
inline bool call_unset(const Settings& s) {
    std::string_view c = s.own_call;
    while (!c.empty() && c.back() == ' ') c.remove_suffix(1);
    return c == "NOCALL";
}

// The band factor: HF is slower, so its timings double.
inline double band_factor(const Settings& s) { return s.hf ? 2 : 1; }

}  // namespace kova
