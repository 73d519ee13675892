#pragma once
// State of the program core and the command dispatcher, one member of App.
#include <memory>
#include <string>

#include "platform/platform.h"

namespace kova {

// Values the crash report shows; the modules that own them keep them current.
struct CrashValues {
    double work = 0;        // "a": the work number of the packet decoder
    double loop_index = 0;  // "I"
    double call_len = 0;    // "J": call-sign length of the packet being decoded
    double header_end = 0;  // "K": header-end position of that packet
    double x = 0, y = 0, x1 = 0, y1 = 0;  // the last two plotting points
    std::string input;      // the received line or the key being handled
};

struct CoreState {
    // ---- error trap
    int last_error = 0;
    std::string current_file;                 // the name the trap reports
    std::string config_name = "\\CFIG308.KOV";  // chosen once at start-up
    // File channels for reading: 3 (configuration, map list, maps, backups)
    // and 5 (the track history being replayed). The trap closes both after
    // a file error.
    std::unique_ptr<InFile> file3, file5;
    CrashValues crash;

    // ---- serial channels (see core/ports.h)
    std::unique_ptr<SerialChannel> tnc;
    std::unique_ptr<SerialChannel> inst;  // the instrument or the SATNAV receiver

    // ---- screen
    std::string display_mode = "OTHR";  // "MAP", "OTHR" or the name of the screen shown
    int text_fg = 15, text_bg = 0;
    double panel_refresh = 0;           // control panel redrawn at the end of the key
    // Modes the map modules own and the dispatcher and row-25 message test.
    double hooked_flag = 0; // a station is hooked (its row is the tables' hooked entry)
    double show_all = -1;   // plot all stations, not only marked ones
    double borders = 0;     // borders mode of the map overview

    // ---- date-time group, rebuilt once a second
    std::string dtg = "000000";          // DDHHMM
    std::string dtg_blank = "000000 ";   // with its blank, as in station rows
    std::string dtg_stamped = "z000000"; // "z" or "@" and DDHHMM
    int day = 0, hour = 0, minute = 0;
    std::string default_tail;            // default own position after the call sign
    std::string own_position;            // own POSITS row from column 18, trimmed
    std::string tnc_call;                // own call as the TNC knows it

    // ---- timers: clock readings in seconds since midnight
    double last_key_time = 0;
    double last_gps_time = 0;
    double last_wx_time = 0;       // last weather or DF reading
    double pending_fix_time = 0;   // 0 when no fix is waiting for its VTG
    double next_beacon = 0, next_posit = 0, next_object = 0, next_message = 0;
    double beam_time = 0;          // when a beam heading was set, 0 for none
    double band_factor = 1;        // 2 on HF
    long last_second = -1;         // whole second the scheduler last ran for

    // ---- the map window as start-up left it (the End key returns to it)
    double home_lat = 0, home_lon = 0, home_range = 0;

    // ---- dispatcher
    std::string key;               // the key being handled, upper case
    std::string last_command;
    char scan = 0;                 // scan code character of an extended key
    double view = 0;               // raw packet view on
    double netcon = 0;             // NETCON switch
    int help_position = 0;         // on-screen help, 0 when closed
    double map_factor = 1;         // set by the paging keys
    int list_step = 0;
    int rows_per_page = 16;
    int first_latest = 0;          // first shown row of the LATEST-based lists
    int first_posits = 0;          // first shown row of the POSITS list
};

}  // namespace kova
