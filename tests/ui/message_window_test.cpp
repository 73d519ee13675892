#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/numbers.h"
#include "base/screen_areas.h"
#include "messages/messages_fixture.h"
#include "ui/message_keys.h"
#include "ui/message_window.h"

namespace kova {
namespace {

struct MessageWindowTest : test::MessagesTest {
    void SetUp() override { app.screen.mode = DisplayMode::Map; }
    std::string row(int r) { return rtrim(rig.plat.screen().row_text(r)); }
    std::vector<double> tones_since(size_t from) const {
        std::vector<double> f;
        for (size_t i = from; i < rig.plat.tones.size(); ++i) f.push_back(rig.plat.tones[i].frequency);
        return f;
    }
};

// E, K and M act only while the window is up; the program knows from what
// it drew, not from the rows' text.
TEST_F(MessageWindowTest, TheWindowIsUpUntilSomethingTakesItsTopRow) {
    const struct {
        int rows;                         // entries in the window
        void (*after)(App&);              // what is drawn after it
        bool shown;
    } cases[] = {
        {1, [](App&) {}, true},
        {1, [](App& a) { open_prompt_box(a); }, false},  // row 23 was its only row
        {2, [](App& a) { open_prompt_box(a); }, true},   // its top row 22 stays
        {2, [](App& a) { write_at(a, 22, 1, "Bcn:W1AW"); }, false},
        {2, [](App& a) { write_at(a, 22, 60, "x"); }, true},
        {2, [](App& a) { clear_screen(a, 0); }, false},
        {2, [](App& a) { read_mail(a); }, false},
        {0, [](App&) {}, false},
    };
    for (const auto& c : cases) {
        m.queue_count = 0;
        m.received_count = 0;
        app.screen.mode = DisplayMode::Map;
        for (int i = 0; i < c.rows; ++i) queue("W1AW     :Hello{" + std::to_string(i));
        show_message_window(app);
        c.after(app);
        EXPECT_EQ(message_window_shown(app), c.shown) << c.rows;
    }
}

// The window grows upwards from row 23; the rows a shorter one leaves are
// blanked, the queue standing above the received list.
TEST_F(MessageWindowTest, AShorterWindowBlanksTheRowsItLeft) {
    queue("K1XYZ    :going out{1");
    hear("W1AW>KOVA:N0CALL   :first{2");
    hear("W2AW>KOVA:N0CALL   :second{3");
    EXPECT_EQ(row(21), "To K1XYZ    :going out");
    EXPECT_EQ(row(22), "Fm W1AW     :first");
    EXPECT_EQ(row(23), "Fm W2AW     :second");
    EXPECT_EQ(app.screen.message_window_top, 21);

    kill_received(app);
    EXPECT_EQ(row(21), "");
    EXPECT_EQ(row(22), "To K1XYZ    :going out");
    EXPECT_EQ(row(23), "Fm W2AW     :second");
    EXPECT_EQ(app.screen.message_window_top, 22);

    // Erase takes the oldest outgoing entry when none is done.
    erase_message(app);
    EXPECT_EQ(row(22), "");
    EXPECT_EQ(row(23), "Fm W2AW     :second");
    kill_received(app);
    EXPECT_EQ(row(23), "");
    EXPECT_EQ(app.screen.message_window_top, 0);
    EXPECT_FALSE(message_window_shown(app));
    int beeps = rig.plat.beeps;
    kill_received(app);  // nothing left, no window: nothing drawn
    EXPECT_EQ(rig.plat.beeps, beeps);
}

// Each arrival is shown before it is answered: the window (or the routing
// warning) first, then the tones of reception, then the acknowledgement's
// announcement on the air.
TEST_F(MessageWindowTest, ArrivalsAreShownThenAnswered) {
    size_t from = rig.plat.tones.size();
    int beeps = rig.plat.beeps;
    hear("W1AW>KOVA:N0CALL   :Hello{3");
    EXPECT_EQ(row(23), "Fm W1AW     :Hello");
    EXPECT_EQ(rig.plat.beeps, beeps + 1);
    EXPECT_EQ(tones_since(from), (std::vector<double>{1000, 3000}));
    EXPECT_EQ(app.tables.all[app.tables.all_index].substr(0, 17), "W1AW      :Hello ");

    // Copies 2 to 5 only answer; from the sixth (its fifth repeat) the
    // warning stands on row 24.
    for (int copy = 2; copy <= 5; ++copy) hear("W1AW>KOVA:N0CALL   :Hello{3");
    EXPECT_EQ(row(24).find("Your ACKS"), std::string::npos);
    from = rig.plat.tones.size();
    hear("W1AW>KOVA:N0CALL   :Hello{3");
    EXPECT_EQ(row(24), "Your ACKS to W1AW     may not be routed correctly.  Check your outgoing VIA path");
    EXPECT_EQ(tones_since(from), (std::vector<double>{500, 500, 3000}));

    // An acknowledgement marks its entry in the window, then its tone.
    queue("W1AW     :reply{5");
    from = rig.plat.tones.size();
    hear("W1AW>KOVA:N0CALL   :ack5");
    EXPECT_EQ(row(22), "To W1AW     *ACK*");
    EXPECT_EQ(tones_since(from), (std::vector<double>{500}));
}

// New mail redraws the mail screen while it is up, and only then.
TEST_F(MessageWindowTest, NewMailScrollsInOnTheMailScreen) {
    hear("KA1AAA>KOVA:KB2BBB   :on the map");
    EXPECT_EQ(app.screen.mode, DisplayMode::Map);
    EXPECT_EQ(m.mail_newest, 1);
    read_mail(app);
    EXPECT_EQ(row(23), "1AAA>2BBB:on the map");
    EXPECT_EQ(row(24), rtrim(kMailBanner));
    hear("KA1AAA>KOVA:KB2BBB   :while reading{4");
    EXPECT_EQ(app.screen.mode, DisplayMode::Mail);
    EXPECT_EQ(row(22), "1AAA>2BBB:on the map");
    EXPECT_EQ(row(23), "1AAA>2BBB:while reading");
    // A message to this station leaves the mail screen for the window.
    hear("W1AW>KOVA:N0CALL   :Hello{3");
    EXPECT_NE(app.screen.mode, DisplayMode::Mail);
    EXPECT_EQ(row(22), "");
    EXPECT_EQ(row(23), "Fm W1AW     :Hello");
    EXPECT_TRUE(message_window_shown(app));
}

}  // namespace
}  // namespace kova
