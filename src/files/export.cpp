#include "files/export.h"

#include <libxml/xmlwriter.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include "base/numbers.h"
#include "files/track_read.h"
#include "platform/calendar.h"

namespace kova {

namespace {

constexpr const char* kGpxNamespace = "http://www.topografix.com/GPX/1/1";
constexpr const char* kKmlNamespace = "http://www.opengis.net/kml/2.2";
constexpr const char* kCreator = "KOVA";

// One point in the scratch file: the year and month its day belongs to,
// the line's length, then the record line itself (read again when the
// point is written, so every field the record reader knows comes along).
constexpr size_t kSlotHeader = 4;
constexpr size_t kSlotLine = 160;  // a track record is 80 wide; more is cut
constexpr size_t kSlot = kSlotHeader + kSlotLine;
// Points read back from the scratch file at once.
constexpr size_t kSlotsRead = 1024;

// A hundredth of a minute is about 0.000167 degree, so six decimals keep neighbouring positions
// apart.
std::string coord(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6f", v);
    return b;
}

struct Point {
    double lat = 0, lon = 0;  // longitude east positive, as GPX and KML have it
    std::optional<std::string> time;
    std::string desc;  // the symbol, its table and overlay
    // A move is a new place or time; the symbol alone is none.
    bool operator==(const Point& o) const { return lat == o.lat && lon == o.lon && time == o.time; }
};

// Month and year of a file's records from its MM-DD-YYYY change date.
struct FileMonth {
    // Day 31 stands when the request names the month: no record day is above it.
    int year = 0, month = 0, day = 31;
};

struct Source {
    std::string name;
    FileMonth month;
    uint64_t size = 0;
};

// A record's point with the year and month its day belongs to: a day
// after the file's own is the month before's.
struct Dated {
    int year = 0, month = 0;
};
Dated dated(const TrackPoint& tp, const FileMonth& fm, const ExportRequest& req) {
    Dated d{fm.year, fm.month};
    if (req.year == 0 && tp.day > fm.day) {
        if (--d.month < 1) {
            d.month = 12;
            --d.year;
        }
    }
    return d;
}

Point point_of(const TrackPoint& tp, Dated d, const ExportRequest& req) {
    return {tp.lat, -tp.lon, point_time(d.year, d.month, tp.day, tp.hour, tp.minute, req.utc_offset),
            symbol_description(tp)};
}

// The tracks by call sign in the order they first appear: how many points
// each has, where they start in the scratch file, and the last point seen
// (the same point again is no move: each file starts with where every
// station stood when the one before was written).
struct Call {
    uint64_t first = 0, count = 0, filled = 0;
    std::optional<Point> last;
};
struct Calls {
    std::vector<std::string> order;
    std::unordered_map<std::string, Call> by_name;
    // The call's entry when p is a move of it, else nullptr.
    Call* move(const std::string& name, const Point& p) {
        auto [it, fresh] = by_name.try_emplace(name);
        if (fresh) order.push_back(name);
        Call& c = it->second;
        if (c.last && *c.last == p) return nullptr;
        c.last = p;
        return &c;
    }
};

FileMonth file_month(Platform& plat, const std::string& name, const ExportRequest& req) {
    FileMonth m;
    // The request counts here only when it gives both a year and a valid month.
    if (req.year > 0 && req.month >= 1 && req.month <= 12) {
        m.year = req.year;
        m.month = req.month;
        return m;
    }
    // A file without a date is taken as changed today.
    std::optional<std::string> d = plat.file_date(name);
    if (!d) d = plat.clock().date_text();
    m.month = int(text_to_number(d->substr(0, 2)));
    m.day = int(text_to_number(d->substr(3, 2)));
    m.year = int(text_to_number(d->substr(6, 4)));
    return m;
}

// Progress through the work: reading (twice) and writing, by bytes and points.
class Progress {
public:
    Progress(const ExportRequest& req, uint64_t bytes) : req_(req), bytes_(bytes ? bytes : 1) {}
    void read(int pass, uint64_t done) { tell(0.4 * pass + 0.4 * double(done) / double(bytes_)); }
    void written(uint64_t done, uint64_t total) { tell(0.8 + 0.2 * (total ? double(done) / double(total) : 1)); }

private:
    void tell(double f) {
        if (req_.progress) req_.progress(std::min(f, 1.0));
    }
    const ExportRequest& req_;
    uint64_t bytes_;
};

// Every record of every file, a line at a time: f(line, point, file).
// False when a file cannot be read (its name goes to the notes).
template <class F>
bool each_record(Platform& plat, const std::vector<Source>& sources, Progress& progress, int pass,
                 std::vector<std::string>* notes, F&& f) {
    uint64_t done = 0, since = 0;
    bool all = true;
    for (const Source& src : sources) {
        int lines = 0, skipped = 0;
        try {
            auto in = plat.open_read(src.name);
            while (!in->eof()) {
                std::string line = in->read_line();
                ++lines;
                done += line.size() + 2;
                if ((since += line.size() + 2) >= (1u << 20)) {
                    since = 0;
                    progress.read(pass, done);
                }
                if (auto tp = track_point(line)) f(line, *tp, src);
                else ++skipped;
            }
        } catch (const PlatformError&) {
            all = false;
            if (notes) notes->push_back(src.name + ": cannot be read");
            continue;
        }
        if (notes && skipped > 0)
            notes->push_back(src.name + ": " + std::to_string(skipped) + " of " + std::to_string(lines) +
                             " lines are no station record with a position, passed over");
    }
    return all;
}

// The libxml2 writer, its output handed to the request's writer as it
// comes; every call checked.
class Writer {
public:
    explicit Writer(const std::function<bool(std::string_view)>& sink) : sink_(sink) {
        xmlOutputBufferPtr out = xmlOutputBufferCreateIO(&Writer::put, &Writer::done, this, nullptr);
        w_ = out ? xmlNewTextWriter(out) : nullptr;
        if (w_) {
            xmlTextWriterSetIndent(w_, 1);
            xmlTextWriterSetIndentString(w_, BAD_CAST "  ");
        }
        ok_ = w_ != nullptr;
    }
    ~Writer() {
        if (w_) xmlFreeTextWriter(w_);
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;

    void start_document() { check(xmlTextWriterStartDocument(w_, nullptr, "UTF-8", nullptr)); }
    void start(const char* name) { check(xmlTextWriterStartElement(w_, BAD_CAST name)); }
    void attribute(const char* name, const std::string& v) {
        check(xmlTextWriterWriteAttribute(w_, BAD_CAST name, BAD_CAST v.c_str()));
    }
    void element(const char* name, const std::string& text) {
        check(xmlTextWriterWriteElement(w_, BAD_CAST name, BAD_CAST text.c_str()));
    }
    void text(const std::string& t) { check(xmlTextWriterWriteString(w_, BAD_CAST t.c_str())); }
    void end() { check(xmlTextWriterEndElement(w_)); }
    bool finish() {
        check(xmlTextWriterEndDocument(w_));
        check(xmlTextWriterFlush(w_));
        return ok_ && sink_ok_;
    }
    bool ok() const { return ok_ && sink_ok_; }

private:
    static int put(void* ctx, const char* data, int len) {
        auto* self = static_cast<Writer*>(ctx);
        if (!self->sink_(std::string_view(data, size_t(len)))) {
            self->sink_ok_ = false;
            return -1;
        }
        return len;
    }
    static int done(void*) { return 0; }
    void check(int rc) {
        if (!ok_ || rc < 0) ok_ = false;
    }
    const std::function<bool(std::string_view)>& sink_;
    xmlTextWriterPtr w_ = nullptr;
    bool ok_ = true, sink_ok_ = true;
};

// Call signs are plain text from the air: anything that is no valid XML
// character becomes "?", so the document stays well formed.
std::string xml_text(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (c >= 0x20 && c < 0x7f) out += char(c);
        else out += '?';
    }
    return out;
}

// The points of one call, read back from the scratch file in blocks.
template <class F>
void each_point(ScratchFile& scratch, const Call& c, const ExportRequest& req, F&& f) {
    for (uint64_t k = 0; k < c.count; k += kSlotsRead) {
        size_t n = size_t(std::min<uint64_t>(kSlotsRead, c.count - k));
        std::string block = scratch.read_at((c.first + k) * kSlot, n * kSlot);
        for (size_t i = 0; i < n; ++i) {
            const char* slot = block.data() + i * kSlot;
            Dated d{(unsigned char)slot[0] | ((unsigned char)slot[1] << 8), (unsigned char)slot[2]};
            size_t len = (unsigned char)slot[3];
            std::optional<TrackPoint> tp = track_point(std::string_view(slot + kSlotHeader, len));
            if (tp) f(point_of(*tp, d, req));
        }
    }
}

void write_gpx(Writer& w, const Calls& calls, ScratchFile& scratch, const ExportRequest& req, Progress& progress,
               uint64_t total) {
    uint64_t done = 0;
    w.start_document();
    w.start("gpx");
    w.attribute("version", "1.1");
    w.attribute("creator", kCreator);
    w.attribute("xmlns", kGpxNamespace);
    for (const std::string& call : calls.order) {
        const Call& c = calls.by_name.at(call);
        w.start("trk");
        w.element("name", xml_text(call));
        w.start("trkseg");
        each_point(scratch, c, req, [&](const Point& p) {
            w.start("trkpt");
            w.attribute("lat", coord(p.lat));
            w.attribute("lon", coord(p.lon));
            if (p.time) w.element("time", *p.time);
            w.element("desc", xml_text(p.desc));
            w.end();
        });
        w.end();
        w.end();
        progress.written(done += c.count, total);
        if (!w.ok()) return;
    }
    w.end();
}

void write_kml(Writer& w, const Calls& calls, ScratchFile& scratch, const ExportRequest& req, Progress& progress,
               uint64_t total) {
    uint64_t done = 0;
    w.start_document();
    w.start("kml");
    w.attribute("xmlns", kKmlNamespace);
    w.start("Document");
    w.element("name", "KOVA track history");
    for (const std::string& call : calls.order) {
        const Call& c = calls.by_name.at(call);
        std::string name = xml_text(call);
        w.start("Folder");
        w.element("name", name);
        each_point(scratch, c, req, [&](const Point& p) {
            w.start("Placemark");
            w.element("name", name);
            w.element("description", xml_text(p.desc));
            if (p.time) {
                w.start("TimeStamp");
                w.element("when", *p.time);
                w.end();
            }
            w.start("Point");
            w.element("coordinates", coord(p.lon) + "," + coord(p.lat));
            w.end();
            w.end();
        });
        if (c.count > 1) {
            // The same points again, as one line.
            w.start("Placemark");
            w.element("name", name + " track");
            w.start("LineString");
            w.start("coordinates");
            bool first = true;
            each_point(scratch, c, req, [&](const Point& p) {
                w.text((first ? "" : " ") + coord(p.lon) + "," + coord(p.lat));
                first = false;
            });
            w.end();
            w.end();
            w.end();
        }
        w.end();
        progress.written(done += c.count, total);
        if (!w.ok()) return;
    }
    w.end();
    w.end();
}

}  // namespace

// An offset of 0 is written as "Z", others as sign, hours and minutes: -3.5 gives 210 minutes and
// so "-03:30". The hour and minute are not checked here; track_point has already limited them.
std::optional<std::string> point_time(int year, int month, int day, int hour, int minute, double utc_offset) {
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
    char b[40];
    std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:00", year, month, day, hour, minute);
    std::string s = b;
    if (utc_offset == 0) return s + "Z";
    // The sign is set apart first, as dividing a negative number would put it into both hours and
    // minutes.
    int m = int(std::lround(std::fabs(utc_offset) * 60));
    std::snprintf(b, sizeof b, "%c%02d:%02d", utc_offset < 0 ? '-' : '+', m / 60, m % 60);
    return s + b;
}

namespace {

// The files to read (all "*.HST" when none is named), each with its month
// and size.
std::vector<Source> sources_of(Platform& plat, const ExportRequest& req) {
    std::vector<std::string> names = req.files;
    if (names.empty()) names = plat.list_files("*.HST");
    std::vector<Source> sources;
    for (const std::string& name : names)
        sources.push_back({name, file_month(plat, name, req), plat.file_size(name).value_or(0)});
    return sources;
}

// Each call's place in the scratch file, in the order the calls first
// appear; the points of all of them.
uint64_t place_calls(Calls& calls) {
    uint64_t total = 0;
    for (const std::string& call : calls.order) {
        Call& c = calls.by_name[call];
        c.first = total;
        total += c.count;
        c.last.reset();
    }
    return total;
}

// The second pass: every move into its call's place in the scratch file.
std::unique_ptr<ScratchFile> fill_scratch(Platform& plat, const std::vector<Source>& sources, Progress& progress,
                                          Calls& calls, const ExportRequest& req) {
    std::unique_ptr<ScratchFile> scratch = plat.scratch_file();
    std::string slot(kSlot, '\0');
    bool again = each_record(plat, sources, progress, 1, nullptr,
                             [&](const std::string& line, const TrackPoint& tp, const Source& src) {
                                 Dated d = dated(tp, src.month, req);
                                 Call* c = calls.move(tp.call, point_of(tp, d, req));
                                 if (!c || c->filled >= c->count) return;
                                 size_t len = std::min(line.size(), kSlotLine);
                                 slot[0] = char(d.year & 0xff);
                                 slot[1] = char((d.year >> 8) & 0xff);
                                 slot[2] = char(d.month);
                                 slot[3] = char(len);
                                 std::memcpy(slot.data() + kSlotHeader, line.data(), len);
                                 scratch->write_at((c->first + c->filled++) * kSlot, slot);
                             });
    if (!again) throw PlatformError(kErrDeviceIO, "a file could not be read again");
    return scratch;
}

ExportResult scratch_failed(ExportResult r, const PlatformError& e) {
    r.code = 1;
    r.notes.push_back(std::string("the export's scratch file failed: ") + (e.cause.empty() ? e.what() : e.cause));
    return r;
}

}  // namespace

// Streamed: the files are read twice, a line at a time. The first pass
// counts each call's moves; the second puts every move into its call's
// place in a scratch file; the document is then written call by call from
// there. Memory holds one entry per call sign, not the points.
ExportResult export_tracks(Platform& plat, const ExportRequest& req) {
    ExportResult r;
    std::vector<Source> sources = sources_of(plat, req);
    uint64_t bytes = 0;
    for (const Source& s : sources) bytes += s.size;
    Progress progress(req, bytes);

    Calls calls;
    bool readable = each_record(plat, sources, progress, 0, &r.notes,
                                [&](const std::string&, const TrackPoint& tp, const Source& src) {
                                    if (Call* c = calls.move(tp.call, point_of(tp, dated(tp, src.month, req), req)))
                                        ++c->count;
                                });
    if (!readable) {
        r.code = 1;
        return r;
    }
    uint64_t total = place_calls(calls);

    std::unique_ptr<ScratchFile> scratch;
    try {
        scratch = fill_scratch(plat, sources, progress, calls, req);
    } catch (const PlatformError& e) {
        return scratch_failed(std::move(r), e);
    }
    Writer w(req.write);
    try {
        if (req.format == ExportFormat::Gpx) write_gpx(w, calls, *scratch, req, progress, total);
        else write_kml(w, calls, *scratch, req, progress, total);
    } catch (const PlatformError& e) {
        return scratch_failed(std::move(r), e);
    }
    if (!w.finish()) {
        r.code = 1;
        r.notes.push_back("the document could not be written whole");
    }
    return r;
}

}  // namespace kova
