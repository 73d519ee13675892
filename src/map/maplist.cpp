#include "map/maplist.h"

#include <cmath>

#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "map/fields.h"
#include "instruments/coords.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {
constexpr int kHeaderLines = 4;
constexpr double kTooManyWait = 5;
constexpr double kNoticeWait = 3;
// No real list or map comes near this; a runaway file is cut here instead
// of filling memory.
constexpr size_t kMaxFileLines = 200000;
constexpr size_t kMaxFileBytes = size_t(4) << 20;
}  // namespace

MapListRead parse_map_list(MapState& m, const std::vector<std::string>& lines) {
    MapListRead r;
    auto line = [&](size_t i) -> std::string_view { return i < lines.size() ? lines[i] : std::string_view(); };
    m.default_lat = leading_number(line(0));
    m.default_lon = leading_number(line(1));
    m.default_range = leading_number(line(2));
    // Line 4: a number, then its rest is the first of the free text lines.
    FieldReader l4(line(3));
    l4.number();
    size_t i = kHeaderLines;
    if (l4.rest() == kBeginMarker) {
        r.begin_found = true;
    } else {
        for (; i < lines.size(); ++i) {
            if (lines[i] == kBeginMarker) {
                r.begin_found = true;
                ++i;
                break;
            }
        }
    }
    for (auto& e : m.list) e = MapListEntry{};
    m.last_map = 0;
    // A list without the marker has no map lines: it lists nothing.
    if (!r.begin_found) return r;
    int n = 1;
    for (; i < lines.size() && n <= kMaxMaps; ++i) {
        FieldReader f(lines[i]);
        if (f.at_end()) continue;  // a blank line names no map
        MapListEntry e;
        e.name = f.text();
        e.lat = f.number();
        e.lon = f.number();
        e.range = f.number();
        if (e.name.empty() || e.name[0] == '*') continue;  // disabled: takes no number
        m.list[n] = e;
        m.last_map = n;
        ++n;
    }
    r.maps_read = m.last_map;
    r.too_many = n >= 98;
    return r;
}

double range_down_to_power_of_two(double range) {
    // A range of zero, below it or not a number has no logarithm; such a
    // list gets the smallest range a map is shown at.
    if (!(range > 0) || !std::isfinite(range)) return range > 0 ? 8192 : 0.125;
    int e = 0;
    std::frexp(range, &e);  // range = m * 2^e with 0.5 <= m < 1
    return std::ldexp(1.0, e - 1);
}

void choose_map(MapState& m, double centre_lat, double centre_lon, double window_range) {
    m.current_map = 1;
    m.centre_cos = std::cos(centre_lat / 57.296);
    for (int i = 1; i <= m.last_map; ++i) {
        const MapListEntry& e = m.list[i];
        if (std::fabs(centre_lon - e.lon) * 60 * m.centre_cos + window_range < e.range &&
            std::fabs(centre_lat - e.lat) * 60 + window_range < e.range) {
            m.previous_map = m.current_map;
            m.current_map = i;
        }
    }
}

std::string no_begin_text() {
    return std::string("No \"") + kBeginMarker + "\" line in " + kMapListName + ": no maps are listed.";
}

namespace {
// A directory as a shell word.
std::string shell_word(std::string_view s) {
    if (!s.empty() && s.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789_./~+-:@,") ==
                          std::string_view::npos)
        return std::string(s);
    std::string q = "'";
    for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return q + "'";
}
}  // namespace

std::string map_list_missing_text(std::string_view station_dir, std::string_view generator) {
    bool here = station_dir.empty() || station_dir == ".";
    std::string where = here ? std::string("the working directory") : "the station directory " + std::string(station_dir);
    std::string dir = here ? std::string(".") : shell_word(station_dir);
    return std::string(kMapListName) + " is not in " + where +
           ". KOVA needs its map list there to start. Make the maps of your area with: " + std::string(generator) +
           " --centre LAT,LON --range 256 --out " + dir +
           " (LAT,LON: the centre, north and east positive, e.g. 47.6,-122.3), or start in the directory that holds them "
           "(--dir DIR).";
}

std::vector<std::string> read_file_lines(App& app, std::unique_ptr<InFile>& file) {
    std::vector<std::string> lines;
    size_t held = 0;
    // Lines are capped by the platform; the whole is capped here, far above
    // what the map store's records can use.
    while (file && lines.size() < kMaxFileLines && held < kMaxFileBytes) {
        bool more = false;
        if (!guarded(app, [&] { more = !file->eof(); }) || !more || !file) break;
        std::string line;
        if (!guarded(app, [&] { line = file->read_line(); })) break;
        held += line.size() + sizeof(std::string);
        lines.push_back(std::move(line));
    }
    return lines;
}

void load_map_list(App& app) {
    MapState& m = app.map;
    Settings& s = app.settings;
    app.trap.current_file = kMapListName;
    if (!guarded(app, [&] { app.trap.file3 = app.plat.open_read(kMapListName); }) || !app.trap.file3) {
        // The trap has printed the name with "-NotFound"; start-up cannot go
        // on. Mended: the message is said on the terminal too, with what to
        // do (and in a window, started from the desktop), and the program
        // ends at once instead of after a key wait.
        std::string text = map_list_missing_text(app.plat.station_dir(), app.plat.map_generator());
        write_wrapped(app, 12, text);
        app.plat.present();
        app.plat.tell_failure(text);
        throw ProgramExit{1};
    }
    std::vector<std::string> lines = read_file_lines(app, app.trap.file3);
    app.trap.file3.reset();

    MapListRead r = parse_map_list(m, lines);
    s.map_lat = m.default_lat;
    s.map_lon = m.default_lon;
    s.map_range = range_down_to_power_of_two(m.default_range);
    app.coords.cursor_lat = float(s.map_lat);
    app.coords.cursor_lon = float(s.map_lon);

    if (!r.begin_found) {
        m.notice = no_begin_text();
        write_at(app, kMessageRow, 1, m.notice);
        delay(app, kNoticeWait);
    }
    if (r.too_many) {
        clear_screen(app, kBlack);
        write_at(app, 12, 25, "Too many MAPS in MAPLIST.map file");
        write_at(app, 14, 16, "Remove mapnames for maps you dont need from the file.");
        delay(app, kTooManyWait);
    }
}

}  // namespace kova
