/*
 * Checks how NMEA sentences and SATNAV text lines become fixed-column position records. A GGA or
 * GLL is first held as a pending fix: a VTG that follows in time completes it with course and
 * speed, while flush_pending_fix or the next fix stores it without them. An RMC carries position,
 * course and speed together and is stored at once. Lines enter by port_line for the own receiver,
 * by process_monitor_line for received packets, or by poll_gps from a fake serial port, and the
 * result is read back from the rows of the position table. The held fix lives in the App, so a
 * case that wants the record of a lone GGA or GLL has to flush first.
 */
#include "support/table_rows.h"
#include "map/instrument_show.h"
#include "instruments/gps.h"

#include <gtest/gtest.h>

#include <memory>

#include "app/app.h"
#include "base/numbers.h"
#include "base/packet.h"
#include "instruments/coords.h"
#include "instruments/instrument_state.h"
#include "link/receive.h"
#include "stations/tables.h"
#include "support/app_setup.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

// Time 12:35:19 and latitude 48 degrees 07.038 minutes. With the fixture's clock they come out as
// z231235 and 4807.03: the day is the clock's, and the last decimal is cut.
constexpr const char* kGga1 = "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47";
// Course 054.7 true and 005.5 knots. The 010.2 is the same speed in km/h and must not turn up in a
// record.
constexpr const char* kVtg = "$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K*48";

// The own station N0CALL on 12-23-2026 at 12:00 local, UTC offset 0.
struct GpsTest : ::testing::Test {
    // Declared before app, which is built with a reference to it; members are built in the order
    // they are declared. t follows for the same reason, being bound to app.tables.
    test::FakePlatform plat;
    App app{plat};
    StationTables& t = app.tables;
    GpsTest() {
        plat.clk.month = 12;
        plat.clk.day = 23;
        plat.clk.set(12, 0, 0);
        own("N0CALL");
        test::set_time_group(app, "231200");
    }
    void own(const std::string& call) {
        // Row 0 is the own station. Columns count from 1: call 1-10, time group 11-16, stamp
        // 18-24, latitude 26-33, longitude 35-43, symbol 44, course and speed 45-51. The column
        // numbers in the checks below rest on this layout. The setting holds the call padded to 9,
        // the row pads it to 10.
        set_row(t.posits, 0, fit(pad(call, 10) + "231200 z231200/0000.00N/00000.00W/Start", kPositsWidth));
        app.settings.own_call = pad(call, 9);
    }
    // The ten-character call with its padding, the form in which find_position and
    // complete_with_vtg are given a station too.
    std::string key() const { return std::string(columns(t.posits.record(0), 1, 10)); }
    // A line as the port gives it: the previous line's line feed in front.
    void port_line(const std::string& s) { dispatch_nmea(app, "\n" + s, 1, key(), 0); }
    // Trailing blanks are dropped so that the expected texts need no padding to the full row
    // width.
    std::string rec(int i) const { return rtrim(t.posits.record(i)); }
    // A time of 0 stands for no fix held.
    bool pending() const { return app.instruments.pending_fix_time != 0; }
};

// ------------------------------------------------------------ the UTC day

TEST(NmeaTimeStamp, UtcDayBothWaysAcrossMonthAndYearEnds) {
    // The sentence gives only a UTC time, so the day has to come from the local date, the local
    // time and the offset. 21:30 on the 14th at offset -5 is 26:30 UTC, which is 02:30 on the
    // 15th; 01:30 on January 1 at offset 2 is 23:30 on December 31. A date that cannot be read
    // leaves the day blank but keeps the time.
    struct Case {
        const char* date;
        const char* time;
        // Hours of local time ahead of UTC, negative to the west, with fractions allowed.
        double offset;
        // The UTC hours and minutes taken from the sentence; four blanks when it had none.
        const char* hhmm;
        const char* want;
    } cases[] = {
        {"12-14-2026", "21:30:00", -5, "0230", "z150230"},   // west: UTC is already tomorrow
        {"12-31-2026", "21:30:00", -5, "0230", "z010230"},   // ... across the year end
        {"11-30-2026", "21:30:00", -5, "0230", "z010230"},   // a 30-day month ends at 30, not 31
        {"02-28-2028", "22:00:00", -5, "0300", "z290300"},   // leap year
        {"02-28-2027", "22:00:00", -5, "0300", "z010300"},
        {"01-01-2027", "01:30:00", 2, "2330", "z312330"},    // east: UTC is still yesterday
        {"05-01-2026", "01:30:00", 2, "2330", "z302330"},    // April has 30 days
        {"03-01-2028", "00:30:00", 2, "2230", "z292230"},
        {"12-14-2026", "12:00:00", 0, "1200", "z141200"},    // offset 0 keeps the day
        {"12-14-2026", "23:59:00", 0, "2359", "z142359"},
        {"12-14-2026", "14:00:00", -5, "1900", "z141900"},   // same day both sides
        {"12-14-2026", "06:00:00", 5.5, "0030", "z140030"},  // half-hour offsets
        {"12-14-2026", "04:00:00", 5.5, "2230", "z132230"},
        {"12-14-2026", "12:00:00", -5, "    ", "z14    "},   // no time: the clock's day
        {"bad", "12:00:00", -5, "0230", "z  0230"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(nmea_time_stamp(c.date, c.time, c.offset, c.hhmm), c.want)
            << c.date << " " << c.time << " offset " << c.offset << " " << c.hhmm;
}

// ------------------------------------------------------------ GGA, VTG, GLL, RMC

TEST_F(GpsTest, GgaQualityGivesTheComment) {
    // Only quality 1 counts as a current fix in the comment. 0 and 2 are stored as well, with the
    // wording for a last fix.
    struct Case {
        const char* quality;
        const char* comment;
    } cases[] = {{"0", "/Last gps fix"}, {"1", "/GGA FIX"}, {"2", "/Last gps fix"}};
    for (const auto& c : cases) {
        // The checksum text stays 47 while the quality digit changes, so these cases also rest on
        // the record being stored whatever the checksum says.
        port_line(std::string("$GPGGA,123519,4807.038,N,01131.000,E,") + c.quality + ",08,0.9,545.4,M,46.9,M,,*47");
        ASSERT_TRUE(pending());
        flush_pending_fix(app);
        // GGA/NUL fills the seven course and speed columns, since a GGA has neither.
        EXPECT_EQ(rec(0), std::string("N0CALL    231200 z231235/4807.03N/01131.00EoGGA/NUL") + c.comment);
    }
}

// Half a second is within the time allowed for the VTG. The pair has to count as one store, hence
// a track index of 1 and not 2.
TEST_F(GpsTest, GgaThenVtgIsOneRecordWithCourseAndSpeed) {
    port_line(kGga1);
    plat.clk.advance(0.5);
    port_line(kVtg);
    EXPECT_FALSE(pending());
    EXPECT_EQ(rec(0), "N0CALL    231200 z231235/4807.03N/01131.00Eo054/005/GGA FIX");
    EXPECT_TRUE(app.instruments.gps.fix_complete);
    EXPECT_EQ(t.track_index, 1);
}

// At 3.5 seconds the VTG no longer belongs to the GGA. It neither completes the fix nor discards
// it, so row 0 still shows the start position until the flush stores the GGA alone.
TEST_F(GpsTest, VtgTooLateOrForAnotherStationLeavesThePendingFix) {
    port_line(kGga1);
    plat.clk.advance(3.5);
    port_line(kVtg);
    EXPECT_TRUE(pending());
    EXPECT_EQ(rec(0), "N0CALL    231200 z231200/0000.00N/00000.00W/Start");
    flush_pending_fix(app);
    EXPECT_EQ(columns(t.posits.record(0), 45, 7), "GGA/NUL");

    port_line(kGga1);
    // Called directly because port_line passes the own key. A VTG under another station's call
    // must not lend its course to the own fix.
    complete_with_vtg(app, kVtg, 7, "W1AW      ");
    EXPECT_TRUE(pending());
}

// Fields are cut as text, not rounded or aligned as numbers: 54.7 becomes "54.", 054.7 becomes
// "054", and a lone 7 is filled with blanks to three places. A sentence that ends before the speed
// in knots gives VTG/ERR in place of both values, and the position is still stored.
TEST_F(GpsTest, VtgFieldsAreCutAtThreeCharacters) {
    struct Case {
        const char* vtg;
        const char* want;
    } cases[] = {
        {"$GPVTG,54.7,T,034.4,M,5.5,N,010.2,K", "54./5.5"},
        {"$GPVTG,054.7,T,034.4,M,005.5,N,010.2,K", "054/005"},
        {"$GPVTG,7,T,,M,1,N,,K", "7  /1  "},
        {"$GPVTG,054.7,T,034.4", "VTG/ERR"},
    };
    for (const auto& c : cases) {
        port_line(kGga1);
        port_line(c.vtg);
        EXPECT_EQ(columns(t.posits.record(0), 45, 7), c.want) << c.vtg;
    }
}

// Only one fix can be held, so the second GGA pushes the first into the table before taking its
// place. The first check reads the older latitude while the newer one is still pending; the flush
// then brings the second store.
TEST_F(GpsTest, TwoGgasInARowStoreTheFirstWhenTheSecondComes) {
    port_line(kGga1);
    port_line("$GPGGA,123520,4808.000,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
    EXPECT_EQ(columns(t.posits.record(0), 26, 7), "4807.03");
    ASSERT_TRUE(pending());
    flush_pending_fix(app);
    EXPECT_EQ(columns(t.posits.record(0), 26, 7), "4808.00");
    EXPECT_EQ(t.track_index, 2);
}

// Status V, which marks a fix as not valid, makes no difference to the record. The stamp z232254
// joins the clock's day 23 to the sentence's 22:54; the sentence's own date, the 19th, is not
// used. Course 054.7 and speed 000.5 are cut to 054 and 000.
TEST_F(GpsTest, RmcIsStoredAtOnceWithStatusVLikeA) {
    for (const char* status : {"A", "V"}) {
        port_line(std::string("$GPRMC,225446,") + status + ",4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68");
        EXPECT_EQ(rec(0), "N0CALL    231200 z232254/4916.45N/12311.12Wo054/000/RMC Fix") << status;
        EXPECT_TRUE(app.instruments.gps.fix_complete);
    }
}

// The held GGA must go in before the RMC. In the other order the older position would overwrite
// the newer one in row 0.
TEST_F(GpsTest, RmcAfterGgaStoresBothInOrder) {
    port_line(kGga1);
    port_line("$GPRMC,123520,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68");
    EXPECT_FALSE(pending());
    EXPECT_EQ(columns(t.posits.record(0), 26, 7), "4916.45");
    EXPECT_EQ(t.track_index, 2);
    EXPECT_EQ(columns(t.track[1], 26, 7), "4807.03");
}

// The talker letters LC choose the LORAN wording and the LOR: tag. A GLL is stamped with the
// program's time group and not with its own time: 225444 does not appear in the second record. The
// group is marked z at offset 0 and @ at offset -5.
TEST_F(GpsTest, GllLoranAndGpsCommentsAndTheClockStamp) {
    port_line("$LCGLL,4001.74,N,07409.43,W,,*7E");
    EXPECT_EQ(t.status_tag, "LOR:");
    flush_pending_fix(app);
    EXPECT_EQ(rec(0), "N0CALL    231200 z231200/4001.74N/07409.43WoGLL/NUL/Last LORAN fix");
    // The time group is set again after the offset changes, before the next sentence is stamped.
    app.settings.utc_offset = -5;
    test::set_time_group(app, "231200");
    port_line("$GPGLL,4916.45,N,12311.12,W,225444,A*31");
    flush_pending_fix(app);
    EXPECT_EQ(rec(0), "N0CALL    231200 @231200/4916.45N/12311.12WoGLL/NUL/Last NMEA fix");
}

// The suffix of the own call decides both symbol and altitude: -7 gives the apostrophe symbol and
// keeps 1234.5 from the sentence, -8 gives another symbol and drops the altitude.
TEST_F(GpsTest, AircraftCallKeepsTheAltitude) {
    own("N0CAL-7");
    port_line("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,1234.5,M,46.9,M,,*47");
    flush_pending_fix(app);
    EXPECT_EQ(rec(0), "N0CAL-7   231200 z231235/4807.03N/01131.00E'GGA/NUL'1234.5 Altitude/GGA FIX");
    own("N0CAL-8");
    port_line(kGga1);
    flush_pending_fix(app);
    EXPECT_EQ(rec(0), "N0CAL-8   231200 z231235/4807.03N/01131.00E~GGA/NUL/GGA FIX");
}

// Nothing after the quality field is needed for a position. A sentence that stops right at the
// quality gets a comment of its own, which tells it from one that goes on.
TEST_F(GpsTest, ShortAndPaccommGga) {
    port_line("$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9");
    flush_pending_fix(app);
    EXPECT_EQ(rec(0), "N0CALL    231200 z231235/4807.03N/01131.00EoGGA/NUL/GGA FIX");
    port_line("$GPGGA,123519,4807.038,N,01131.000,E,1");
    flush_pending_fix(app);
    EXPECT_EQ(rec(0), "N0CALL    231200 z231235/4807.03N/01131.00EoGGA/NUL/PACCOMM GGA report");
}

// A sentence that cannot be read leaves the own position as it was.
TEST_F(GpsTest, BadSentencesStoreNothing) {
    std::string before = t.posits.record(0);
    // Covers missing and empty fields, a wrong hemisphere letter, control and high bytes, an
    // unknown type and very long input. One literal is split after \x01 because the digits that
    // follow would otherwise be read as part of the escape.
    const std::string bad[] = {
        "$GPGGA",
        "$GPGGA,123519",
        "$GPGGA,123519,4807.038,N,01131.000",
        "$GPGGA,123519,,,,,0,00,,,M,,M,,*66",                     // a receiver without a fix
        "$GPRMC,123519,V,,,,,,,191194,,*66",
        "$GPGLL,,,,,123519,V*31",
        "$GPGGA,123519,4807.038,X,01131.000,E,1,08,0.9,545.4,M,46.9,M,,",
        "$GPGLL,4916.45,N,12311.12",
        "$GPRMC,225446,A,4916.45,N,12311.12",
        "$GPRMC",
        "$GPGGA,123519,4807.038,N,01\x01" "131.000,E,1,08,0.9,545.4,M,46.9,M,,",
        "$GPGGA,123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,\xff",
        "$GPXYZ,123519,4807.038,N,01131.000,E,1",
        std::string(2000, ','),
        "$GPGGA" + std::string(2000, ','),
        "",
        "$",
    };
    for (const auto& s : bad) {
        port_line(s);
        // Without the flush, a bad GGA or GLL that had been wrongly held would go unnoticed, as
        // row 0 changes only on storing.
        flush_pending_fix(app);
        EXPECT_EQ(t.posits.record(0), before) << s;
    }
}

// ------------------------------------------------------------ the pending fix and received packets

TEST_F(GpsTest, ReceivedPositionKeepsTheOwnPendingFix) {
    // A packet stored between GGA and VTG goes to the sender's row 1. The own fix stays held, and
    // its VTG still finds it.
    app.settings.bcns = false;
    port_line(kGga1);
    process_monitor_line(app, "W1AW>KOVA:@231200/3830.00N/07700.00W-Home");
    EXPECT_NE(rtrim(t.posits.record(1)).find("3830.00N"), std::string::npos);
    EXPECT_TRUE(pending());
    port_line(kVtg);
    EXPECT_EQ(rec(0), "N0CALL    231200 z231235/4807.03N/01131.00Eo054/005/GGA FIX");
}

TEST_F(GpsTest, PacketsWithNmea) {
    app.settings.bcns = false;
    // A raw sentence: the sender's position, its type as the tag.
    process_monitor_line(app, "W1AW>GPS:$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68");
    EXPECT_EQ(t.status_tag, "RMC:");
    // Row 0 is the own station, so a station that was heard must be found above 0.
    int w = find_position(t, "W1AW      ");
    ASSERT_GT(w, 0);
    EXPECT_EQ(rtrim(t.posits.record(w)), "W1AW      231200 z232254/4916.45N/12311.12Wo054/000/RMC Fix");
    // A bare GGA body, then a lone $GPVTG for the same station.
    process_monitor_line(app, "K1ABC-9>GPS:123519,4807.038,N,01131.000,E,1,08,0.9,545.4,M,46.9,M,,*47");
    EXPECT_EQ(t.status_tag, "GGA:");
    // The line names no sender, so it is joined to the fix held for K1ABC-9, the station heard
    // just before. Its course and speed land in that row, and the own row keeps its start text.
    process_monitor_line(app, kVtg);
    EXPECT_EQ(t.status_tag, "LN2:");
    int k = find_position(t, "K1ABC-9   ");
    ASSERT_GT(k, 0);
    EXPECT_EQ(rtrim(t.posits.record(k)), "K1ABC-9   231200 z231235/4807.03N/01131.00E>054/005/GGA FIX");
    EXPECT_EQ(rec(0), "N0CALL    231200 z231200/0000.00N/00000.00W/Start");
}

// The character between the braces in W1AW's text becomes the symbol, column 44, of its later fix.
TEST_F(GpsTest, StationTextChoosesTheSymbol) {
    app.settings.bcns = false;
    process_monitor_line(app, "W1AW>KOVA:{;}camp site");
    process_monitor_line(app, "W1AW>GPS:$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68");
    int w = find_position(t, "W1AW      ");
    EXPECT_EQ(columns(t.posits.record(w), 44, 1), ";");
    // The own fix takes the own symbol, not the last station heard's.
    port_line("$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68");
    EXPECT_EQ(columns(t.posits.record(0), 44, 1), "o");
}

// With spm set, a sentence without a packet header is taken as the own receiver's and goes to row
// 0.
TEST_F(GpsTest, SinglePortModeTakesTheOwnSentence) {
    app.settings.spm = true;
    process_monitor_line(app, "$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68");
    EXPECT_EQ(t.status_tag, "SPM:");
    EXPECT_EQ(rec(0), "N0CALL    231200 z232254/4916.45N/12311.12Wo054/000/RMC Fix");
}

// ------------------------------------------------------------ the poll

struct GpsPollTest : GpsTest {
    // Not an owner: the channel belongs to app.channels.inst after the move, so the pointer is
    // taken before it and holds only while that channel stays in place.
    test::FakeSerial* port = nullptr;
    GpsPollTest() {
        app.settings.gps_present = true;
        auto ch = std::make_unique<test::FakeSerial>();
        port = ch.get();
        app.channels.inst = std::move(ch);
    }
};

// One poll has to work through both waiting lines. If it stopped after the first, the fix would
// still be pending here.
TEST_F(GpsPollTest, GgaAndVtgInOnePollMakeOneFix) {
    port->input = std::string(kGga1) + "\r\n" + kVtg + "\r\n";
    poll_gps(app);
    EXPECT_EQ(rec(0), "N0CALL    231200 z231235/4807.03N/01131.00Eo054/005/GGA FIX");
    EXPECT_FALSE(pending());
    EXPECT_NE(app.instruments.last_gps_time, 0);
}

TEST_F(GpsPollTest, BacklogIsThrownAwayAndNoiseStoresNothing) {
    std::string noise;
    // 37 is odd, so the values run through all 256 bytes before repeating; line ends and dollar
    // signs are among them.
    for (int i = 0; i < 3000; ++i) noise += char((i * 37 + 11) % 256);
    port->input = noise;
    std::string before = t.posits.record(0);
    double last = app.instruments.last_gps_time;
    poll_gps(app);
    flush_pending_fix(app);
    EXPECT_EQ(t.posits.record(0), before);
    // Noise must not count as a sign of life from the receiver, so the time of the last sentence
    // stays put.
    EXPECT_EQ(app.instruments.last_gps_time, last);
    EXPECT_LE(port->input.size(), 500u);
    // The next good sentences after the noise are taken.
    port->input = "\r\n$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68\r\n";
    poll_gps(app);
    EXPECT_EQ(columns(t.posits.record(0), 26, 7), "4916.45");
}

// The buffer must stay within kMaxSentence however long no line end arrives. The 300 further
// characters finish the overlong line, and the RMC behind its line end must still be read.
TEST_F(GpsPollTest, LongLineWithoutEndIsDropped) {
    port->input = std::string(2000, 'A');
    poll_gps(app);
    EXPECT_TRUE(app.instruments.gps.buffer.size() <= kMaxSentence);
    port->input = std::string(300, 'B') + "\r\n$GPRMC,225446,A,4916.45,N,12311.12,W,000.5,054.7,191194,020.3,E*68\r\n";
    poll_gps(app);
    poll_gps(app);
    EXPECT_EQ(columns(t.posits.record(0), 26, 7), "4916.45");
}

// ------------------------------------------------------------ SATNAV

TEST_F(GpsTest, SatnavLinesMakeTheOwnRecord) {
    // LAT and LON lines only leave their values behind and return false; the SPEED line builds the
    // record and returns true. Line feeds in front are skipped.
    EXPECT_FALSE(read_satnav_line(app, "\n\nxxxxLAT    38 52.50 N"));
    EXPECT_FALSE(read_satnav_line(app, "xxxxLON   077 01.25 W"));
    EXPECT_EQ(rec(0), "N0CALL    231200 z231200/0000.00N/00000.00W/Start");
    EXPECT_TRUE(read_satnav_line(app, "xxSPEED12.5    HDG 270"));
    // The blank between degrees and minutes is closed up, 38 52.50 to 3852.50, and the speed 12.5
    // is cut to "12.".
    EXPECT_EQ(rec(0), "N0CALL    231200 z231200/3852.50N/07701.25W/270/12./SATNAV Fix");
    // Position values carry over from the earlier lines, and a line without a heading gives course
    // 000.
    ASSERT_TRUE(read_satnav_line(app, "xxSPEED  5.5          "));
    EXPECT_EQ(rec(0), "N0CALL    231200 z231200/3852.50N/07701.25W/000/5.5/SATNAV Fix");
    show_satnav_position(app);
    EXPECT_EQ(plat.at(25, 1, 14), "SATNAV POSIT: ");
    std::string before = t.posits.record(0);
    EXPECT_FALSE(read_satnav_line(app, "xxSPEED\x01\x02"));
    EXPECT_EQ(t.posits.record(0), before);
    // Fields without digits are not taken; the last good ones stay.
    read_satnav_line(app, "xxxxLAT    ab cd.ef N");
    read_satnav_line(app, "xxxxLON   x77 01.25 W");
    read_satnav_line(app, "xxSPEED  5.5          ");
    EXPECT_EQ(columns(t.posits.record(0), 25, 19), "/3852.50N/07701.25W");
}

}  // namespace
}  // namespace kova
