/*
 * Gives configuration tests an App on a fake platform whose screen mode, clock and time strings
 * are settled before the test body runs. Files go to the platform's temporary directory and
 * answers into its key queue, where the dialogues find them later.
 */
#pragma once
// The configuration tests' program: a fresh App at 230715 with the default
// own row tail, files read and written in its station directory, and a set
// of settings that differ from every default.
#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>

#include "base/dtg.h"
#include "base/records.h"
#include "base/trap.h"
#include "support/fake_platform.h"
#include "support/table_rows.h"

namespace kova {

struct ConfigTest : ::testing::Test {
    test::FakePlatform plat;
    App app{plat};
    ConfigTest() {
        choose_screen_mode(app);
        plat.clk.day = 23;
        plat.clk.set(7, 15, 0);
        update_dtg(app);
        // Must follow update_dtg, which sets both time strings from the clock; dtg_blank brings
        // the blank that parts them.
        app.settings.default_tail = " " + app.time.dtg_blank + app.time.dtg_stamped + "/0000.00N/00000.00W/Default Posit";
    }
    void write_file(const std::string& name, const std::string& text) {
        // Binary mode keeps \r\n as given, and the temporary stream closes with the statement, so
        // the file is complete on return.
        std::ofstream(plat.file(name), std::ios::binary) << text;
    }
    std::string read_file(const std::string& name) {
        std::ifstream in(plat.file(name), std::ios::binary);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    void answers(std::initializer_list<const char*> lines) {
        for (const char* l : lines) plat.type_line(l);
    }
};

inline void non_default_settings(App& app) {
    Settings& s = app.settings;
    s.own_call = "W1ABC-9  ";
    s.tnc_port = "COM2:";
    s.tnc_kind = "TNC";
    s.tnc_present = true;
    s.tnc_speed = "1200";
    s.satnav_present = false;
    s.map_lat = 47.6062;
    s.map_lon = 122.3321;
    s.map_range = 12.5;
    s.reserved = "";
    s.unproto_path = "RELAY,WIDE";
    s.hf = true;
    s.gps_present = true;
    s.inst_port = "COM1:";
    s.spm = false;
    s.inst_speed = "4800";
    s.wx_present = false;
    s.df_present = false;
    s.rain_present = true;
    s.refresh_period = 15;
    s.posit_period = 900;
    s.utc_offset = -5.5;
    s.beeps_off = true;
    // Slot 0 is the own row, outside the list's count. Its position agrees with the map centre: 47
    // + 36.37/60 = 47.6062.
    set_row(app.tables.posits, 0, fit("W1ABC-9   221530 @221530/4736.37N/12219.93W>Mobile on I-5", kPositsWidth));
}

}  // namespace kova
