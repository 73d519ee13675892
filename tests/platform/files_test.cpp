#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/platform.h"
#include "support/errors.h"
#include "support/fake_platform.h"

namespace kova {
namespace {

using test::error_of;

// Only the shared services are under test here.
using BarePlatform = test::StillPlatform;

struct FilesTest : ::testing::Test {
    BarePlatform p;
    std::filesystem::path dir = p.dir();
    void put(const std::string& name, const std::string& body) {
        std::ofstream(dir / name, std::ios::binary) << body;
    }
};

TEST_F(FilesTest, DosNamesMapIntoTheStationDirectoryWithoutCase) {
    put("Cfig308.kov", "LINE1\r\nLINE2\r\n");
    auto f = p.open_read("\\CFIG308.KOV");
    EXPECT_EQ(f->read_line(), "LINE1");
    EXPECT_EQ(f->read_line(), "LINE2");
    EXPECT_TRUE(f->eof());
    EXPECT_EQ(error_of([&] { f->read_line(); }), kErrInputPastEnd);
}

TEST_F(FilesTest, FailuresCarryTheTrapNumbers) {
    EXPECT_EQ(error_of([&] { p.open_read("MISSING.TXT"); }), kErrFileNotFound);
    EXPECT_EQ(error_of([&] { p.open_read("..\\etc\\passwd"); }), kErrBadFileName);
    EXPECT_EQ(error_of([&] { p.create("../outside.txt"); }), kErrBadFileName);
    EXPECT_EQ(error_of([&] { p.create("C:\\X.TXT"); }), kErrBadFileName);
    EXPECT_EQ(error_of([&] { p.create(""); }), kErrBadFileName);
    EXPECT_EQ(error_of([&] { p.remove_file("NOPE.BK"); }), kErrFileNotFound);
    EXPECT_FALSE(std::filesystem::exists(dir.parent_path() / "outside.txt"));
}

TEST_F(FilesTest, WritesCrLfLinesAndAppends) {
    {
        auto f = p.create("TK011230.HST");
        f->write_line("one");
        f->write_line("two");
    }
    p.append("tk011230.hst")->write_line("three");
    std::ifstream in(dir / "TK011230.HST", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(in)), {});
    EXPECT_EQ(all, "one\r\ntwo\r\nthree\r\n");
    EXPECT_TRUE(p.file_exists("TK011230.hst"));
    p.remove_file("TK011230.HST");
    EXPECT_FALSE(p.file_exists("TK011230.HST"));
}

TEST_F(FilesTest, ReadsNumbersSeparatedByBlanksCommasAndLineEnds) {
    put("MAP.DAT", "38.5, -77.25  12\r\n-1,abc\n7");
    auto f = p.open_read("map.dat");
    std::vector<double> got;
    while (!f->eof()) got.push_back(f->read_number());
    EXPECT_EQ(got, (std::vector<double>{38.5, -77.25, 12, -1, 0, 7}));
    EXPECT_EQ(error_of([&] { f->read_number(); }), kErrInputPastEnd);
}

TEST_F(FilesTest, ListsNamesMatchingAWildcard) {
    for (const char* n : {"A.BK", "b.bk", "TK010000.HST", "BL010000.LOG", "x.bkk"}) put(n, "");
    EXPECT_EQ(p.list_files("*.BK"), (std::vector<std::string>{"A.BK", "b.bk"}));
    EXPECT_EQ(p.list_files("\\TK??????.HST"), (std::vector<std::string>{"TK010000.HST"}));
}

TEST_F(FilesTest, LineInputEchoesAndEditsWithBackspace) {
    p.screen().locate(23, 10);
    p.press_keys({"a", "b", "\x08", "c", key::extended(key::kUp), "d", "\r"});
    EXPECT_EQ(p.input_line(), "acd");
    EXPECT_EQ(p.screen().row_text(23).substr(9, 4), "acd ");
}

TEST(Keys, NamesOfTheScripts) {
    struct Case { const char* name; std::string code; } cases[] = {
        {"x", "x"}, {"Enter", "\r"}, {"Esc", "\x1b"}, {"Space", " "}, {"Backspace", "\x08"},
        {"F1", key::extended(59)}, {"F10", key::extended(68)}, {"Shift-F4", key::extended(87)},
        {"Alt-C", key::extended(46)}, {"Alt-Q", key::extended(16)}, {"Alt-M", key::extended(50)},
        {"Ctrl-C", "\x03"}, {"Ctrl-Z", "\x1a"}, {"Up", key::extended(72)},
        {"Ctrl-PgUp", key::extended(132)}, {"Del", key::extended(83)}, {"Bogus", ""},
        {"F11", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(key::from_name(c.name), c.code) << c.name;
    EXPECT_EQ(key::letter_of_alt_scan(key::alt_scan('v')), 'V');
}

TEST(Random, SeedableAndInRange) {
    BarePlatform a, b;
    a.seed(42);
    b.seed(42);
    for (int i = 0; i < 1000; ++i) {
        double x = a.random();
        ASSERT_GE(x, 0.0);
        ASSERT_LT(x, 1.0);
        ASSERT_EQ(x, b.random());
    }
}

}  // namespace
}  // namespace kova
