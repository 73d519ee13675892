// Every scenario script run twice, once with the framebuffer's fast text
// path and once with text drawn one pixel at a time into every cell: every
// screen the program waited on, the final screen and every screenshot the
// script wrote must be the same bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include <unistd.h>

#include "app/app.h"
#include "app/make_platform.h"
#include "app/startup.h"
#include "platform/headless/headless_platform.h"
#include "platform/text_reference.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

// The multiply carries a changed bit only upward, so the shift brings the high bits back down into
// the low ones. Each result is the next call's h, so the order of the values counts as well as the
// values.
uint64_t mix(uint64_t h, uint64_t v) {
    h = (h ^ v) * 1099511628211ull;
    return h ^ (h >> 29);
}

// Records a hash of the whole screen, pixels and text, at every wait. Only
// the rows drawn on since the last wait are hashed again.
class RecordingPlatform : public HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    // One hash for each wait, in the order of the waits, so index i in two runs names the same
    // moment of the script.
    std::vector<uint64_t> screens;

    // The screen is recorded before the base class waits, so it is kept even when that call ends
    // the run with an exception.
    void wait_event(double max_seconds) override {
        const Framebuffer& fb = screen();
        Framebuffer::RowBand band = screen().take_changed_rows();
        // At the first wait, or after a change of height, no stored row hash can be used. The band
        // is widened to all rows, since a row outside it would otherwise keep the hash 0.
        if (rows_.size() != size_t(fb.height())) {
            rows_.assign(size_t(fb.height()), 0);
            band = {0, fb.height()};
        }
        for (int y = band.first; y < band.last; ++y) {
            const uint8_t* p = fb.pixels().data() + size_t(y) * size_t(fb.width());
            uint64_t h = 1469598103934665603ull;
            // Eight pixels of one byte each are taken at a time, 80 steps for a row of 640. The
            // width must be a multiple of 8, or the last copy would run past the row. memcpy
            // avoids an unaligned read.
            for (int x = 0; x < fb.width(); x += 8) {
                uint64_t v;
                std::memcpy(&v, p + x, 8);
                h = mix(h, v);
            }
            rows_[size_t(y)] = h;
        }
        uint64_t h = 1469598103934665603ull;
        // Rows not drawn on since the last wait come in with their kept hashes, so the result
        // stands for the whole picture and not just the band.
        for (uint64_t r : rows_) h = mix(h, r);
        // The cast keeps characters above 127 from being sign-extended where char is signed.
        for (char c : fb.dump()) h = mix(h, (unsigned char)c);
        screens.push_back(h);
        HeadlessPlatform::wait_event(max_seconds);
    }

private:
    // One hash for each pixel row, kept from wait to wait and valid only while the screen's height
    // stays the same.
    std::vector<uint64_t> rows_;
};

// Holds copies of all that is compared, because the platform and the directory of a run are gone
// when run_scenario() returns.
struct ScenarioRun {
    int code = -1;
    std::vector<uint64_t> screens;
    std::vector<uint8_t> last_screen;
    std::map<std::string, std::string> pictures;  // PNG files the script wrote
};

std::string read_all(const fs::path& p) {
    std::ifstream f(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(f), {}};
}

// Plays one script in a fresh directory and returns what it showed and wrote. A null painter
// leaves the framebuffer on its fast text path.
ScenarioRun run_scenario(const fs::path& script, Framebuffer::GlyphPainter painter) {
    // The process number keeps test processes running side by side apart. Both runs of a script
    // get the same path, so a directory name that reaches the screen cannot make them differ.
    fs::path dir = fs::temp_directory_path() /
                   ("kova-textpath-" + std::to_string(::getpid()) + "-" +
                    script.stem().string());
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Files a script needs lie beside it: for x.kova, the directory x.files is copied in when
    // there is one.
    fs::path files = script;
    files.replace_extension(".files");
    if (fs::is_directory(files)) fs::copy(files, dir, fs::copy_options::recursive);

    Options o;
    o.headless = true;
    o.dir = dir.string();
    o.script = script.string();
    ScenarioRun r;
    {
        RecordingPlatform plat(o);
        // Set before the App exists, so that everything the App draws goes through the chosen
        // painter.
        plat.screen().set_glyph_painter(painter);
        int code = 0;
        try {
            // The App lives inside the try block, so it is destroyed before finish() is called,
            // whether the run returns or throws ProgramExit.
            App app(plat);
            // As main() sets them up.
            app.settings.tidy_map = !o.original_map;
            app.files.traffic_record = o.record;
            app.settings.standard_reports = o.standard_reports;
            code = run_program(app, platform_program_args(plat, o));
        } catch (const ProgramExit& e) {
            code = e.code;
        }
        r.code = plat.finish(code);
        r.screens = plat.screens;
        r.last_screen = plat.screen().pixels();
    }
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
        // Lower-cased so that a picture named .PNG is found too.
        std::string ext = e.path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
        if (ext == ".png") r.pictures[fs::relative(e.path(), dir).string()] = read_all(e.path());
    }
    fs::remove_all(dir);
    return r;
}

TEST(TextPathScenarios, EveryScreenOfEveryScenarioIsTheSameBytes) {
    std::vector<fs::path> scripts;
    for (const auto& e : fs::directory_iterator(fs::path(KOVA_SOURCE_DIR) / "tests" / "scenarios"))
        if (e.path().extension() == ".kova") scripts.push_back(e.path());
    std::sort(scripts.begin(), scripts.end());
    // Without this check, and the one on the total of screens at the end, a directory with few or
    // no scripts would let the test pass having compared next to nothing.
    ASSERT_GT(scripts.size(), 10u);
    size_t screens = 0;
    for (const fs::path& script : scripts) {
        SCOPED_TRACE(script.filename().string());
        ScenarioRun fast = run_scenario(script, nullptr);
        ScenarioRun slow = run_scenario(script, &test::paint_glyph_one_pixel_at_a_time);
        EXPECT_EQ(fast.code, slow.code);
        // Must stop the test on a difference, since the loop below indexes both lists by the
        // length of the first.
        ASSERT_EQ(fast.screens.size(), slow.screens.size());
        for (size_t i = 0; i < fast.screens.size(); ++i)
            ASSERT_EQ(fast.screens[i], slow.screens[i]) << "screen of wait " << i;
        EXPECT_TRUE(fast.last_screen == slow.last_screen) << "the last screen";
        EXPECT_EQ(fast.pictures.size(), slow.pictures.size());
        // The sizes are compared before this loop because operator[] adds an empty entry for a
        // name the slow run lacks. Such an entry then fails against the bytes of the fast run's
        // picture.
        for (const auto& [name, bytes] : fast.pictures) EXPECT_TRUE(bytes == slow.pictures[name]) << name;
        screens += fast.screens.size();
    }
    EXPECT_GT(screens, 300u) << "screens compared";
}

}  // namespace
}  // namespace kova
