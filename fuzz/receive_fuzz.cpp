// Random TNC output through the receive step: the bytes arrive on the TNC
// channel in a few bursts and the receive step runs until the port is
// empty, as the main loop would call it. The first byte chooses the
// switches the step looks at, and whether messages of our own wait for
// their acknowledgements (so that acks in the input find entries to mark).
#include <cstddef>
#include <cstdint>
#include <string>

#include "base/numbers.h"
#include "link/link_platform.h"
#include "link/receive.h"
#include "link/tnc.h"
#include "messages/messages.h"
#include "stations/tables.h"

namespace {

void check_tables(const kova::StationTables& t) {
    // Every record keeps its width and every count its bounds.
    for (int j = 0; j <= t.latest.count(); ++j) {
        if (t.latest.record(j).size() != size_t(kova::kLatestWidth)) __builtin_trap();
        if (t.latest[j].raw_header.size() != size_t(kova::kHeaderWidth)) __builtin_trap();
    }
    for (const auto& r : t.all)
        if (r.size() != size_t(kova::kAllWidth)) __builtin_trap();
    // The position decoders, today's forms among them, write whole records
    // without control characters.
    for (int i = 0; i <= t.posits.count(); ++i) {
        const std::string& r = t.posits.record(i);
        if (r.size() != size_t(kova::kPositsWidth)) __builtin_trap();
        for (char c : r)
            if ((unsigned char)c < ' ') __builtin_trap();
    }
    if (t.latest.count() < 0 || t.latest.count() > kova::kDefaultStations + 19) __builtin_trap();
    if (t.all_index < 0 || t.all_index > kova::kAllLast) __builtin_trap();
}

void check_messages(const kova::MessageState& m) {
    if (m.queue_count < 0 || m.queue_count > kova::kQueueSlots) __builtin_trap();
    if (m.received_count < 0 || m.received_count > kova::kReceivedSlots - m.queue_count) __builtin_trap();
    for (int k = 1; k <= m.received_count; ++k) {
        if (m.received[k].text.size() > size_t(kova::kReceivedWidth)) __builtin_trap();
        for (int j = 1; j < k; ++j)
            if (m.received[j].text == m.received[k].text) __builtin_trap();  // stored twice
    }
    if (m.mail_newest < 0 || m.mail_newest > kova::kMailSlots) __builtin_trap();
    for (const auto& e : m.mail)
        if (e.size() > size_t(kova::kMailWidth)) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    kova::test::LinkRig rig;
    kova::App& app = rig.app;
    uint8_t sw = data[0];
    app.settings.bcns = (sw & 1) != 0;
    app.settings.spm = (sw & 2) != 0;
    app.screen.packet_view = (sw & 4) != 0;
    app.settings.hf = (sw & 8) != 0;
    app.settings.cw = (sw & 16) != 0;
    if (sw & 32) app.screen.mode = kova::DisplayMode::Latest;
    if (sw & 64) {
        // Messages of our own waiting for their acks, two to one station.
        const char* queued[] = {"W1AW     :first{1", "W1AW     :second{2", "K2XYZ    :other{3"};
        for (const char* e : queued) {
            kova::MessageState& m = app.messages;
            m.queue_count += 1;
            m.queue[m.queue_count].text = e;
            m.queue[m.queue_count].interval = 8;
        }
    }
    if (sw & 128) app.screen.mode = kova::DisplayMode::Mail;
    // An Escape for a connect that opens talk mode.
    rig.plat.press("\x1b", 30);

    // Bursts split at byte 0xFF markers; each arrives a little later.
    std::string input(reinterpret_cast<const char*>(data + 1), size - 1);
    double at = 0;
    size_t start = 0;
    while (start <= input.size()) {
        size_t end = input.find('\xff', start);
        if (end == std::string::npos) end = input.size();
        rig.says(input.substr(start, end - start), at);
        at += 0.3;
        start = end + 1;
    }
    for (int pass = 0; pass < 64; ++pass) {
        rig.plat.wait_event(0.5);
        if (app.channels.tnc->waiting() > 0 || app.link.buffer.find('\r') != std::string::npos) kova::receive_packet(app);
        check_tables(app.tables);
        check_messages(app.messages);
        if (!rig.tnc->next_output_time() && app.channels.tnc->waiting() == 0 &&
            app.link.buffer.find('\r') == std::string::npos)
            break;
    }
    return 0;
}
