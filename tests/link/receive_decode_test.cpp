// Monitor lines through reception into the position decoders.
#include <gtest/gtest.h>

#include "support/table_rows.h"
#include "base/numbers.h"
#include "link/link_platform.h"
#include "link/receive.h"
#include "stations/tables.h"
#include "support/app_setup.h"

namespace kova {
namespace {

std::string record_of(const App& app, std::string_view call) {
    for (int i = 1; i <= app.tables.posits.count(); ++i)
        if (same_key(app.tables.posits.record(i), station_key(call))) return rtrim(app.tables.posits.record(i));
    return {};
}

TEST(DecodeThroughReception, FirstReportGivesPositsAndLatest) {
    test::LinkRig rig;
    process_monitor_line(rig.app, "N1ABC>KOVA,WIDE*:@011230/4012.34N/10530.12W>045/030/Mobile");
    EXPECT_EQ(record_of(rig.app, "N1ABC"), "N1ABC     151200 @011230/4012.34N/10530.12W>045/030/Mobile");
    EXPECT_EQ(rtrim(rig.app.tables.latest.record(1)), "N1ABC     151200 @011230/Mobile");
    // Heard again with the same comment: the position is stored, the text stays.
    test::set_time_group(rig.app, "151210");
    process_monitor_line(rig.app, "N1ABC>KOVA,WIDE*:@011240/4012.34N/10530.12W>045/030/Mobile");
    EXPECT_EQ(record_of(rig.app, "N1ABC"), "N1ABC     151210 @011240/4012.34N/10530.12W>045/030/Mobile");
    EXPECT_EQ(rtrim(rig.app.tables.latest.record(1)), "N1ABC     151210 @011230/Mobile");
    EXPECT_EQ(rig.app.tables.status_tag, "Pos:");
}

TEST(DecodeThroughReception, RelayedObjectIsStoredUnderItsName) {
    test::LinkRig rig;
    process_monitor_line(rig.app, "N0ABC-7>KOVA,WIDE*:DOG      *011230/4012.34N/10530.12W'Lost dog");
    EXPECT_EQ(record_of(rig.app, "DOG"),
              "DOG       151200 *011230/4012.34N/10530.12W'Lost dog                       <C-7>");
    EXPECT_EQ(record_of(rig.app, "N0ABC-7"), "");
    EXPECT_EQ(columns(rig.app.tables.latest.record(1), 1, 10), "N0ABC-7   ");
}

// Lines cut at every length: nothing read outside them, and a position
// exactly once the layout's required characters have arrived.
TEST(DecodeThroughReception, LinesCutAtEveryLength) {
    struct Full {
        std::string line;
        size_t needed;    // shortest line whose position is whole
        std::string call; // the station it is filed under
    } lines[] = {
        {"N1ABC>KOVA,WIDE*:@011230/4012.34N/10530.12W>045/030/Mobile", 17 + 26, "N1ABC"},
        {"N1ABC>KOVA:Hello !4012.34N/10530.12W-Home", 11 + 25, "N1ABC"},
        {"N1ABC>KOVA:[FM18sx]Grid", 11 + 8, "N1ABC"},
        {"N0ABC>KOVA:DOG      *011230/4012.34N_10530.12W'Gone", 11 + 35, "DOG"},
    };
    for (const Full& f : lines) {
        for (size_t n = 0; n <= f.line.size(); ++n) {
            SCOPED_TRACE(f.line.substr(0, n));
            test::LinkRig rig;
            process_monitor_line(rig.app, f.line.substr(0, n));
            EXPECT_EQ(!record_of(rig.app, f.call).empty(), n >= f.needed);
        }
    }
}

}  // namespace
}  // namespace kova
