// The guard at the TNC's send: whatever a caller passes on from the
// configuration or the operator, no control character reaches the TNC but
// the link's own attention Ctrl-C, the CR line ends and the talk
// terminal's keys.
#include <gtest/gtest.h>

#include "app/ports.h"
#include "base/channels.h"
#include "link/tnc.h"
#include "platform/headless/script.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

struct TncGuardTest : ::testing::Test {
    test::FakePlatform plat;
    App app{plat};
    test::FakeSerial* tnc = nullptr;
    TncGuardTest() {
        app.settings.tnc_present = true;
        open_tnc_channel(app);
        tnc = plat.channels.back();
    }
};

TEST_F(TncGuardTest, ControlCharactersOfATextNeverGoOut) {
    struct Case {
        std::string text;
        bool cr;
        std::string written;
    } cases[] = {
        {"MYCALL N0CALL", true, "MYCALL N0CALL\r"},
        {"MYCALL N0CALL\rMYCALL EVIL", true, "MYCALL N0CALLMYCALL EVIL\r"},  // no second command
        {"UNPROTO KOVA VIA RELAY\n", true, "UNPROTO KOVA VIA RELAY\r"},
        {"\x1b[2J\x1b]0;title\x07" "beacon", true, "[2J]0;titlebeacon\r"},
        {"A\x03" "B\x7f\x08" "C\t", false, "ABC"},
        {std::string("N0\0CALL", 7), true, "N0CALL\r"},
        {"\x01\x02\x1f", true, "\r"},  // a line of controls alone is a bare line end
        {"caf\xc3\xa9 ~", true, "caf\xc3\xa9 ~\r"},  // bytes above DEL stay
        {"", true, "\r"},
    };
    for (const auto& c : cases) {
        tnc->sent.clear();
        tnc_send(app, c.text, c.cr);
        EXPECT_EQ(tnc->sent, std::vector<std::string>{c.written}) << script::caret(c.text);
    }
}

TEST_F(TncGuardTest, OnlyTheAttentionAndTheTalkTerminalSendControls) {
    tnc_send_attention(app, false);
    tnc_send_attention(app, true);
    EXPECT_EQ(tnc->sent, (std::vector<std::string>{"\x03", "\x03\r"}));
    tnc->sent.clear();
    // The talk terminal's keys go as typed, control keys too; the two-byte
    // codes of special keys are nothing a TNC knows.
    for (std::string key : {"M", "\x08", "\x03", "\r", "\x1b"}) tnc_send_key(app, key);
    tnc_send_key(app, key::from_name("Up"));
    tnc_send_key(app, key::from_name("F1"));
    tnc_send_key(app, key::from_name("Alt-X"));
    EXPECT_EQ(tnc->sent, (std::vector<std::string>{"M", "\x08", "\x03", "\r", "\x1b"}));
}

TEST_F(TncGuardTest, SettingsWithControlsReachTheTncWithoutThem) {
    // However the settings came to hold them (the configuration reader
    // refuses such lines), the initialization and a report send none.
    app.settings.own_call = "N0\x1b" "CALL";
    app.settings.unproto_path = "RELAY\rMYCALL X";
    app.settings.xmt = true;
    initialize_tnc(app);
    send_line(app, "N0CALL>KOVA:>text\r\nsecond line\x1b[0m");
    ASSERT_FALSE(tnc->sent.empty());
    bool path_sent = false;
    for (const std::string& w : tnc->sent) {
        if (w == "\x03" || w == "\x03\r") continue;
        std::string body = w.size() > 0 && w.back() == '\r' ? w.substr(0, w.size() - 1) : w;
        EXPECT_EQ(without_controls(body), body) << script::caret(w);
        if (body.find("RELAYMYCALL X") != std::string::npos) path_sent = true;
    }
    EXPECT_TRUE(path_sent);
    EXPECT_EQ(tnc->sent.back(), "N0CALL>KOVA:>textsecond line[0m\r");
}

}  // namespace
}  // namespace kova
