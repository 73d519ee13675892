#include "platform/options.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace kova {
namespace {

Options parse(std::vector<std::string> args) {
    std::vector<char*> argv{const_cast<char*>("kova")};
    for (std::string& a : args) argv.push_back(a.data());
    return parse_options(int(argv.size()), argv.data());
}

TEST(Options, RendererIsSoftwareUnlessAcceleratedIsAskedFor) {
    EXPECT_FALSE(parse({}).accelerated);
    EXPECT_FALSE(parse({"--renderer", "software"}).accelerated);
    EXPECT_TRUE(parse({"--renderer", "accelerated"}).accelerated);
    EXPECT_THROW(parse({"--renderer", "opengl"}), std::invalid_argument);
    EXPECT_THROW(parse({"--renderer"}), std::invalid_argument);
}

}  // namespace
}  // namespace kova
