#pragma once
// An App for the map tests over the test platform: files in a temporary
// station directory, no keys, and a clock that jumps ahead whenever the
// program waits.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/app.h"
#include "support/fake_platform.h"

namespace kova::test {

// A fresh App over its own station directory.
struct MapFixture : ::testing::Test {
    FakePlatform plat;
    std::unique_ptr<App> app;
    std::filesystem::path dir = plat.dir();

    void SetUp() override {
        plat.clk.month = 1;
        plat.clk.day = 15;
        app = std::make_unique<App>(plat);
    }

    // Writes a file of lines ended by CR LF.
    void put(const std::string& name, const std::vector<std::string>& lines) {
        std::ofstream out(dir / name, std::ios::binary);
        for (const auto& l : lines) out << l << "\r\n";
    }
    std::string row(int r) { return plat.screen().row_text(r); }
    std::string screen_text() { return plat.screen().dump(); }
};

}  // namespace kova::test
