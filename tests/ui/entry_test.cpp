#include "ui/entry.h"

#include <gtest/gtest.h>

#include "app/app.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

TEST(ManualEntryLimit, RefusedWithTheFullTablesNotice) {
    struct Case { int posits, latest; bool refused; } cases[] = {
        {59, 79, false}, {60, 0, true}, {0, 80, true}, {61, 81, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.posits) + " / " + std::to_string(c.latest));
        test::StillPlatform plat;
        App app{plat};
        app.tables.posits_count = c.posits;
        app.tables.latest_count = c.latest;
        EXPECT_EQ(refuse_when_full(app), c.refused);
        int cell = app.geo.cell;
        if (c.refused) {
            EXPECT_EQ(plat.row(23).substr(0, 79),
                      "***  ARRAYS ARE FULL.  DELETE SOME STATIONS FROM EITHER THE  P  or L  LISTS ***");
            EXPECT_EQ(plat.screen().pixel(0, 22 * cell - 1), 12);  // the prompt box, outlined red
            EXPECT_EQ(plat.screen().pixel(639, 23 * cell), 12);
        } else {
            EXPECT_EQ(plat.row(23), std::string(80, ' '));
            EXPECT_EQ(plat.screen().pixel(0, 22 * cell - 1), 0);
        }
        EXPECT_EQ(app.tables.posits_count, c.posits);  // nothing added or dropped
        EXPECT_EQ(app.tables.latest_count, c.latest);
    }
}

// ------------------------------------------------------------ movement test

}  // namespace
}  // namespace kova
