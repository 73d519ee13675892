#pragma once
// The settings record and switches. Truth values are numbers: -1 true, 0 false.
#include <string>

namespace kova {

struct Settings {
    std::string own_call = "         ";  // 9 characters, upper case, blank-padded
    std::string tnc_port = "COM1:";      // "COM1:", "COM2:" or "NONE"
    std::string tnc_kind = "TNC";
    double tnc_present = 0;
    std::string tnc_speed = "9600";
    double satnav_present = 0;
    double map_lat = 0, map_lon = 0, map_range = 0;  // longitude positive west
    std::string reserved;                 // configuration line 10, kept as read
    std::string unproto_path = "RELAY";
    double hf = 0;
    double gps_present = 0;
    std::string inst_port = "COM2:";
    double spm = 0;
    std::string inst_speed;
    double wx_present = 0;
    double df_present = 0;
    double rain_present = 0;
    double refresh_period = 60;  // instrument refresh period, seconds, at least 4
    double posit_period = 300;   // at least 20
    double utc_offset = 0;       // hours, -12 < offset < 12
    double beeps_off = 0;

    // Switches not stored in the configuration file.
    double xmt = -1;   // forced false whenever the TNC is absent
    double up = -1, dr = -1, log = -1, df = -1, bcns = -1;
    double cw = 0;
    double posit_filter = 0;
    double own_position_unset = 0;
    double query_repeats = 0;
    std::string version = "3.08";
    // --standard-reports: the own reports go out in today's standard forms.
    double standard_reports = 0;
};

// The band factor: HF is slower, so its timings double.
inline double band_factor(const Settings& s) { return s.hf != 0 ? 2 : 1; }

}  // namespace kova
