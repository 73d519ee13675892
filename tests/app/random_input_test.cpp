// 100,000 random keys and mouse events, with stations heard in between,
// through the headless platform in a scratch directory: the program never
// ends on its own (no crash report) and at every wait the tables hold their
// invariants: counts within their capacity, every stored POSITS and LATEST
// index -1 or a live row, every record at its width. The keys that quit,
// delete the configuration or write and load files are left out, and so are
// talk mode, which would hand the keys to the TNC, and the replay.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "support/table_rows.h"
#include "app/app.h"
#include "app/make_platform.h"
#include "app/sim_ports.h"
#include "app/startup.h"
#include "platform/headless/headless_platform.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

// Checks the tables each time the program waits.
class CheckingPlatform : public HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    App* app = nullptr;
    std::string broken;  // the first invariant found broken, "" while none
    long checks = 0;
    int most_posits = 0, most_latest = 0;
    bool hooked_seen = false, tracked_seen = false;
    long cmds_seen = 0, hooked_commands_seen = 0;  // waits on the list commands' prompts

    void wait_event(double max_seconds) override {
        if (app && broken.empty()) check(*app);
        HeadlessPlatform::wait_event(max_seconds);
    }

private:
    void fail(const std::string& what) {
        if (broken.empty()) broken = what + " (at check " + std::to_string(checks) + ")";
    }
    void index_live(const char* name, int idx, int count) {
        if (idx != -1 && (idx < 0 || idx > count))
            fail(std::string(name) + " is " + std::to_string(idx) + " with " + std::to_string(count) + " rows");
    }
    void check(const App& a) {
        ++checks;
        const StationTables& t = a.tables;
        if (t.posits.count() < 0 || t.posits.count() > kDefaultSize.posits_full()) fail("POSITS count " + std::to_string(t.posits.count()));
        if (t.latest.count() < 0 || t.latest.count() > kDefaultSize.latest_full()) fail("LATEST count " + std::to_string(t.latest.count()));
        if (t.all_index < 0 || t.all_index > kAllLast) fail("ALL index " + std::to_string(t.all_index));
        if (t.track_index < 0 || t.track_index > kTrackLast) fail("track index " + std::to_string(t.track_index));
        if (t.hour_slot < 0 || t.hour_slot > kHourSlotsKept) fail("hour slot " + std::to_string(t.hour_slot));
        if (!broken.empty()) return;
        index_live("current POSITS row", t.current_posits, t.posits.count());
        index_live("hooked entry", t.hooked, t.posits.count());
        index_live("tracked station", t.tracked, t.posits.count());
        index_live("alarm station", t.alarm_station, t.posits.count());
        index_live("current LATEST row", t.current_latest, t.latest.count());
        if (a.screen.hooked && t.hooked >= 0) hooked_seen = true;
        if (t.tracked > 0) tracked_seen = true;
        std::string row25 = screen().row_text(25);
        if (row25.rfind(" CMDS", 0) == 0) ++cmds_seen;
        if (row25.find("HOOKED COMMANDS") != std::string::npos) ++hooked_commands_seen;
        for (int i = 0; i <= t.posits.count(); ++i)
            if (const std::string& r = t.posits.record(i); r.size() != size_t(kPositsWidth)) fail("a POSITS row of " + std::to_string(r.size()));
        for (int j = 0; j <= t.latest.count(); ++j)
            if (const std::string& r = t.latest.record(j); r.size() != size_t(kLatestWidth)) fail("a LATEST row of " + std::to_string(r.size()));
        most_posits = std::max(most_posits, t.posits.count());
        most_latest = std::max(most_latest, t.latest.count());
    }
};

// The script: set-up, then random keys, clicks, wheel turns and stations
// heard, with a wait now and then so that the scheduler runs and the hours
// change.
std::string random_script(unsigned seed, int events) {
    std::mt19937 rng(seed);
    auto pick = [&](int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng)); };
    std::vector<std::string> keys;
    // Letters and signs of the single-key table, but Q (quit).
    for (char c : std::string("ABCDEFGHIJKLMNOPRSUVWXYZ+-#71234680")) keys.push_back(std::string("key ") + c);
    keys.push_back("key \" \"");
    for (const char* k : {"Enter", "Enter", "Enter", "Up", "Down", "Down", "Left", "Right", "PgUp", "PgDn", "Home",
                          "End", "Ins", "Del", "Del", "F1", "F3", "F4", "Esc", "Backspace", "Shift-F1", "Shift-F2",
                          "Shift-F4", "Ctrl-PgUp", "Ctrl-PgDn"})
        keys.push_back(std::string("key ") + k);
    // Alt keys but Alt-C (configuration), Alt-L (load) and Alt-R (the
    // replay, which takes the keys as its own commands until the track
    // memory is played out, as talk mode would).
    for (char c : std::string("ABDEFKMPSVWZ")) keys.push_back(std::string("key Alt-") + c);
    // Control keys but Ctrl-S, Ctrl-A, Ctrl-L (files) and Ctrl-T (talk).
    for (char c : std::string("BCDFGHNOPQRUVWX")) keys.push_back(std::string("key Ctrl-") + c);

    std::ostringstream s;
    s << "clock 12-23-2026 10:00:00\nwait 3\n";
    for (int i = 0; i < events; ++i) {
        int what = pick(100);
        if (what < 52) {
            s << keys[size_t(pick(int(keys.size())))] << "\n";
        } else if (what < 60) {
            // The row commands of the lists, more often than the rest.
            const std::string rows = "TAKSMDU#CP";
            s << "key " << rows[size_t(pick(int(rows.size())))] << "\n";
        } else if (what < 72) {
            // Answers for the questions: a digit, a letter, Y or N, or
            // the Enter or Esc that ends one (the entry dialogue asks five
            // lines in a row and would otherwise hold most of the run).
            const std::string answers = "0123456789YNyn";
            int a = pick(int(answers.size()) + 4);
            if (a >= int(answers.size())) s << (a % 2 ? "key Enter" : "key Esc") << "\n";
            else s << "key " << answers[size_t(a)] << "\n";
        } else if (what < 86) {
            s << "click " << pick(640) << " " << pick(350) << (pick(4) == 0 ? " right" : "") << "\n";
        } else if (what < 90) {
            s << "wheel " << (pick(2) ? "up " : "down ") << pick(640) << " " << pick(350) << "\n";
        } else if (what < 98) {
            // A station of a pool larger than the tables, near the map.
            int n = pick(120);
            char lat[32], lon[32];
            std::snprintf(lat, sizeof lat, "38%02d.%02dN", 50 + pick(20), pick(100));
            std::snprintf(lon, sizeof lon, "076%02d.%02dW", 20 + pick(20), pick(100));
            const char symbols[] = "-_>/Y#\\o";
            if (pick(3) == 0)
                s << "tnc K" << n << "ZZ>KOVA:>beacon " << pick(1000) << "\n";
            else
                s << "tnc K" << n << "ZZ>KOVA:!" << lat << "/" << lon << symbols[pick(8)] << "045/010/r\n";
        } else if (what < 99) {
            if (pick(2)) {
                s << "wait " << (pick(10) == 0 ? 900 : 1) << "\n";
            } else {
                // A row command typed whole: a list, the pointer down, Enter, the command.
                s << (pick(2) ? "key P\n" : "key L\n");
                for (int d = pick(8); d > 0; --d) s << "key Down\n";
                const std::string rows = "TAKSMDU#C";
                s << "key Enter\nkey " << rows[size_t(pick(int(rows.size())))] << "\n";
            }
        } else {
            s << "wait 0.05\n";
        }
    }
    s << "wait 1\n";
    return s.str();
}

TEST(RandomInput, HundredThousandKeysAndClicksKeepTheTablesWhole) {
    fs::path dir = fs::temp_directory_path() / ("kova-random-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::copy(fs::path(KOVA_SOURCE_DIR) / "tests" / "scenarios" / "map_hook.files", dir, fs::copy_options::recursive);
    fs::path script = dir / "random.kova";
    // KOVA_RANDOM_SEED runs another sequence (the failure names the seed).
    unsigned seed = 20261223;
    if (const char* e = std::getenv("KOVA_RANDOM_SEED")) seed = unsigned(std::strtoul(e, nullptr, 10));
    SCOPED_TRACE("seed " + std::to_string(seed));
    std::ofstream(script) << random_script(seed, 100000);

    Options o;
    o.headless = true;
    o.dir = dir.string();
    o.script = script.string();
    int code = 0;
    CheckingPlatform plat(o, make_sim_ports());
    {
        App app(plat);
        app.settings.tidy_map = true;
        plat.app = &app;
        try {
            code = run_program(app, platform_program_args(plat, o));
        } catch (const ProgramExit& e) {
            code = e.code;
        }
        plat.app = nullptr;
    }
    int result = plat.finish(code);
    EXPECT_EQ(plat.broken, "");
    EXPECT_EQ(result, 0) << "the run ended before the script did";
    EXPECT_GT(plat.checks, 100000);
    // The run went where it should: the lists filled and a station was hooked and tracked.
    EXPECT_GE(plat.most_posits, 50);
    EXPECT_GE(plat.most_latest, 60);
    EXPECT_TRUE(plat.hooked_seen);
    EXPECT_TRUE(plat.tracked_seen);
    EXPECT_GT(plat.cmds_seen, 0);
    EXPECT_GT(plat.hooked_commands_seen, 0);
    fs::remove_all(dir);
}

}  // namespace
}  // namespace kova
