// KISS framing and AX.25 UI frames: the bytes on the wire, escapes, the
// monitor line, and what the decoder turns away.
#include <gtest/gtest.h>

#include <algorithm>

#include "platform/kiss_frame.h"

namespace kova::kiss {
namespace {

// Checks packet framing against bytes assembled by hand, so that an encoder and decoder sharing
// one mistake would still be caught. The small helpers build addresses, control bytes and frames,
// and only the frame builder leans on the code under test, through parse_address. Encoded frames
// are compared with those bytes and decoded again, two parameterised suites run tables of monitor
// lines and refused packets, and the later tests cover address texts and the KISS stream. The
// constant byte strings are the only shared data. A test that feeds one Unframer repeatedly relies
// on it keeping state between calls.
std::string bytes(std::initializer_list<int> v) {
    std::string s;
    for (int b : v) s.push_back(char(b));
    return s;
}

// The 7 bytes of one address, written out by hand.
std::string addr(std::string_view call, int ssid_byte) {
    // Each character goes out shifted left by one, which keeps bit 0 free for the end mark: 'K' is
    // 0x4B and becomes 0x96. Short calls are filled with blanks, which become 0x40, and anything
    // past six characters is dropped.
    std::string s;
    for (size_t i = 0; i < 6; ++i) s.push_back(char((unsigned char)(i < call.size() ? call[i] : ' ') << 1));
    // The caller supplies this byte whole: 0x60 for the reserved bits, the SSID shifted left by
    // one, bit 7 for the C or H flag and bit 0 as the end mark. SSID 7 with neither flag gives
    // 0x60 | 0x0E = 0x6E.
    s.push_back(char(ssid_byte));
    return s;
}

// Both station texts must be ones parse_address accepts, because its result is dereferenced
// without a test. Digipeaters are given as ready addresses so that a case can set their h flags.
UiFrame frame(std::string src, std::string dest, std::vector<Address> digis, std::string info) {
    UiFrame f;
    f.src = *parse_address(src);
    f.dest = *parse_address(dest);
    f.digis = std::move(digis);
    f.info = std::move(info);
    return f;
}

TEST(KissFrame, EncodesTheBytesOfAUiFrame) {
    UiFrame f = frame("N0TST-7", "KOVA", {{"RELAY", 0, true}, {"WIDE", 2, false}}, "hi");
    f.dest.h = true;  // the C bit of a command frame
    // The destination goes first on the wire, although a monitor line shows the source first.
    // RELAY has repeated the frame, so bit 7 makes its byte 0xE0. WIDE-2 closes the address list
    // and comes to 0x60 | 4 | 1 = 0x65.
    std::string want = addr("KOVA", 0xE0) + addr("N0TST", 0x60 | 7 << 1) + addr("RELAY", 0xE0) +
                       addr("WIDE", 0x60 | 2 << 1 | 1) + bytes({0x03, 0xF0}) + "hi";
    EXPECT_EQ(encode_ui(f), want);
    // Without digipeaters the source carries the end mark.
    EXPECT_EQ(encode_ui(frame("A1", "B2", {}, "")), addr("B2", 0x60) + addr("A1", 0x61) + bytes({0x03, 0xF0}));
}

TEST(KissFrame, EverySsidAndHBitSurvivesTheRoundTrip) {
    for (int ssid = 0; ssid <= 15; ++ssid) {
        std::vector<Address> digis;
        // SSIDs wrap past 15, and the first ssid % 9 digipeaters are marked as having repeated the
        // frame. For ssid 10 that marks one digipeater, while ssid 8 marks the first eight.
        for (int i = 0; i < int(kMaxDigis); ++i) digis.push_back({"DIGI" + std::to_string(i), (ssid + i) % 16, i < ssid % 9});
        UiFrame f = frame("W1ABC", "APZ001", digis, "x");
        f.src.ssid = ssid;
        // The two SSIDs add up to 15, an odd number, so they differ in every pass and a mix-up of
        // the two address bytes cannot go unnoticed.
        f.dest.ssid = 15 - ssid;
        Decoded d = decode_ax25(encode_ui(f));
        ASSERT_EQ(d.fault, Fault::None) << ssid;
        EXPECT_EQ(d.frame, f) << ssid;
    }
}

struct LineCase {
    UiFrame f;
    std::string line;
};

class MonitorLine : public ::testing::TestWithParam<LineCase> {};

TEST_P(MonitorLine, ReadsAsATncShowsIt) { EXPECT_EQ(monitor_line(GetParam().f), GetParam().line); }

// The hex escape in the last case ends at 'W' because that is no hex digit; a following letter
// from A to F would be swallowed into it.
INSTANTIATE_TEST_SUITE_P(
    Forms, MonitorLine,
    ::testing::Values(
        LineCase{frame("N0TST", "KOVA", {}, "status"), "N0TST>KOVA:status"},
        LineCase{frame("N0TST-15", "KOVA-1", {}, ""), "N0TST-15>KOVA-1:"},
        LineCase{frame("W1AW", "BEACON", {{"RELAY", 0, true}, {"WIDE", 3, false}}, "x"), "W1AW>BEACON,RELAY*,WIDE-3:x"},
        // The star goes after the last digipeater that has repeated it.
        LineCase{frame("W1AW", "CQ", {{"A", 0, true}, {"B", 1, true}, {"C", 0, false}}, "x"), "W1AW>CQ,A,B-1*,C:x"},
        LineCase{frame("W1AW", "CQ", {{"A", 0, false}, {"B", 0, false}}, "x"), "W1AW>CQ,A,B:x"},
        // A line end sent inside the packet: the final one is left off, an
        // inner one may not split the frame into two lines.
        LineCase{frame("W1AW", "CQ", {}, "text\r\n"), "W1AW>CQ:text"},
        LineCase{frame("W1AW", "CQ", {}, "one\rW1XX>KOVA:two"), "W1AW>CQ:one\x1fW1XX>KOVA:two"}));

// The bytes are a bare AX.25 packet without KISS wrapping. The what text serves only to identify
// the row when a check fails.
struct BadCase {
    const char* what;
    std::string ax25;
    Fault fault;
};

class DecodeRefuses : public ::testing::TestWithParam<BadCase> {};

TEST_P(DecodeRefuses, WithItsFault) {
    const BadCase& c = GetParam();
    EXPECT_EQ(decode_ax25(c.ax25).fault, c.fault) << c.what;
}

// A good frame cut anywhere before its information field is refused, and the
// decoder reads only what it was given (the copy ends there).
TEST(KissFrame, EveryCutHeaderIsRefused) {
    UiFrame f = frame("N0TST-7", "KOVA", {{"RELAY", 0, true}, {"WIDE", 2, false}}, "hi");
    std::string full = encode_ui(f);
    // The bound leaves out the cut right after the PID, since that is a valid frame with empty
    // information. Four addresses of 7 bytes plus control and PID make 30, so n runs from 0 to 29.
    for (size_t n = 0; n < full.size() - f.info.size(); ++n) {
        std::string cut = full.substr(0, n);
        Fault got = decode_ax25(cut).fault;
        EXPECT_TRUE(got == Fault::Truncated || got == Fault::BadAddress) << n;
    }
}

const std::string kDest = addr("KOVA", 0xE0);
// Bit 0 is set here, so the address list ends with the source and the control byte must follow.
const std::string kSrc = addr("N0TST", 0x61);
// With bit 0 clear the decoder has to expect at least one digipeater after the source.
const std::string kSrcMore = addr("N0TST", 0x60);
const std::string kUi = bytes({0x03, 0xF0});

std::string nine_digis() {
    std::string s = kDest + kSrcMore;
    // Only the ninth address has the end mark, which keeps the list well formed and leaves the
    // number of digipeaters as the one reason to refuse it.
    for (int i = 0; i < 9; ++i) s += addr("D" + std::to_string(i), i == 8 ? 0x61 : 0x60);
    return s + kUi;
}

// The SABM row has no PID yet must give NotUi, so the control byte has to be judged before a
// missing PID counts as Truncated. In the low bit row, 0x97 is the shifted 'K', 0x96, with bit 0
// set, which would end the list inside a call.
INSTANTIATE_TEST_SUITE_P(
    Garbage, DecodeRefuses,
    ::testing::Values(
        BadCase{"empty", "", Fault::Truncated},
        BadCase{"half an address", kDest.substr(0, 5), Fault::Truncated},
        BadCase{"no end mark", kDest + kSrcMore + addr("RELAY", 0x60), Fault::Truncated},
        BadCase{"no control", kDest + kSrc, Fault::Truncated},
        BadCase{"no PID", kDest + kSrc + bytes({0x03}), Fault::Truncated},
        BadCase{"end mark on the destination", addr("KOVA", 0x61) + kSrc + kUi, Fault::BadAddress},
        BadCase{"lower case", addr("kova", 0x60) + kSrc + kUi, Fault::BadAddress},
        BadCase{"low bit in a character", bytes({0x97}) + kDest.substr(1) + kSrc + kUi, Fault::BadAddress},
        BadCase{"blank inside a call", addr("KO VA", 0x60) + kSrc + kUi, Fault::BadAddress},
        BadCase{"no call at all", addr("", 0x60) + kSrc + kUi, Fault::BadAddress},
        BadCase{"punctuation", addr("N0-TS", 0x60) + kSrc + kUi, Fault::BadAddress},
        BadCase{"nine digipeaters", nine_digis(), Fault::TooBig},
        BadCase{"info of 257", kDest + kSrc + kUi + std::string(257, 'x'), Fault::TooBig},
        BadCase{"SABM", kDest + kSrc + bytes({0x3F}), Fault::NotUi},
        BadCase{"I frame", kDest + kSrc + bytes({0x00, 0xF0}) + "x", Fault::NotUi},
        BadCase{"NET/ROM PID", kDest + kSrc + bytes({0x03, 0xCF}) + "x", Fault::NotUi}));

TEST(KissFrame, TakesTheLimitsAndThePollBit) {
    // 256 bytes is the largest information field taken; the table above refuses 257. The filler
    // equals FEND, which is plain data at this level because KISS escapes are already undone
    // before decode_ax25.
    Decoded big = decode_ax25(kDest + kSrc + kUi + std::string(256, '\xC0'));
    ASSERT_EQ(big.fault, Fault::None);
    EXPECT_EQ(big.frame.info.size(), 256u);
    Decoded empty = decode_ax25(kDest + kSrc + kUi);
    ASSERT_EQ(empty.fault, Fault::None);
    EXPECT_EQ(monitor_line(empty.frame), "N0TST>KOVA:");
    // 0x13 is the UI control byte 0x03 with the poll bit 0x10 set, so the decoder must ignore that
    // bit when it looks for UI.
    EXPECT_EQ(decode_ax25(kDest + kSrc + bytes({0x13, 0xF0}) + "p").fault, Fault::None);
}

TEST(KissFrame, FaultTagsAreShortAndDistinct) {
    std::vector<std::string_view> tags;
    for (Fault f : {Fault::Truncated, Fault::BadAddress, Fault::TooBig, Fault::NotUi}) {
        EXPECT_EQ(fault_tag(f).size(), 4u);
        EXPECT_FALSE(fault_text(f).empty());
        tags.push_back(fault_tag(f));
    }
    // Sorting brings equal tags next to each other, which is what adjacent_find needs to see a
    // duplicate.
    std::sort(tags.begin(), tags.end());
    EXPECT_EQ(std::adjacent_find(tags.begin(), tags.end()), tags.end());
}

TEST(KissFrame, AddressTexts) {
    struct C {
        const char* text;
        bool ok;
        int ssid;
    };
    // The SSID may be 0 to 15 and the call one to six characters. "N0CALL-007" is refused for its
    // length although its value would be in range. The ssid of a refused row is a filler and is
    // not compared.
    for (C c : {C{"N0CALL", true, 0}, C{"N0CALL-0", true, 0}, C{"N0CALL-15", true, 15}, C{"A", true, 0},
                C{"N0CALL-16", false, 0}, C{"N0CALL-", false, 0}, C{"N0CALLX", false, 0}, C{"", false, 0},
                C{"-1", false, 0}, C{"n0call", false, 0}, C{"N0C*", false, 0}, C{"N0CALL-1-2", false, 0},
                C{"N0CALL-007", false, 0}, C{"N0 CAL", false, 0}}) {
        auto a = parse_address(c.text);
        EXPECT_EQ(a.has_value(), c.ok) << c.text;
        if (a) {
            EXPECT_EQ(a->ssid, c.ssid) << c.text;
        }
    }
    EXPECT_EQ(address_text({"N0CALL", 0, false}), "N0CALL");
    // The h flag leaves no trace in the address text; the star belongs to monitor_line, which puts
    // it after one digipeater only.
    EXPECT_EQ(address_text({"N0CALL", 9, true}), "N0CALL-9");
}

TEST(KissFrame, MonitorLinesParseBack) {
    // One star stands for every digipeater up to it, so RELAY gets its h flag too. The first colon
    // ends the header and later ones belong to the information.
    auto f = parse_monitor_line("W1AW-9>KOVA,RELAY,WIDE2-1*,WIDE:text: with colons");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->src, (Address{"W1AW", 9, false}));
    ASSERT_EQ(f->digis.size(), 3u);
    EXPECT_TRUE(f->digis[0].h);
    EXPECT_TRUE(f->digis[1].h);
    EXPECT_FALSE(f->digis[2].h);
    EXPECT_EQ(f->info, "text: with colons");
    EXPECT_EQ(monitor_line(*f), "W1AW-9>KOVA,RELAY,WIDE2-1*,WIDE:text: with colons");
    for (const char* bad : {"no header", "W1AW:x", ">KOVA:x", "W1AW>:x", "W1AW>KOVA,:x", "TOOLONGCALL>KOVA:x",
                            "W1AW>KOVA*:x", "W1AW>K,1,2,3,4,5,6,7,8,9:x", "w1aw>KOVA:x"})
        EXPECT_FALSE(parse_monitor_line(bad)) << bad;
}

// Data with FEND and FESC at each position in turn: wrapped, the frame holds
// no bare FEND; fed back in two pieces split anywhere, the data comes back.
TEST(KissFrame, EscapesAtEveryPosition) {
    for (unsigned char special : {kFend, kFesc}) {
        for (size_t pos = 0; pos < 6; ++pos) {
            std::string data = "abcdef";
            data[pos] = char(special);
            std::string wire = kiss_wrap(data);
            ASSERT_EQ(wire.front(), char(kFend));
            ASSERT_EQ(wire.back(), char(kFend));
            EXPECT_EQ(wire.substr(1, wire.size() - 2).find(char(kFend)), std::string::npos);
            EXPECT_EQ(wire.size(), data.size() + 4);  // FENDs, type, one escape byte
            // The wire is 10 bytes long, giving 11 splits. One falls between FESC and its second
            // byte, so a pending escape must survive from one feed to the next. The last split
            // completes the frame in the first call, which shows that feed adds to got without
            // clearing it.
            for (size_t split = 0; split <= wire.size(); ++split) {
                Unframer u;
                std::vector<Unframer::Frame> got;
                u.feed(std::string_view(wire).substr(0, split), got);
                u.feed(std::string_view(wire).substr(split), got);
                ASSERT_EQ(got.size(), 1u) << pos << " " << split;
                EXPECT_EQ(got[0].type, kCmdData);
                EXPECT_EQ(got[0].data, data) << pos << " " << split;
            }
        }
    }
}

TEST(KissFrame, UnframerSkipsNoiseAndKeepsFramesApart) {
    Unframer u(16);
    std::vector<Unframer::Frame> got;
    // Noise before the first FEND, shared and doubled FENDs, a port-1 frame,
    // a TXDELAY command, an invalid escape, a frame over the limit.
    std::string s = "noise" + bytes({0xC0, 0x00, 'a', 0xC0, 0xC0, 0xC0, 0x10, 'b', 0xC0, 0x01, 0x32, 0xC0, 0x00,
                                     0xDB, 'x', 0xC0, 0x00}) +
                    std::string(17, 'y') + bytes({0xC0, 0x00, 'z', 0xC0});
    // A FEND may close one frame and open the next, and runs of them yield no empty frames. The
    // invalid escape loses its FESC but keeps the 'x', and the overlong frame is still reported,
    // without data, so that the following 'z' arrives intact.
    u.feed(s, got);
    ASSERT_EQ(got.size(), 6u);
    EXPECT_EQ(got[0].data, "a");
    EXPECT_EQ(got[1].type, 0x10);
    EXPECT_EQ(got[1].data, "b");
    EXPECT_EQ(got[2].type, 0x01);
    EXPECT_EQ(got[3].data, "x");
    EXPECT_TRUE(got[4].too_long);
    EXPECT_TRUE(got[4].data.empty());
    EXPECT_FALSE(got[5].too_long);
    EXPECT_EQ(got[5].data, "z");
    // An unfinished frame waits for its FEND.
    got.clear();
    u.feed(bytes({0xC0, 0x00, 'q'}), got);
    EXPECT_TRUE(got.empty());
}

}  // namespace
}  // namespace kova::kiss
