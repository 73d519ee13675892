#include "ui/make_maps.h"

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "base/colours.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "files/config.h"
#include "map/maplist.h"

namespace kova {

namespace {

constexpr double kDefaultRange = 256;
constexpr int kOutputRows = 10;

std::string number_word(double v) { return trim(number_to_text(float(v))); }

// The question in the prompt box; nullopt for Esc.
std::optional<std::string> ask_or_escape(App& app, std::string_view question) {
    open_prompt_box(app);
    app.plat.screen().print(std::string(question) + "? ");
    return app.plat.input_line_or_escape();
}

[[noreturn]] void give_up(App& app, std::string_view why) {
    std::string text = std::string(why) + map_list_missing_text(app.plat.station_dir(), app.plat.map_generator());
    app.plat.present();
    app.plat.tell_failure(text);
    throw ProgramExit{1};
}

void line_at(App& app, int row, std::string_view text) { write_at(app, row, 1, pad(text.substr(0, 80), 80)); }

}  // namespace

std::optional<MapCentre> parse_map_centre(std::string_view text) {
    size_t comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    std::string_view a = text.substr(0, comma), b = text.substr(comma + 1);
    if (!is_number_text(a) || !is_number_text(b)) return std::nullopt;
    MapCentre c{text_to_number(a), text_to_number(b)};
    if (!(c.lat >= -80 && c.lat <= 80) || !(c.lon >= -180 && c.lon <= 180)) return std::nullopt;
    return c;
}

std::optional<double> parse_map_range(std::string_view text) {
    if (trim(text).empty()) return kDefaultRange;
    if (!is_number_text(text)) return std::nullopt;
    double r = text_to_number(text);
    if (!(r >= 1 && r <= 2048)) return std::nullopt;
    return r;
}

namespace {

// Asked again until parse takes the answer, complaint on row 25 between;
// Esc ends the program.
template <class Parse>
auto ask_until_taken(App& app, std::string_view question, Parse parse, std::string_view complaint) {
    for (;;) {
        std::optional<std::string> a = ask_or_escape(app, question);
        if (!a) give_up(app, "No maps made. ");
        if (auto v = parse(*a)) return *v;
        row25_message(app, 1, pad(complaint, 79));
    }
}

// The generator's last lines in the rows from first, as they come; a failed
// run ends the program with its last line.
void run_map_generator(App& app, const std::vector<std::string>& argv, int first, int rows) {
    std::deque<std::string> shown;
    std::string last;
    int code = app.plat.run_tool(argv, [&](std::string_view line) {
        // The generator's closing hint is for a terminal: KOVA starts there by itself.
        if (line.substr(0, 16) == "start KOVA there") return;
        last = std::string(line);
        shown.push_back(last);
        if (int(shown.size()) > rows) shown.pop_front();
        int row = first;
        for (const std::string& l : shown) line_at(app, row++, l);
        for (; row < first + rows; ++row) line_at(app, row, "");
        app.plat.present();
    });
    if (code != 0 || !app.plat.file_exists(kMapListName)) {
        line_at(app, first + rows, "The map generator failed.");
        give_up(app, "The map generator failed (" + (last.empty() ? "exit status " + std::to_string(code) : last) +
                         "). ");
    }
}

}  // namespace

// Beyond the original (docs/QUIRKS.md): started from the desktop, a missing
// map list is made here instead of ending the start with a message nobody
// sees.
void make_maps_first(App& app) {
    clear_screen(app, kBlack);
    std::string dir = app.plat.station_dir();
    std::string where = dir.empty() || dir == "." ? std::string("the working directory") : "the station directory " + dir;
    int row = write_wrapped(app, 2, "KOVA needs maps of your area to start, and there is no MAPLIST.map in " + where +
                                        ". It can make them now from the coastline, river and border data that "
                                        "Debian's GMT packages hold.");
    row = write_wrapped(app, row + 1,
                        "Give the centre of your area as latitude,longitude in degrees, north and east positive "
                        "(e.g. 47.6,-122.3), and the range of the largest map in nautical miles. Esc ends KOVA.");
    app.plat.present();

    MapCentre centre = ask_until_taken(app, "Centre of your maps (e.g. 47.6,-122.3)", parse_map_centre,
                                       "Not a centre: latitude within 80, longitude within 180, e.g. 47.6,-122.3");
    double range = ask_until_taken(app, "Range of the largest map in nautical miles (256)", parse_map_range,
                                   "The range is 1 to 2048 nautical miles");
    close_prompt_box(app);
    write_at(app, kMessageRow, 1, std::string(79, ' '));

    std::vector<std::string> argv = {app.plat.map_generator(),
                                     "--centre=" + number_word(centre.lat) + "," + number_word(centre.lon),
                                     "--range", number_word(range), "--out", dir.empty() ? std::string(".") : dir};
    std::string command;
    for (const std::string& a : argv) command += (command.empty() ? "" : " ") + a;
    // The command in full, then the generator's last lines below it; the
    // prompt box's rows stay free.
    int first = write_wrapped(app, row + 1, "Making the maps: " + command);
    int rows = std::clamp(kPromptRow - 2 - first, 1, kOutputRows);
    app.plat.present();

    run_map_generator(app, argv, first, rows);
    line_at(app, first + rows, "The maps are made.");
    app.plat.present();
}

}  // namespace kova
