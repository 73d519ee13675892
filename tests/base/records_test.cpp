/*
 * Checks how the fixed columns of stored records are read and rewritten, and when two positions
 * count as different. The movement tests build whole POSITS records around a position text,
 * because the comparison takes records and finds the columns itself. The view tests lay a sample
 * record out at full width and read each field; the record classes then change fields in the same
 * string, and the text is checked afterwards. Short and empty records appear throughout, since
 * reading them must give empty or zero results.
 */
#include "base/records.h"

#include <gtest/gtest.h>

#include "base/numbers.h"

namespace kova {
namespace {

// A POSITS record with the given position text in columns 25-43.
std::string record_with(std::string_view pos) {
    // The parts fill columns 1-10, 11-17 and 18-24, so a position of 19 characters ends at 43, the
    // symbol '-' stands at 44 and the comment starts at 45. A position of another length would
    // shift what follows.
    return pad("N0CALL", 10) + "231200 " + "!******" + std::string(pos) + "-Test";
}

// ------------------------------------------------------------ movement test

TEST(Movement, ReadsTheMinutesFieldsAsNumbers) {
    // Degrees and minutes stay together in one number: "3858.84N" reads as 3858.84, which is 38
    // degrees 58.84 minutes, and not as decimal degrees. A record too short to hold a position
    // gives 0 for both.
    MovementNumbers n = movement_numbers(record_with("/3858.84N/07628.99W"));
    EXPECT_DOUBLE_EQ(n.lat, 3858.84);
    EXPECT_DOUBLE_EQ(n.lon, 7628.99);
    n = movement_numbers("short");
    EXPECT_EQ(n.lat, 0);
    EXPECT_EQ(n.lon, 0);
}

TEST(Movement, Thresholds) {
    // The figures are subtracted as they stand, so 3859.99 to 3900.01 counts as 40.02 though the
    // points are 0.02 minute apart. A change in latitude or longitude alone is enough. Blanked
    // decimals read as a whole minute: "3830   N" is 3830, which is 0.5 from 3830.50.
    struct Case { const char* from; const char* to; bool at_80_yards, at_10_yards; } cases[] = {
        {"/3859.99N/07715.00W", "/3900.01N/07715.00W", true, true},   // across a degree
        {"/3830.50N/07715.00W", "/3830.53N/07715.00W", false, true},  // 0.03 minute
        {"/3830.50N/07715.00W", "/3830.54N/07715.00W", false, true},  // exactly 0.04: not more
        {"/3830.50N/07715.00W", "/3830.55N/07715.00W", true, true},
        {"/3830.50N/07715.00W", "/3830.50N/07715.05W", true, true},   // longitude alone
        {"/3830.50N/07715.00W", "/3830.50N/07715.00W", false, false},
        {"/3830.50N/07715.00W", "/3830.50S/07715.00E", false, false}, // letters not compared
        {"/3830.50N/07715.00W", "/3830   N/07715   W", true, true},   // 0.5 minute less
    };
    for (const auto& c : cases) {
        std::string a = record_with(c.from), b = record_with(c.to);
        EXPECT_EQ(position_differs(a, b, 0.04), c.at_80_yards) << c.from << " -> " << c.to;
        EXPECT_EQ(position_differs(a, b, 0.005), c.at_10_yards) << c.from << " -> " << c.to;
    }
    // An empty record reads as position 0, 0, so a first real position counts as a change.
    EXPECT_TRUE(position_differs("", record_with("/3830.50N/07715.00W"), 0.04));
}

// ------------------------------------------------------------ record views

// The views read the columns of the stored text, and write them back in place.
TEST(PositsView, ReadsEveryField) {
    // In this layout the report kind is at column 18, the live mark at 34 between latitude and
    // longitude, and the symbol at 44. Course and speed take columns 45-52, which moves the
    // comment to 53.
    std::string rec = fit("W1AW      011230 @011229/4012.34N/10530.12W>045/030/Mobile", kPositsWidth);
    PositsView r(rec);
    EXPECT_EQ(r.key(), "W1AW     ");
    EXPECT_EQ(r.key_field(), "W1AW      ");
    EXPECT_EQ(r.recv_time(), "011230");
    EXPECT_EQ(r.kind(), '@');
    EXPECT_EQ(r.report_time(), "011229");
    EXPECT_EQ(r.stamp(), "@011229");
    EXPECT_EQ(r.position(), "/4012.34N/10530.12W");
    EXPECT_EQ(r.latitude(), "4012.34N");
    EXPECT_EQ(r.longitude(), "10530.12W");
    EXPECT_EQ(r.latitude_number(), "4012.34");
    EXPECT_EQ(r.longitude_number(), "10530.12");
    EXPECT_EQ(r.live_mark(), '/');
    EXPECT_FALSE(r.killed());
    EXPECT_EQ(r.symbol(), '>');
    EXPECT_TRUE(r.has_course_speed());
    EXPECT_EQ(r.course(), "045");
    EXPECT_EQ(r.speed(), "030");
    EXPECT_EQ(rtrim(r.comment()), "Mobile");
    EXPECT_EQ(rtrim(r.tail()), "@011229/4012.34N/10530.12W>045/030/Mobile");
    EXPECT_EQ(r.up_to_latitude(), "W1AW      011230 @011229/");

    // Without course and speed the comment starts at 45.
    std::string plain = fit("W1AW      011230 !******/4012.34N_10530.12W-Fixed site", kPositsWidth);
    PositsView p(plain);
    EXPECT_FALSE(p.has_course_speed());
    EXPECT_TRUE(p.killed());
    EXPECT_EQ(rtrim(p.comment()), "Fixed site");
    EXPECT_EQ(p.wide(), "Fixe");

    // A short record reads as empty, never past its end.
    PositsView s("W1AW");
    EXPECT_EQ(s.recv_time(), "");
    EXPECT_EQ(s.symbol(), ' ');
    EXPECT_EQ(s.comment(), "");
}

TEST(PositsRecord, WritesItsColumnsInPlace) {
    // The setters change rec itself, so the string must outlive the PositsRecord made from it.
    std::string rec = fit("W1AW      011230 @011229/4012.34N/10530.12W>045/030/Mobile", kPositsWidth);
    PositsRecord r(rec);
    r.set_recv_time("021500");
    r.set_stamp("z021459");
    r.set_symbol('_');
    r.set_live_mark('_');
    // This writes columns 45-48 and the next call 48-52. Both include the slash at 48, so together
    // they turn "045/030/" into "090/010/".
    r.set_course_speed("090/");
    r.set_speed_field("/010/");
    EXPECT_EQ(rtrim(rec), "W1AW      021500 z021459/4012.34N_10530.12W_090/010/Mobile");
    r.set_kind('+');
    r.set_report_time("******");
    EXPECT_TRUE(r.own_object());
    EXPECT_EQ(r.stamp(), "+******");
    // Each setter puts in as many characters as it replaces, so no later column moves and the
    // width stays.
    EXPECT_EQ(rec.size(), size_t(kPositsWidth));
}

TEST(LatestView, ReadsTheTextAndTheSymbol) {
    // A symbol in the text counts only as one character between braces at its start: "{>}" gives
    // '>', while "{>On", with no closing brace, gives none.
    std::string rec = fit("W1AW      011230 {>}On the road", kLatestWidth);
    LatestView r(rec);
    EXPECT_EQ(r.key(), "W1AW     ");
    EXPECT_EQ(r.recv_time(), "011230");
    EXPECT_EQ(r.recv_day(), "01");
    EXPECT_EQ(rtrim(r.text_field()), "{>}On the road");
    EXPECT_TRUE(r.has_text_symbol());
    EXPECT_EQ(r.text_symbol(), '>');
    EXPECT_FALSE(r.is_new());
    EXPECT_FALSE(LatestView("W1AW      011230 {>On").has_text_symbol());
    EXPECT_TRUE(LatestView(fit("W1AW      011230 NEW", kLatestWidth)).is_new());

    std::string own = fit("N0CALL    011230 z011230/KOVA 3.08 on line.", kLatestWidth);
    // Seven characters with the blank of column 17, where the POSITS record above takes only the
    // six digits.
    LatestRecord(own).set_recv_time("021500 ");
    EXPECT_EQ(rtrim(own), "N0CALL    021500 z011230/KOVA 3.08 on line.");
}

// A station is still "NEW" when its record ends so, trailing blanks aside.
TEST(LatestView, NewStationsByTheEndOfTheirRecord) {
    // Only the last three characters after trimming count, and in capitals. So "RENEW" matches,
    // "NEW X" does not, and a record shorter than three characters never does.
    struct Case {
        const char* rec;
        bool is_new;
    } cases[] = {
        {"N0CALL    151200 NEW", true}, {"N0CALL    151200 NEW      ", true}, {"NEW", true},
        {"N0CALL    151200 RENEW   ", true}, {"N0CALL    151200 NEW X", false}, {"NE", false},
        {"", false}, {"        ", false}, {" NEW ", true}, {"N0CALL    151200 new", false},
    };
    for (const Case& c : cases) EXPECT_EQ(latest_is_new(c.rec), c.is_new) << '"' << c.rec << '"';
}

// In both kinds the first nine characters are the head and the colon is the tenth. from_mark() and
// report() keep the colon, while text() begins after it.
TEST(MessageEntries, NameTheirColumns) {
    MessageEntry m("K1XYZ    :Hi * there{3");
    EXPECT_EQ(m.addressee(), "K1XYZ    ");
    EXPECT_EQ(m.from_mark(), ":Hi * there{3");
    EXPECT_EQ(m.text(), "Hi * there{3");
    MailEntry mail("1ABC>1XYZ:Hello there");
    EXPECT_EQ(mail.head(), "1ABC>1XYZ");
    EXPECT_EQ(mail.report(), ":Hello there");
}

}  // namespace
}  // namespace kova
