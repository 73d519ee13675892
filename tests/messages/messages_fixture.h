#pragma once
// The messages' tests: an App on the link's test platform, with lines heard
// from the TNC and entries put straight into the outgoing queue.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "link/link_platform.h"
#include "link/receive.h"
#include "messages/messages.h"

namespace kova::test {

struct MessagesTest : ::testing::Test {
    LinkRig rig;
    App& app = rig.app;
    MessageState& m = rig.app.messages;

    size_t sent_count(const std::string& text) const {
        auto s = rig.sent();
        return size_t(std::count_if(s.begin(), s.end(), [&](const std::string& l) { return l.find(text) != std::string::npos; }));
    }
    void hear(const std::string& line) { process_monitor_line(app, line); }
    // An entry due now.
    void queue(const std::string& entry) {
        m.queue_count += 1;
        m.queue[m.queue_count].text = entry;
        m.queue[m.queue_count].next_time = app.plat.clock().seconds() - 1;
        m.queue[m.queue_count].interval = 8;
    }
};

}  // namespace kova::test
