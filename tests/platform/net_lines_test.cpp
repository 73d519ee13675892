// The internet servers' lines: what is a packet, what is dropped, the
// q-construct taken off the path, and the login line.
#include <gtest/gtest.h>

#include "platform/net_lines.h"

namespace kova::net {
namespace {

TEST(NetLines, WhatEachLineIs) {
    struct Case {
        std::string line;
        LineKind kind;
        const char* monitor;
    } cases[] = {
        {"N0CALL>BEACON,WIDE1-1,qAR,K1GATE:hello", LineKind::Packet, "N0CALL>BEACON,WIDE1-1:hello"},
        {"N0CALL>KOVA,qAC,T2SERVER:@231200/3854.00N/07700.00W>", LineKind::Packet,
         "N0CALL>KOVA:@231200/3854.00N/07700.00W>"},
        // qAI carries a trace after the server: all of it goes.
        {"N0CALL>BEACON,RELAY*,qAI,K1GATE,T2A,T2B:traced", LineKind::Packet, "N0CALL>BEACON,RELAY*:traced"},
        // Without a q-construct the line stays as it is, as does a "qAR"
        // in the report.
        {"N0CALL>BEACON,WIDE2-1:look qAR,X here", LineKind::Packet, "N0CALL>BEACON,WIDE2-1:look qAR,X here"},
        {"N0CALL>BEACON:no path", LineKind::Packet, "N0CALL>BEACON:no path"},
        // Not the q-construct: other letters, other lengths.
        {"N0CALL>BEACON,qAXY,K1GATE:x", LineKind::Packet, "N0CALL>BEACON,qAXY,K1GATE:x"},
        {"N0CALL>BEACON,QAR,K1GATE:x", LineKind::Packet, "N0CALL>BEACON,QAR,K1GATE:x"},
        // Reception's own checks see what is left (no ">" here).
        {"garbage without a header", LineKind::Packet, "garbage without a header"},
        {"# aprsc 2.1 banner", LineKind::Comment, ""},
        {"# logresp N0CALL unverified, server T2TEST", LineKind::Comment, ""},
        {"#", LineKind::Comment, ""},
        {"", LineKind::Comment, ""},
        // "#" lines are never packets, whatever follows.
        {"#N0CALL>BEACON:not a packet", LineKind::Comment, ""},
        {std::string("N0CALL>BEACON:nul\0inside", 24), LineKind::Binary, ""},
        {"N0CALL>BEACON:bell\a", LineKind::Binary, ""},
        {"N0CALL>BEACON:tab\there", LineKind::Binary, ""},
        {"N0CALL>BEACON:del\x7f", LineKind::Binary, ""},
        {"N0CALL>BEACON:latin1 \xe9t\xe9", LineKind::Binary, ""},
        {"N0CALL>BEACON:cut \xc3", LineKind::Binary, ""},
        {"N0CALL>BEACON:overlong \xc0\xaf", LineKind::Binary, ""},
        {"N0CALL>BEACON:utf-8 \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa1", LineKind::Packet,
         "N0CALL>BEACON:utf-8 \xc3\xa9t\xc3\xa9 \xe2\x82\xac \xf0\x9f\x93\xa1"},
        {"N0CALL>BEACON:" + std::string(512 - 14, 'x'), LineKind::Packet, nullptr},
        {"N0CALL>BEACON:" + std::string(513 - 14, 'x'), LineKind::TooLong, ""},
    };
    for (const auto& c : cases) {
        ServerLine l = read_server_line(c.line);
        EXPECT_EQ(int(l.kind), int(c.kind)) << c.line;
        EXPECT_EQ(l.monitor, c.monitor ? std::string(c.monitor) : c.line) << c.line;
    }
}

TEST(NetLines, TheLoginLine) {
    EXPECT_EQ(login_line("N0CALL", "-1", "3.08", 38.9, -77.0, 100),
              "user N0CALL pass -1 vers KOVA 3.08 filter r/38.9/-77/100\r\n");
    EXPECT_EQ(login_line("VK2ABC-9", "12345", "3.08", -33.8688, 151.2093, 250.5),
              "user VK2ABC-9 pass 12345 vers KOVA 3.08 filter r/-33.87/151.21/250.5\r\n");
    EXPECT_EQ(login_line("N0CALL", "-1", "3.08", 0.001, -0.001, 100),
              "user N0CALL pass -1 vers KOVA 3.08 filter r/0/0/100\r\n");
    // A call that would add a field or a line of its own adds neither.
    EXPECT_EQ(login_line("N0CALL pass 12345", "-1", "3.08", 1, 2, 100),
              "user N0CALLpass12345 pass -1 vers KOVA 3.08 filter r/1/2/100\r\n");
    EXPECT_EQ(login_line("N0CALL\r\n#filter", "-1", "3.08\x1b", 1, 2, 100),
              "user N0CALL#filter pass -1 vers KOVA 3.08 filter r/1/2/100\r\n");
}

}  // namespace
}  // namespace kova::net
