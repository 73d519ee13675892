/*
 * Checks the questions of the first run as a sequence of steps without any screen.
 * take_setup_answer gets the question and the typed text, stores the result in the app's settings,
 * and returns the next question together with a flag for a port conflict. The next question can
 * depend on settings stored by earlier answers, so the order of the answers matters. The last one
 * also builds the station's own row.
 */
#include "files/first_run.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/numbers.h"
#include "stations/tables.h"
#include "support/config_fixture.h"

namespace kova {
namespace {

using Q = SetupQuestion;

// Which question follows an answer, whatever asks it.
TEST_F(ConfigTest, EachAnswerSaysWhichQuestionFollows) {
    const struct {
        const char* what;
        // All the cases run on one app, so settings carry over from case to case. A case whose
        // outcome hangs on a setting puts it in place here first; null means that none is needed.
        void (*before)(Settings&);
        Q question;
        const char* answer;
        Q next;
        bool conflict;
    } cases[] = {
        {"a call sign leads to the TNC", nullptr, Q::Call, "w1abc", Q::TncPort, false},
        {"no TNC skips its speed and band", nullptr, Q::TncPort, "n", Q::InstrumentPort, false},
        {"a TNC port asks its speed", nullptr, Q::TncPort, "2", Q::TncSpeed, false},
        {"the band, faithful mode: no path", [](Settings& s) { s.standard_reports = false; }, Q::Band, "", Q::InstrumentPort, false},
        {"the band, today's reports: the path", [](Settings& s) { s.standard_reports = true; }, Q::Band, "h", Q::ReportPath, false},
        {"no instrument goes to the offset", nullptr, Q::InstrumentPort, "", Q::UtcOffset, false},
        {"the TNC's port for the instrument", [](Settings& s) { s.tnc_port = "COM1:"; }, Q::InstrumentPort, "1", Q::UtcOffset, true},
        {"another port asks the kind", [](Settings& s) { s.tnc_port = "COM1:"; }, Q::InstrumentPort, "2", Q::InstrumentKind, false},
        {"a weather station asks for rain", nullptr, Q::InstrumentKind, "w", Q::RainGauge, false},
        {"a DF unit goes to the periods", nullptr, Q::InstrumentKind, "D", Q::RefreshPeriod, false},
        {"anything else is a GPS", nullptr, Q::InstrumentKind, "x", Q::NmeaSpeed, false},
        {"a weather station is not asked the posit period", [](Settings& s) { s.wx_present = true; }, Q::RefreshPeriod, "", Q::UtcOffset, false},
        {"otherwise the posit period follows", [](Settings& s) { s.wx_present = false; }, Q::RefreshPeriod, "30", Q::PositPeriod, false},
        {"no number: the offset again", nullptr, Q::UtcOffset, "5x", Q::UtcOffset, false},
        {"a number ends it", nullptr, Q::UtcOffset, "-5", Q::Done, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.before) c.before(app.settings);
        SetupStep step = take_setup_answer(app, c.question, c.answer);
        // A port conflict does not repeat the question: the instrument is passed over, the offset
        // comes next, and the flag lets the caller tell the user.
        EXPECT_EQ(step.next, c.next);
        EXPECT_EQ(step.port_conflict, c.conflict);
    }
}

TEST_F(ConfigTest, AnswersTakenIntoTheSettings) {
    Settings& s = app.settings;
    s.refresh_period = 60;
    take_setup_answer(app, Q::RefreshPeriod, "1");
    EXPECT_EQ(s.refresh_period, 4);  // raised to the minimum
    take_setup_answer(app, Q::RefreshPeriod, "");
    EXPECT_EQ(s.refresh_period, 4);  // nothing typed keeps it
    s.wx_present = true;
    // With a weather station the posit period is not asked for, so this answer sets it to 720 as
    // well.
    take_setup_answer(app, Q::RefreshPeriod, "30");
    EXPECT_EQ(s.posit_period, 720);
    take_setup_answer(app, Q::PositPeriod, "3");
    EXPECT_EQ(s.posit_period, 20);

    s.standard_reports = true;
    // A typed path is trimmed and put in capitals. An empty answer brings back the standard path
    // and does not keep the one typed before.
    take_setup_answer(app, Q::ReportPath, " wide2-2 ");
    EXPECT_EQ(s.unproto_path, "WIDE2-2");
    take_setup_answer(app, Q::ReportPath, "");
    EXPECT_EQ(s.unproto_path, kStandardPath);

    // The offset out of range is UTC; the end sets the own row.
    s.own_call = "W1ABC    ";
    // 12 is a number, so it ends the questions with an offset of 0, whereas unreadable text such
    // as 5x asks again. The own row then gets a position of zeros, and own_position_unset marks it
    // as not yet given.
    take_setup_answer(app, Q::UtcOffset, "12");
    EXPECT_EQ(s.utc_offset, 0);
    EXPECT_TRUE(s.own_position_unset);
    EXPECT_EQ(app.tables.posits.record(0), fit("W1ABC     230715 z230715/0000.00N/00000.00W/Default Posit", kPositsWidth));
    // Nothing of it is drawn: the questions are the caller's.
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(plat.row(row), std::string(80, ' ')) << row;
}

}  // namespace
}  // namespace kova
