// After a gap in the TNC's input the link throws away the broken line and
// everything up to the next line end, and never joins the front of one line
// to the rest of another: a drop at every byte position of a line.
#include <gtest/gtest.h>

#include <algorithm>

#include "support/table_rows.h"
#include "base/numbers.h"
#include "link/link_platform.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "stations/tables.h"

namespace kova {
namespace {

using test::LinkRig;

// Four monitor lines; the drop falls inside the second and runs into the third.
const std::string kL1 = "N1ONE>BEACON,RELAY*:!3801.00N/07601.00W-one\r";
const std::string kL2 = "W9FAKE>BEACON,RELAY*:!3802.00N/07602.00W-two\r\n";
const std::string kL3 = "K3THR>BEACON,RELAY*:!3803.00N/07603.00W-three\r";
const std::string kL4 = "K1OK>BEACON,RELAY*:!3804.00N/07604.00W-four\r";

std::vector<std::string> stations(const App& app) {
    std::vector<std::string> out;
    for (int i = 1; i <= app.tables.posits.count(); ++i) out.push_back(rtrim(app.tables.posits.record(i).substr(0, 10)));
    return out;
}

struct Drop {
    size_t at;    // position in the second line where bytes go missing
    size_t into;  // how much of the third line goes with them
};

class DropAndResync : public ::testing::TestWithParam<Drop> {};

TEST_P(DropAndResync, NeverJoinsTwoLines) {
    Drop d = GetParam();
    LinkRig rig;
    auto& line = *dynamic_cast<sim::SimChannel&>(*rig.app.channels.tnc).line();
    std::string before = kL1 + kL2.substr(0, d.at);
    std::string after = kL3.substr(d.into) + kL4;
    line.buffer.push(before);
    line.buffer.mark_gap(kL2.size() - d.at + d.into);
    line.buffer.push(after);
    for (int i = 0; i < 8 && (rig.app.channels.tnc->waiting() > 0 || rig.app.link.buffer.find('\r') != std::string::npos); ++i)
        receive_packet(rig.app);

    // The second line counts as heard only when its CR came before the drop.
    size_t cr = kL2.find('\r');
    bool second_whole = d.at > cr;
    std::vector<std::string> want = {"N1ONE", "K1OK"};
    if (second_whole) want.push_back("W9FAKE");
    auto got = stations(rig.app);
    std::sort(got.begin(), got.end());
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want) << "drop at " << d.at << " into " << d.into;
    // Thrown away: the front of the broken line (or the lone LF after a
    // whole one), and what followed the gap up to its first line end.
    size_t front = d.at <= cr ? d.at : d.at == cr + 1 ? 0 : 1;
    EXPECT_EQ(rig.app.link.discarded, front + kL3.size() - d.into) << "drop at " << d.at << " into " << d.into;
    EXPECT_EQ(rig.app.link.resyncs, 1u);
}

std::vector<Drop> every_position() {
    std::vector<Drop> out;
    for (size_t at = 0; at <= kL2.size(); ++at)
        for (size_t into : {size_t(0), size_t(5), kL3.size() - 1}) out.push_back({at, into});
    return out;
}

INSTANTIATE_TEST_SUITE_P(EveryByte, DropAndResync, ::testing::ValuesIn(every_position()));

}  // namespace
}  // namespace kova
