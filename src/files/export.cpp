#include "files/export.h"

#include <libxml/xmlwriter.h>

#include <cmath>
#include <cstdio>
#include <map>
#include <memory>

#include "base/numbers.h"
#include "platform/calendar.h"
#include "files/track_read.h"

namespace kova {

namespace {

constexpr const char* kGpxNamespace = "http://www.topografix.com/GPX/1/1";
constexpr const char* kKmlNamespace = "http://www.opengis.net/kml/2.2";
constexpr const char* kCreator = "KOVA";

std::string coord(double v) {
    char b[32];
    std::snprintf(b, sizeof b, "%.6f", v);
    return b;
}

struct Point {
    double lat, lon;  // longitude east positive, as GPX and KML have it
    std::optional<std::string> time;
    bool operator==(const Point& o) const { return lat == o.lat && lon == o.lon && time == o.time; }
};

struct Track {
    std::string call;
    std::vector<Point> points;
};

// Tracks by call sign in the order they first appear.
struct Tracks {
    std::vector<Track> list;
    std::map<std::string, size_t> index;
    void add(const std::string& call, Point p) {
        auto [it, fresh] = index.try_emplace(call, list.size());
        if (fresh) list.push_back({call, {}});
        auto& pts = list[it->second].points;
        // Each file starts with the positions all stations had when the
        // one before was written: the same point again is not a move.
        if (!pts.empty() && pts.back() == p) return;
        pts.push_back(p);
    }
};

// The libxml2 writer into memory; every call checked.
class Writer {
public:
    Writer() : buf_(xmlBufferCreate()), w_(buf_ ? xmlNewTextWriterMemory(buf_, 0) : nullptr) {
        if (w_) {
            xmlTextWriterSetIndent(w_, 1);
            xmlTextWriterSetIndentString(w_, BAD_CAST "  ");
        }
        ok_ = w_ != nullptr;
    }
    ~Writer() {
        if (w_) xmlFreeTextWriter(w_);
        if (buf_) xmlBufferFree(buf_);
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
    void end() { check(xmlTextWriterEndElement(w_)); }
    std::optional<std::string> finish() {
        check(xmlTextWriterEndDocument(w_));
        check(xmlTextWriterFlush(w_));
        if (!ok_) return std::nullopt;
        return std::string(reinterpret_cast<const char*>(xmlBufferContent(buf_)), size_t(xmlBufferLength(buf_)));
    }

private:
    void check(int rc) {
        if (!ok_ || rc < 0) ok_ = false;
    }
    xmlBufferPtr buf_;
    xmlTextWriterPtr w_;
    bool ok_ = true;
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

std::string gpx(const Tracks& tracks, Writer& w) {
    w.start_document();
    w.start("gpx");
    w.attribute("version", "1.1");
    w.attribute("creator", kCreator);
    w.attribute("xmlns", kGpxNamespace);
    for (const Track& t : tracks.list) {
        w.start("trk");
        w.element("name", xml_text(t.call));
        w.start("trkseg");
        for (const Point& p : t.points) {
            w.start("trkpt");
            w.attribute("lat", coord(p.lat));
            w.attribute("lon", coord(p.lon));
            if (p.time) w.element("time", *p.time);
            w.end();
        }
        w.end();
        w.end();
    }
    w.end();
    return w.finish().value_or("");
}

std::string kml(const Tracks& tracks, Writer& w) {
    w.start_document();
    w.start("kml");
    w.attribute("xmlns", kKmlNamespace);
    w.start("Document");
    w.element("name", "KOVA track history");
    for (const Track& t : tracks.list) {
        std::string call = xml_text(t.call);
        w.start("Folder");
        w.element("name", call);
        for (const Point& p : t.points) {
            w.start("Placemark");
            w.element("name", call);
            if (p.time) {
                w.start("TimeStamp");
                w.element("when", *p.time);
                w.end();
            }
            w.start("Point");
            w.element("coordinates", coord(p.lon) + "," + coord(p.lat));
            w.end();
            w.end();
        }
        if (t.points.size() > 1) {
            w.start("Placemark");
            w.element("name", call + " track");
            w.start("LineString");
            std::string cs;
            for (const Point& p : t.points) cs += (cs.empty() ? "" : " ") + coord(p.lon) + "," + coord(p.lat);
            w.element("coordinates", cs);
            w.end();
            w.end();
        }
        w.end();
    }
    w.end();
    w.end();
    return w.finish().value_or("");
}

bool read_lines(Platform& plat, const std::string& name, std::vector<std::string>& lines) {
    try {
        auto in = plat.open_read(name);
        while (!in->eof()) lines.push_back(in->read_line());
        return true;
    } catch (const PlatformError&) {
        return false;
    }
}

// Month and year of a file's records from its MM-DD-YYYY change date.
struct FileMonth {
    int year = 0, month = 0, day = 31;
};
FileMonth file_month(Platform& plat, const std::string& name, const ExportRequest& req) {
    FileMonth m;
    if (req.year > 0 && req.month >= 1 && req.month <= 12) {
        m.year = req.year;
        m.month = req.month;
        return m;
    }
    std::optional<std::string> d = plat.file_date(name);
    if (!d) d = plat.clock().date_text();
    m.month = int(text_to_number(d->substr(0, 2)));
    m.day = int(text_to_number(d->substr(3, 2)));
    m.year = int(text_to_number(d->substr(6, 4)));
    return m;
}

}  // namespace

std::optional<std::string> point_time(int year, int month, int day, int hour, int minute, double utc_offset) {
    if (month < 1 || month > 12 || day < 1 || day > days_in_month(year, month)) return std::nullopt;
    char b[40];
    std::snprintf(b, sizeof b, "%04d-%02d-%02dT%02d:%02d:00", year, month, day, hour, minute);
    std::string s = b;
    if (utc_offset == 0) return s + "Z";
    int m = int(std::lround(std::fabs(utc_offset) * 60));
    std::snprintf(b, sizeof b, "%c%02d:%02d", utc_offset < 0 ? '-' : '+', m / 60, m % 60);
    return s + b;
}

ExportResult export_tracks(Platform& plat, const ExportRequest& req) {
    ExportResult r;
    std::vector<std::string> names = req.files;
    if (names.empty()) names = plat.list_files("*.HST");
    Tracks tracks;
    for (const std::string& name : names) {
        std::vector<std::string> lines;
        if (!read_lines(plat, name, lines)) {
            r.code = 1;
            r.notes.push_back(name + ": cannot be read");
            continue;
        }
        FileMonth fm = file_month(plat, name, req);
        TrackFile f = read_track_lines(lines);
        if (f.skipped > 0)
            r.notes.push_back(name + ": " + std::to_string(f.skipped) + " of " + std::to_string(f.lines) +
                              " lines are no station record with a position, passed over");
        for (const TrackPoint& tp : f.points) {
            int year = fm.year, month = fm.month;
            // A day after the file's own belongs to the month before.
            if (req.year == 0 && tp.day > fm.day) {
                if (--month < 1) {
                    month = 12;
                    --year;
                }
            }
            tracks.add(tp.call, {tp.lat, -tp.lon,
                                 point_time(year, month, tp.day, tp.hour, tp.minute, req.utc_offset)});
        }
    }
    if (r.code != 0) return r;
    Writer w;
    r.xml = req.format == ExportFormat::Gpx ? gpx(tracks, w) : kml(tracks, w);
    if (r.xml.empty()) {
        r.code = 1;
        r.notes.push_back("the XML writer failed");
    }
    return r;
}

}  // namespace kova
