#include "map/mapfile.h"

#include <cmath>
#include <cstdint>

#include "base/numbers.h"
#include "base/screen_areas.h"
#include "base/trap.h"
#include "map/fields.h"
#include "map/maplist.h"
#include "base/colours.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

constexpr double kMissingFileWait = 1;
constexpr double kNoticeWait = 2;
constexpr int kLoadingFrameColour = kLightCyan;
constexpr double kEndCode = -1;

// Records are 16-bit: values beyond that range are held at its ends instead
// of wrapping around into a wild point.
int16_t to_int16(double v) {
    if (std::isnan(v)) return 0;
    v = round_even(v);
    if (v > INT16_MAX) return INT16_MAX;
    if (v < INT16_MIN) return INT16_MIN;
    return int16_t(v);
}

bool separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// The vector section as one stream of numbers separated by commas, blanks
// or line ends, as the file reader of the original saw it.
class NumberStream {
public:
    NumberStream(const std::vector<std::string>& lines, size_t first) : lines_(lines), line_(first) {
        // The end of the data: the last character that is not a separator.
        // Trailing blank lines or commas are no data, so they neither start
        // a record nor leave one half read.
        for (size_t i = lines.size(); i > first; --i) {
            const std::string& l = lines[i - 1];
            for (size_t j = l.size(); j > 0; --j)
                if (!separator(l[j - 1])) {
                    end_line_ = i - 1;
                    end_pos_ = j;
                    has_end_ = true;
                    return;
                }
        }
    }

    bool has_data() const {
        return has_end_ && (line_ < end_line_ || (line_ == end_line_ && pos_ < end_pos_));
    }

    double next() {
        // Blanks and line ends before a field.
        for (;;) {
            if (line_ >= lines_.size()) return 0;
            const std::string& l = lines_[line_];
            while (pos_ < l.size() && (l[pos_] == ' ' || l[pos_] == '\t')) ++pos_;
            if (pos_ < l.size()) break;
            ++line_;
            pos_ = 0;
        }
        const std::string& l = lines_[line_];
        size_t start = pos_;
        while (pos_ < l.size() && !separator(l[pos_])) ++pos_;
        double v = text_to_number(std::string_view(l).substr(start, pos_ - start));
        while (pos_ < l.size() && (l[pos_] == ' ' || l[pos_] == '\t')) ++pos_;
        if (pos_ < l.size() && l[pos_] == ',') ++pos_;
        return v;
    }

    void skip_line() {
        ++line_;
        pos_ = 0;
    }
    size_t line() const { return line_; }

private:
    const std::vector<std::string>& lines_;
    size_t line_;
    size_t pos_ = 0;
    bool has_end_ = false;
    size_t end_line_ = 0, end_pos_ = 0;
};

void read_labels(MapSlot& slot, const std::vector<std::string>& lines, size_t first, MapFileRead& r) {
    for (size_t i = first; i < lines.size(); ++i) {
        FieldReader f(lines[i]);
        if (f.at_end()) continue;  // a blank line is no label
        if (slot.label_count >= kMaxLabels) {
            ++r.labels_dropped;  // no room left: the map is cut
            continue;
        }
        MapLabel& lb = slot.labels[++slot.label_count];
        lb.text = pad(f.text(), kLabelWidth);
        lb.lat = f.number();
        lb.lon = f.number();
        lb.max_range = f.number();
    }
}

}  // namespace

MapFileRead parse_map_file(MapSlot& slot, const std::vector<std::string>& lines, double vertical_factor) {
    MapFileRead r;
    auto header = [&](size_t i) { return i < lines.size() ? leading_number(lines[i]) : 0.0; };
    slot.ref_lat = header(0);
    slot.ref_lon = header(1);
    slot.scale = header(2);
    slot.spare = header(6);
    r.header_complete = lines.size() >= size_t(kMapHeaderLines);
    slot.record_count = 0;
    slot.label_count = 0;
    slot.records[0] = MapRecord{};
    if (!r.header_complete) return r;

    NumberStream in(lines, kMapHeaderLines);
    int& k = slot.record_count;
    auto store = [&](int16_t x, int16_t y) {
        // Records beyond the store's room are read and dropped, so that the
        // end of the section and the labels after it are still found.
        if (k >= kMaxRecords) {
            ++r.records_dropped;
            return;
        }
        slot.records[++k] = MapRecord{x, y};
    };
    while (in.has_data()) {
        double xv = in.next();
        // A record cut short by the end of the file is not stored.
        if (!in.has_data()) break;
        double v = in.next();
        int16_t x = to_int16(xv);
        if (x != 0) {
            store(x, to_int16(v * vertical_factor));
            continue;
        }
        // An attribute record without its colour at the very end of the
        // file would set a colour it never gave; it is not stored.
        if (!in.has_data()) break;
        double colour = in.next();
        in.skip_line();
        store(0, to_int16(colour));
        if (v == kEndCode) {
            r.ended = true;
            read_labels(slot, lines, in.line(), r);
            break;
        }
    }
    return r;
}

bool slot_drawable(const MapSlot& slot) {
    return slot.holds_map && std::isfinite(slot.scale) && slot.scale != 0;
}

int find_slot(const MapState& m, std::string_view name) {
    int found = -1;
    // A slot that never held a map has the empty name too; it holds nothing.
    for (int s = 0; s < kMapSlots; ++s)
        if (m.slots[s].holds_map && m.slots[s].loaded_name == name) found = s;
    return found;
}

void make_room(MapState& m) {
    if (m.next_slot < kMapSlots) return;
    double least = 9999;
    int candidate = 0;
    for (int s = 0; s < kMapSlots; ++s) {
        if (m.slots[s].usage < least) {
            least = m.slots[s].usage;
            candidate = s;
        }
    }
    m.next_slot = candidate;
    for (auto& s : m.slots) s.usage = 1;
}

double clamp_window_range(double range) {
    if (range > kMaxWindowRange) return kMaxWindowRange;
    if (range < kMinWindowRange) return kMinWindowRange;
    if (std::isnan(range)) return kMinWindowRange;
    return range;
}

std::string loading_text(std::string_view name) {
    return "   ******   LOADING  NEW  MAP  (" + std::string(name) + ")  INTO  ON-LINE  MEMORY   ******   ";
}

std::string map_cut_text(std::string_view name, const MapFileRead& r) {
    return "Map " + std::string(name) + " cut to fit memory: " + std::to_string(r.records_dropped) +
           " vector records and " + std::to_string(r.labels_dropped) + " labels left out.";
}

std::string no_scale_text(std::string_view name) {
    return "Map " + std::string(name) + " has no scale on line 3 and cannot be drawn.";
}

void load_current_map(App& app) {
    MapState& m = app.map;
    if (m.current_map < 1 || m.current_map > m.last_map) {
        // An empty list names no file: nothing to load, nothing to draw.
        m.current_slot = 0;
        return;
    }
    const std::string name = m.list[m.current_map].name;
    make_room(m);
    write_at(app, kMessageRow, 1, loading_text(name));
    frame_rows(app, kMessageRow, kMessageRow, kLoadingFrameColour);

    app.trap.current_file = name;
    if (!guarded(app, [&] { app.trap.file3 = app.plat.open_read(name); }) || !app.trap.file3) {
        // The trap has shown the name with "-NotFound"; the picture goes on
        // with whatever slot 0 holds, and the next show tries again.
        m.current_slot = 0;
        delay(app, kMissingFileWait);
        return;
    }
    std::vector<std::string> lines = read_file_lines(app, app.trap.file3);
    app.trap.file3.reset();

    int s = m.next_slot;
    MapSlot& slot = m.slots[s];
    MapFileRead r = parse_map_file(slot, lines, app.geo.vscale);
    slot.loaded_name = name;
    slot.holds_map = true;
    m.current_slot = s;
    m.next_slot = s + 1;

    m.notice.clear();
    if (r.cut()) m.notice = map_cut_text(name, r);
    if (!slot_drawable(slot)) m.notice = no_scale_text(name);
    if (!m.notice.empty()) {
        write_at(app, kMessageRow, 1, std::string(80, ' '));
        write_at(app, kMessageRow, 1, m.notice);
        delay(app, kNoticeWait);
    }
}

int bring_in_current_map(App& app) {
    MapState& m = app.map;
    std::string_view name;
    if (m.current_map >= 1 && m.current_map <= m.last_map) name = m.list[m.current_map].name;
    m.current_slot = name.empty() ? -1 : find_slot(m, name);
    if (m.current_slot == -1) load_current_map(app);
    app.settings.map_range = clamp_window_range(app.settings.map_range);
    return m.current_slot;
}

}  // namespace kova
