#include "ui/replay.h"

#include <algorithm>
#include <memory>
#include <optional>

#include "base/app.h"
#include "base/colours.h"
#include "base/numbers.h"
#include "base/records.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"
#include "base/trap.h"
#include "files/track_log.h"
#include "files/track_read.h"
#include "ui/file_list.h"
#include "instruments/coords.h"
#include "map/map_state.h"
#include "map/plot.h"
#include "map/projection.h"
#include "map/show.h"
#include "stations/tables.h"
#include "ui/dispatcher.h"

namespace kova {

namespace {

constexpr const char* kReplayCaption = " **** REPLAYING TRACKS *** ";
constexpr const char* kReplayCommands =
    " *** REPLAY COMMANDS: PgUp/Dn, HOME, Calls, Slow, Fast, Pause(SPACE), Quit *** ";
constexpr const char* kPaused = " PAUSE!  Hit (P) to continue ";

int rows(App& app, double y) { return int(round_even(y * app.geo.vscale)); }

void caption(App& app) {
    Framebuffer& s = app.plat.screen();
    // Blanks after it take the end of the longer pause notice away.
    write_at(app, 1, 51, std::string(kReplayCaption) + "  ");
    s.box(404, 0, kRightEdge, rows(app, 14), kLightCyan);
    write_at(app, kPanelRow, 1, kReplayCommands);
    s.box(0, rows(app, 322), kRightEdge, rows(app, 336) - 1, kYellow);
}

struct Replay {
    App& app;
    bool from_file = false;
    InFile* file = nullptr;
    int index = 0;
    std::string filter;
    std::string record;  // the current record
    bool paused = false;
    double delay = kReplaySlow;
    std::string last_key;
    bool running = true;
    // The course vector drawn with the record shown last, erased before
    // the next one is drawn.
    struct {
        bool drawn = false;
        int x = 0, y = 0, x2 = 0, y2 = 0;
    } vector;

    // The next record of the source; false at its end. Lines of a file that
    // are no station record (garbage, cut short, binary) are passed over;
    // mended: a record at 0, 0 was passed over too, it is shown unplotted
    // as one from the track memory is.
    bool next_record() {
        if (!from_file) {
            if (++index > app.tables.track_index) return false;
            record = app.tables.track[index];
            return true;
        }
        for (;;) {
            if (file->eof()) return false;
            std::string line;
            if (!guarded(app, [&] { line = file->read_line(); })) return false;
            if (!track_record(line)) continue;
            record = fit(line, kPositsWidth);
            return true;
        }
    }

    void show_record() {
        std::string shown = record + std::string(24, ' ');
        write_at(app, kMessageRow, 1, shown.substr(0, 79));
        PlotEntry e = unpack_entry(record, 1);
        Framebuffer& s = app.plat.screen();
        if (vector.drawn) s.line(vector.x, vector.y, vector.x2, vector.y2, kBlack);
        vector.drawn = false;
        e.marked = true;              // a symbol filter must not hide it
        app.settings.dr = false;      // and it stays off after the replay
        if (e.lat == 0 && e.lon == 0) return;
        CrashValues& c = app.trap.crash;
        c.x1 = c.y1 = -1;
        plot_one_entry(app, e);
        ScreenPoint p = project(app, e.lat, e.lon);
        if (c.x1 != -1 || c.y1 != -1) vector = {true, to_pixel(p.x), to_pixel(p.y), to_pixel(c.x1), to_pixel(c.y1)};
        if (app.map.proj.valid) s.circle(to_pixel(p.x), to_pixel(p.y), 3, kLightCyan);
    }

    void take_key(const std::string& raw) {
        std::string k = upper_key(raw);
        last_key = k;
        float lat = 0, lon = 0;
        read_record_position(record, lat, lon);
        app.coords.cursor_lat = lat;
        app.coords.cursor_lon = lon;
        if (k.size() == 2) {
            unsigned char scan = (unsigned char)k[1];
            double factor = 0;
            if (scan == key::kPgUp) factor = 2;
            if (scan == key::kPgDn) factor = 0.5;
            if (scan == key::kCtrlPgUp) factor = 8;
            if (scan == (unsigned char)upper_key(key::extended(key::kCtrlPgDn))[1]) factor = 0.125;
            if (scan == key::kHome) factor = 1;
            if (factor != 0) {
                zoom_about_cursor(app, factor);
                vector.drawn = false;  // gone with the redraw
            }
        } else if (k == "C") {
            app.map.flags.call = !app.map.flags.call;
        } else if (k == "F") {
            delay = kReplayFast;
        } else if (k == "S") {
            delay = kReplaySlow;
        } else if (k == "P" || k == " ") {
            paused = !paused;
        }
        caption(app);
    }

    // The pause between records, blocking in the platform. A key typed
    // meanwhile acts on the record shown at once: Q ends the replay, the
    // space bar pauses on it, PgUp redraws about it.
    std::optional<std::string> pending;
    void wait_between() {
        Clock& clock = app.plat.clock();
        double start = clock.monotonic();
        for (;;) {
            std::string k = app.plat.read_key();
            if (!k.empty()) {
                take_key(k);
                if (last_key == "Q" || paused) return;
            }
            double left = delay - (clock.monotonic() - start);
            if (left <= 1e-6) return;
            app.plat.present();
            app.plat.wait_event(left);
        }
    }

    // While paused nothing changes until a key: the wait blocks for one.
    void wait_for_key() {
        write_at(app, 1, 51, kPaused);
        while (!pending) {
            std::string k = app.plat.read_key();
            if (!k.empty()) {
                pending = k;
                break;
            }
            app.plat.present();
            app.plat.wait_event(60);
        }
    }

    void play() {
        caption(app);
        while (running) {
            bool taken = false;
            if (paused) {
                write_at(app, 1, 51, kPaused);
                taken = !record.empty();
            } else {
                taken = next_record();
                if (!taken) running = false;
            }
            if (taken && record.compare(0, filter.size(), filter) == 0) {
                show_record();
                std::string k;
                if (pending) {
                    k = *pending;
                    pending.reset();
                } else {
                    k = app.plat.read_key();
                }
                if (!k.empty()) take_key(k);
                if (last_key == "Q") break;
                if (paused) wait_for_key();
                else wait_between();
                if (last_key == "Q") break;
            } else if (paused) {
                // Nothing to show while paused (the filter skips it): wait for the key that resumes.
                wait_for_key();
                std::string k = *pending;
                pending.reset();
                take_key(k);
            }
            if (last_key == "Q") break;
        }
    }
};

}  // namespace

std::string choose_track_file(App& app) {
    Framebuffer& s = app.plat.screen();
    clear_screen(app, kBlack);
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

void replay_tracks(App& app) {
    Framebuffer& s = app.plat.screen();
    open_prompt_box(app);
    s.print("REPLAY from track history (F)ile or from (M)emory? _");
    std::string answer = key_wait(app);
    app.trap.last_error = 0;
    bool from_file = answer == "F";
    std::unique_ptr<InFile>& file = app.trap.file5;
    if (!from_file) {
        if (app.screen.mode != DisplayMode::Map) choose_and_show(app);
    } else {
        std::string name = choose_track_file(app);
        choose_and_show(app);
        file.reset();
        if (!name.empty()) {
            app.trap.current_file = name;
            guarded(app, [&] { file = app.plat.open_read(name); });
        }
        // The first line is the file's head, not a record.
        if (file && !guarded(app, [&] { if (!file->eof()) file->read_line(); })) file.reset();
        if (!file) {
            app.trap.last_error = 0;
            open_prompt_box(app);
            s.print("FILE ERROR!");
            return;
        }
    }
    open_prompt_box(app);
    s.print("Enter one unit callsign, or RETURN to see all? ");
    std::string filter = upper(app.plat.input_line());
    close_prompt_box(app);

    Replay r{app};
    r.from_file = from_file;
    r.file = file.get();
    r.filter = filter;
    r.play();

    file.reset();
    write_at(app, kPanelRow, 1, std::string(79, ' '));
    s.box(0, rows(app, 322) - 1, kRightEdge, rows(app, 336), app.screen.text_bg);
    app.dispatch.loop_held = true;
}

}  // namespace kova
