// Every bound key of both tables, pressed from the map and from each list
// screen through the whole program (headless, on the virtual clock, with
// stations heard): the program never ends on its own, each key changes
// something (the screen, a switch, the window, the tables), and where its
// row names an effect that shows at once, that effect.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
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
#include "ui/dispatcher.h"

namespace kova {
namespace {

namespace fs = std::filesystem;

// What a key may change, taken at a wait.
struct Look {
    std::string screen;  // the text rows and a hash of the pixels
    DisplayMode mode = DisplayMode::Other;
    Settings s;
    double range = 0, lat = 0, lon = 0;
    float cursor_lat = 0, cursor_lon = 0;
    bool forced = false;  // a transmission asked for (T)
    int current_posits = -1;  // the current POSITS row
    bool borders = false, show_all = true, view = false, netcon = false, rings = false, grid = false;
    int help = 0, posits = 0, latest = 0, all = 0, first_latest = 0, first_posits = 0;
    size_t tones = 0, sent = 0;

    std::string state() const {
        std::ostringstream o;
        o << forced << int(mode) << s.cw << s.log << s.hf << s.bcns << s.xmt << s.up << s.dr << s.df << s.beeps_off << s.spm
          << s.posit_filter << s.query_repeats << ' ' << range << ' ' << lat << ' ' << lon << ' ' << cursor_lat
          << ' ' << cursor_lon << borders << show_all << view << netcon << rings << grid << help << ' ' << posits
          << ' ' << latest << ' ' << all << ' ' << first_latest << ' ' << first_posits << ' ' << tones << ' ' << sent;
        return o.str();
    }
};

class KeyPlatform : public HeadlessPlatform {
public:
    using HeadlessPlatform::HeadlessPlatform;
    App* app = nullptr;
    std::vector<long> targets;  // indexes (from 0) of the keys read that are under test
    long keys_read = 0;
    Look last;                  // at the last wait
    struct Pressed {
        long index;
        Look before, after;
        bool seen_after = false;
    };
    std::vector<Pressed> pressed;

    std::string read_key() override {
        std::string k = HeadlessPlatform::read_key();
        if (k.empty()) return k;
        long i = keys_read++;
        if (next_target < targets.size() && targets[next_target] == i) {
            ++next_target;
            pressed.push_back({i, last, {}, false});
        }
        return k;
    }
    void wait_event(double max_seconds) override {
        if (app) {
            last = look(*app);
            if (!pressed.empty() && !pressed.back().seen_after) {
                pressed.back().after = last;
                pressed.back().seen_after = true;
            }
        }
        HeadlessPlatform::wait_event(max_seconds);
    }

private:
    size_t next_target = 0;
    Look look(const App& a) {
        Look l;
        const Framebuffer& fb = screen();
        uint64_t h = 1469598103934665603ull;
        for (uint8_t p : fb.pixels()) h = (h ^ p) * 1099511628211ull;
        l.screen = fb.dump() + std::to_string(h);
        l.mode = a.screen.mode;
        l.s = a.settings;
        l.range = a.settings.map_range;
        l.lat = a.settings.map_lat;
        l.lon = a.settings.map_lon;
        l.cursor_lat = a.coords.cursor_lat;
        l.cursor_lon = a.coords.cursor_lon;
        l.forced = a.xmit.forced;
        l.current_posits = a.tables.current_posits;
        l.borders = a.screen.borders;
        l.show_all = a.map.show_all;
        l.view = a.screen.packet_view;
        l.netcon = a.link.netcon;
        l.rings = a.map.rings_shown;
        l.grid = a.map.grid_shown;
        l.help = a.screen.help_position;
        l.posits = a.tables.posits.count();
        l.latest = a.tables.latest.count();
        l.all = a.tables.all_index;
        l.first_latest = a.lists.first_latest;
        l.first_posits = a.lists.first_posits;
        l.tones = tones().size();
        l.sent = tnc_transcript().size();
        return l;
    }
};

using Check = std::function<bool(const Look& before, const Look& after)>;
bool flipped(bool a, bool b) { return a != b; }

// What shows at once for the keys whose row names it.
std::map<std::string, Check> row_checks() {
    std::map<std::string, Check> c;
    c["Ctrl-C"] = [](const Look& b, const Look& a) { return flipped(b.s.cw, a.s.cw); };
    c["Ctrl-D"] = [](const Look& b, const Look& a) { return flipped(b.s.dr, a.s.dr); };
    c["Ctrl-G"] = [](const Look& b, const Look& a) { return flipped(b.s.log, a.s.log); };
    c["Ctrl-H"] = [](const Look& b, const Look& a) { return flipped(b.s.hf, a.s.hf); };
    c["Ctrl-O"] = [](const Look& b, const Look& a) { return flipped(b.s.bcns, a.s.bcns); };
    c["Ctrl-X"] = [](const Look& b, const Look& a) { return flipped(b.s.xmt, a.s.xmt); };
    c["Ctrl-U"] = [](const Look& b, const Look& a) { return flipped(b.s.up, a.s.up); };
    c["Ctrl-N"] = [](const Look& b, const Look& a) { return flipped(b.netcon, a.netcon); };
    c["X"] = [](const Look& b, const Look& a) { return flipped(b.s.df, a.s.df); };
    c["Shift-F4"] = [](const Look& b, const Look& a) { return flipped(b.s.beeps_off, a.s.beeps_off); };
    c["Shift-F2"] = [](const Look&, const Look& a) { return a.s.spm; };
    c["Alt-P"] = [](const Look& b, const Look& a) {
        return flipped(b.s.posit_filter, a.s.posit_filter) && a.mode == DisplayMode::Posits;
    };
    auto mode_is = [](DisplayMode m) { return [m](const Look&, const Look& a) { return a.mode == m; }; };
    c["H"] = c["?"] = [](const Look& b, const Look& a) {
        DisplayMode want = b.mode == DisplayMode::Help1 ? DisplayMode::Help2 : DisplayMode::Help1;
        return a.mode == want;
    };
    c["I"] = mode_is(DisplayMode::Info);
    c["L"] = c["F"] = c["O"] = c["Alt-K"] = mode_is(DisplayMode::Latest);
    c["P"] = mode_is(DisplayMode::Posits);
    c["D"] = mode_is(DisplayMode::Digis);
    c["W"] = mode_is(DisplayMode::When);
    c["Space"] = mode_is(DisplayMode::Map);
    c["Ctrl-V"] = mode_is(DisplayMode::Via);
    c["#"] = [](const Look&, const Look& a) { return a.mode == DisplayMode::Map && !a.show_all; };
    c["Alt-Z"] = [](const Look&, const Look& a) { return a.mode == DisplayMode::Latest && a.posits == 0 && a.latest == 0; };
    c["Alt-V"] = [](const Look&, const Look& a) { return a.view; };
    c["Alt-M"] = [](const Look& b, const Look& a) { return flipped(b.borders, a.borders); };
    c["F1"] = [](const Look&, const Look& a) { return a.help == 1; };
    c["Shift-F1"] = [](const Look&, const Look& a) { return a.screen.find(" You may now set your ALIAS to WIDE") != std::string::npos; };
    c["Alt-R"] = [](const Look&, const Look& a) { return a.screen.find("REPLAY from track history (F)ile or from (M)emory?") != std::string::npos; };
    c["N"] = [](const Look&, const Look& a) { return a.screen.find(" NOTES ON TNCs THAT NEED OTHER COMMANDS") != std::string::npos; };
    c["U"] = [](const Look&, const Look& a) { return a.screen.find("Cursr@") != std::string::npos; };
    c["C"] = [](const Look&, const Look& a) { return a.screen.find("| TNC |") != std::string::npos; };
    // The window: by the paging factor on the map, the list's first row on a list.
    auto zoom = [](double factor) {
        return [factor](const Look& b, const Look& a) {
            switch (b.mode) {
            case DisplayMode::Latest: case DisplayMode::Digis: case DisplayMode::When:
                return a.mode == b.mode;
            case DisplayMode::Posits: return a.mode == DisplayMode::Posits;
            default: return std::fabs(a.range - b.range * factor) < 1e-6 * b.range;
            }
        };
    };
    c["PgUp"] = zoom(2);
    c["PgDn"] = zoom(0.5);
    c["Ctrl-PgUp"] = zoom(8);
    c["Ctrl-PgDn"] = zoom(0.125);
    c["Home"] = zoom(1);
    // The cursor on the map; on a list Up and Down move the row pointer.
    auto moved = [](int north, int west) {
        return [north, west](const Look& b, const Look& a) {
            if (b.mode == DisplayMode::Latest || b.mode == DisplayMode::Posits) return north < 0 ? a.screen != b.screen : true;
            bool ok = true;
            if (north) ok &= (a.cursor_lat - b.cursor_lat) * north > 0;
            if (west) ok &= (a.cursor_lon - b.cursor_lon) * west > 0;
            return ok;
        };
    };
    c["Up"] = moved(1, 0);
    c["Down"] = moved(-1, 0);
    c["Left"] = c["4"] = moved(0, 1);
    c["Right"] = c["6"] = moved(0, -1);
    c["8"] = [](const Look& b, const Look& a) { return a.cursor_lat > b.cursor_lat; };
    c["2"] = [](const Look& b, const Look& a) { return a.cursor_lat < b.cursor_lat; };
    return c;
}

// The screens keys are pressed from, and the key that shows each.
struct Screen {
    const char* name;
    const char* key;
    DisplayMode mode;
};
constexpr Screen kScreens[] = {
    {"map", "Space", DisplayMode::Map},   {"LATEST", "L", DisplayMode::Latest}, {"POSITS", "P", DisplayMode::Posits},
    {"ALL", "A", DisplayMode::All},       {"DIGIS", "D", DisplayMode::Digis},   {"WHEN", "W", DisplayMode::When},
};

// Stations heard before each key, so that the lists and the map have rows.
const char* const kHeard[] = {
    "tnc N3NINE>KOVA:!3900.44N/07630.00W-Nine",
    "tnc N3SEVN>KOVA:!3900.34N/07630.00W>045/010/Seven",
    "tnc N3TWO>KOVA,RELAY*:>beacon text of two",
};

struct KeysRun {
    int code = 0;
    std::vector<std::string> names;  // the key under test of each press
    std::vector<KeyPlatform::Pressed> pressed;
    DisplayMode start_mode{};
};

KeysRun press_all_keys(const Screen& from, const std::vector<std::string>& names) {
    fs::path dir = fs::temp_directory_path() / ("kova-keys-" + std::to_string(::getpid()) + "-" + from.name);
    fs::remove_all(dir);
    fs::copy(fs::path(KOVA_SOURCE_DIR) / "tests" / "scenarios" / "map_hook.files", dir, fs::copy_options::recursive);
    // A real call, so that the keys that transmit do.
    {
        std::ifstream in(dir / "CFIG308.KOV", std::ios::binary);
        std::string cfg((std::istreambuf_iterator<char>(in)), {});
        cfg.replace(0, 6, "W1ABC ");
        std::ofstream(dir / "CFIG308.KOV", std::ios::binary) << cfg;
    }
    // Keys read, counted as the program takes them: the screen key, the key
    // under test, then the answers for whatever it asks.
    const std::vector<std::string> answers = {"Enter", "Esc", "Enter", "Enter", "Esc", "Enter"};
    std::ostringstream s;
    s << "clock 12-23-2026 10:00:00\nwait 8\n";
    std::vector<long> targets;
    long keys = 0;
    for (const std::string& n : names) {
        for (const char* h : kHeard) s << h << "\n";
        s << "wait 2\nkey " << from.key << "\nwait 1\n";
        ++keys;
        // The keys that act on a hooked station or a list row get one: on
        // the map "+" brings the cursor to the next station and Enter hooks
        // it; on a list Down points at the first row.
        std::vector<std::string> prelude;
        if (n == "Enter") prelude = {from.mode == DisplayMode::Map ? "+" : "Down"};
        if ((n == "Del" || n == "Ins") && from.mode == DisplayMode::Map) prelude = {"Enter"};
        for (const std::string& k : prelude) {
            s << "key " << k << "\nwait 1\n";
            ++keys;
        }
        targets.push_back(keys++);
        s << "key " << n << "\nwait 0.5\n";
        for (const std::string& a : answers) {
            s << "key " << a << "\nwait 0.5\n";
            ++keys;
        }
        s << "wait 16\n";
    }
    s << "wait 1\n";
    fs::path script = dir / "keys.kova";
    std::ofstream(script) << s.str();

    Options o;
    o.headless = true;
    o.dir = dir.string();
    o.script = script.string();
    KeysRun r;
    r.names = names;
    KeyPlatform plat(o, make_sim_ports());
    plat.targets = targets;
    int code = 0;
    {
        App app(plat);
        plat.app = &app;
        try {
            code = run_program(app, platform_program_args(plat, o));
        } catch (const ProgramExit& e) {
            code = e.code;
        }
        plat.app = nullptr;
    }
    r.code = plat.finish(code);
    r.pressed = plat.pressed;
    fs::remove_all(dir);
    return r;
}

// Keys that take a key of their own in the script's place or that would end
// the run are left out: Q (quit: Q again ends the program), Ctrl-T (talk:
// the answers would go to the TNC), Ctrl-I/Tab and Backspace share their
// codes with Ctrl-I and Ctrl-H, which are in.
std::vector<std::string> keys_under_test() {
    std::vector<std::string> out;
    for (const KeyBinding& k : key_bindings()) {
        if (k.name == "Click" || k.name == "Right click" || k.name == "Wheel") continue;  // the mouse
        if (k.name == "Q" || k.name == "Ctrl-T") continue;
        out.push_back(k.name);
    }
    return out;
}

// Keys that may rightly change nothing from a screen, with the reason.
bool may_do_nothing(const std::string& key, DisplayMode from, const Look& before) {
    bool list = from != DisplayMode::Map;
    // Enter hooks the station nearest the cursor, here the own station,
    // which Del never deletes (tests/scenarios/map_hook.kova deletes another).
    if (key == "Del" && before.current_posits == 0) return true;
    // A list screen lets no station stay hooked: Del and Ins act only on the map.
    if ((key == "Del" || key == "Ins") && list) return true;
    // Enter acts on the row pointer of the LATEST and POSITS lists only.
    if (key == "Enter" && list && from != DisplayMode::Latest && from != DisplayMode::Posits) return true;
    // Alt-A adds a station at the cursor only while the map is shown.
    if (key == "Alt-A" && list) return true;
    // The list's row pointer starts at the top of its way.
    if (key == "Up" && (from == DisplayMode::Latest || from == DisplayMode::Posits)) return true;
    // C draws the control panel, which a list screen may show already.
    if (key == "C" && list) return true;
    // E and K act on the message window's queues, which are empty here.
    if (key == "E" || key == "K") return true;
    return false;
}

// Every key both tables name is bound, and the keys they leave out are not.
TEST(KeyTableRows, EveryRowIsBoundAndNothingElse) {
    std::set<std::string> bound;
    for (const KeyBinding& k : key_bindings()) bound.insert(k.name);
    const char* const rows[] = {
        "A", "B", "C", "D", "E", "G", "L", "F", "J", "H", "?", "I", "K", "M", "N", "O", "P", "Q", "Space", "7",
        "#", "R", "S", "T", "U", "W", "X", "+", "-", "6", "4", "8", "2", "1", "Ctrl-A", "Ctrl-B", "Ctrl-C",
        "Ctrl-D", "Ctrl-F", "Ctrl-G", "Ctrl-H", "Ctrl-I", "Ctrl-L", "Ctrl-N", "Ctrl-O", "Ctrl-P", "Ctrl-Q",
        "Ctrl-R", "Ctrl-S", "Ctrl-T", "Ctrl-U", "Ctrl-V", "Ctrl-W", "Ctrl-X", "Ins", "Right", "Left", "Up",
        "Down", "Del", "End", "Alt-A", "Alt-B", "Alt-C", "Alt-D", "Alt-E", "Alt-F", "Alt-K", "Alt-M", "Alt-P",
        "Alt-R", "Alt-V", "Alt-L", "Alt-W", "Alt-S", "Alt-Z", "Shift-F1", "Shift-F2", "Shift-F4", "F3", "F4",
        "F1", "PgUp", "PgDn", "Ctrl-PgUp", "Ctrl-PgDn", "Home", "Enter",
    };
    for (const char* r : rows) EXPECT_TRUE(bound.count(r)) << r << " is not bound";
    for (char c : std::string("VYZ0359")) EXPECT_EQ(single_key_handler(c), nullptr) << c;
    for (char c : std::string("EKYZ")) EXPECT_EQ(single_key_handler(char(c - '@')), nullptr) << "Ctrl-" << c;
    EXPECT_EQ(single_key_handler(27), nullptr) << "Esc";
}

class KeyTable : public ::testing::TestWithParam<int> {};

TEST_P(KeyTable, EveryBoundKeyDoesWhatItsRowSays) {
    const Screen& from = kScreens[GetParam()];
    std::vector<std::string> names = keys_under_test();
    ASSERT_GT(names.size(), 70u);
    KeysRun r = press_all_keys(from, names);
    EXPECT_EQ(r.code, 0) << "the run ended before the script did (from " << from.name << ")";
    ASSERT_EQ(r.pressed.size(), names.size()) << "keys not taken";
    std::map<std::string, Check> checks = row_checks();
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string& k = names[i];
        const KeyPlatform::Pressed& p = r.pressed[i];
        SCOPED_TRACE(k + " from " + from.name);
        ASSERT_TRUE(p.seen_after);
        EXPECT_EQ(p.before.mode, from.mode) << "the screen key did not show " << from.name;
        bool changed = p.before.screen != p.after.screen || p.before.state() != p.after.state();
        if (!may_do_nothing(k, from.mode, p.before)) EXPECT_TRUE(changed) << "nothing changed";
        auto c = checks.find(k);
        if (c != checks.end()) EXPECT_TRUE(c->second(p.before, p.after)) << "not what its row says";
    }
}

INSTANTIATE_TEST_SUITE_P(FromEachScreen, KeyTable, ::testing::Range(0, int(std::size(kScreens))),
                         [](const ::testing::TestParamInfo<int>& i) { return std::string(kScreens[i.param].name); });

}  // namespace
}  // namespace kova
