#include "platform/options.h"

#include <gtest/gtest.h>

#include <vector>

namespace kova {
namespace {

Options parse(std::vector<std::string> words) {
    std::vector<char*> argv{const_cast<char*>("kova")};
    for (auto& w : words) argv.push_back(w.data());
    return parse_options(int(argv.size()), argv.data());
}

TEST(Options, StandardReportsIsASwitchOffByDefault) {
    EXPECT_FALSE(parse({}).standard_reports);
    Options o = parse({"--standard-reports", "/WX"});
    EXPECT_TRUE(o.standard_reports);
    EXPECT_EQ(o.program_args, std::vector<std::string>{"/WX"});
    EXPECT_NE(usage_text().find("--standard-reports"), std::string::npos);
}

}  // namespace
}  // namespace kova
