#include "files/track_log.h"

#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "files/file_out.h"
#include "files/files_state.h"
#include "stations/tables.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

constexpr int kNameColumn = 16;  // width of one name in a listing
constexpr int kNamesPerRow = 5;

// Writes one log file. A second write of the same name in this run (the
// same minute) appends, so the first one's lines are kept.
void write_log_file(App& app, const std::string& name, const std::string& content, std::string& last_written) {
    app.trap.current_file = name;
    bool again = last_written == name && app.plat.file_exists(name);
    bool ok = guarded(app, [&] {
        if (again) append_whole_text(app.plat, name, content);
        else write_whole_file(app.plat, name, content);
    });
    if (ok) {
        last_written = name;
    } else {
        write_at(app, kMessageRow, 1, pad(name + " NOT WRITTEN: disk full or not writable", 79));
    }
}

bool log_wanted(const App& app) { return app.settings.log || app.files.save_now; }

}  // namespace

std::string track_file_name(const App& app) { return "TK" + app.time.dtg + ".HST"; }
std::string beacon_log_name(const App& app) { return "BL" + app.time.dtg + ".LOG"; }

std::string record_lines(const std::string* first, const std::string* last) {
    std::string out;
    for (const std::string* r = first; r != last; ++r) {
        std::string line = rtrim(*r);
        for (char& c : line)
            if (c == '\r' || c == '\n') c = ' ';  // a stray line end would split the record
        out += line;
        out += "\r\n";
    }
    return out;
}

void write_track_history(App& app) {
    StationTables& t = app.tables;
    std::string name = track_file_name(app);
    int count = std::min(t.track_index, kTrackLast);
    if (count <= 0) return;
    if (log_wanted(app)) {
        app.plat.screen().print(std::string(kTrackHistoryNotice) + name);
        app.files.save_now = false;
        write_log_file(app, name, record_lines(t.track.begin() + 1, t.track.begin() + count + 1), app.files.last_track_file);
    }
    reseed_track_history(t);
    app.plat.beep();
}

void write_beacon_log(App& app) {
    StationTables& t = app.tables;
    std::string name = beacon_log_name(app);
    int count = std::min(t.all_index, kAllLast);
    if (count <= 0) return;
    if (log_wanted(app)) {
        app.plat.screen().print(std::string(kBeaconLogNotice) + name);
        app.files.save_now = false;
        write_log_file(app, name, record_lines(t.all.begin() + 1, t.all.begin() + count + 1), app.files.last_log_file);
    }
    keep_last_log_lines(t);
    app.plat.beep();
}

void print_file_names(App& app, std::string_view wildcard) {
    Framebuffer& s = app.plat.screen();
    std::vector<std::string> names;
    guarded(app, [&] { names = app.plat.list_files(wildcard); });
    int n = 0;
    for (const std::string& name : names) {
        s.print(pad(name, kNameColumn));
        if (++n % kNamesPerRow == 0) s.newline();
    }
    if (n % kNamesPerRow != 0) s.newline();
}

std::string track_choice_name(std::string_view answer) {
    std::string name(answer);
    if (name.find('.', 1) == std::string::npos) name += ".HST";
    return name;
}

std::string choose_track_file(App& app) {
    Framebuffer& s = app.plat.screen();
    s.clear(kBlack);
    app.screen.mode = DisplayMode::Other;
    s.locate(1, 1);
    for (const char* l : {"Track history files are automatically saved when ever a system save (ctrl-S)",
                          "is performed, or periodically whenever 100 position reports have been logged.",
                          "Track history files are named TKddhhmm.HST where ddhhmm is the day, hour and",
                          "minute that the file was saved. If several files result from one event, they",
                          "can be concatenated together using any editor and renamed for easy recall.", "",
                          "The following TRACK HISTORY files are in this directory:", ""})
        s.print(l, true);
    print_file_names(app, "*.hst");
    open_prompt_box(app);
    s.print("Enter Filename desired? ");
    std::string answer = app.plat.input_line();
    // Nothing typed chooses nothing, rather than a file named ".HST".
    if (trim(answer).empty()) return {};
    return track_choice_name(answer);
}

}  // namespace kova
