// Random track history files through the reader that replay and export
// use, and through the export: every point read has a real time and
// position, and both documents are well-formed XML whatever the names.
#include <libxml/parser.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "files/export.h"
#include "files/track_read.h"
#include "support/fake_platform.h"

namespace {

void check_point(const kova::TrackPoint& p) {
    if (p.call.empty() || p.call.size() > 9) __builtin_trap();
    if (p.day < 1 || p.day > 31 || p.hour < 0 || p.hour > 23 || p.minute < 0 || p.minute > 59) __builtin_trap();
    // The finite tests are needed beside the ranges: a NaN compares false with everything, so
    // fabs(p.lat) > 90 alone would let it through.
    if (!std::isfinite(p.lat) || !std::isfinite(p.lon) || std::fabs(p.lat) > 90 || std::fabs(p.lon) > 180)
        __builtin_trap();
    // Only both at exactly zero trap; a point on the equator or on the prime meridian alone
    // passes.
    if (p.lat == 0 && p.lon == 0) __builtin_trap();
}

void check_xml(const std::string& xml) {
    xmlDocPtr doc = xmlReadMemory(xml.data(), int(xml.size()), "export.xml", nullptr, XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    // With libxml's own messages switched off, the null document is the only sign of malformed
    // XML.
    if (!doc) __builtin_trap();
    xmlFreeDoc(doc);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> lines;
    size_t pos = 0;
    while (pos < text.size()) {
        size_t e = text.find_first_of("\r\n", pos);
        lines.push_back(text.substr(pos, e == std::string::npos ? std::string::npos : e - pos));
        // Must come before the next step: npos + 1 wraps to 0 and the loop would start over
        // without end.
        if (e == std::string::npos) break;
        pos = e + 1;
        // CR LF ends one line, so "A\r\nB" gives A and B, while "A\n\rB" gives an empty line
        // between them.
        if (text[e] == '\r' && pos < text.size() && text[pos] == '\n') ++pos;
    }
    for (const std::string& l : lines)
        if (auto p = kova::track_point(l)) check_point(*p);

    static kova::test::FakePlatform plat;
    {
        // The inner block closes the stream, so the bytes are written out before the export runs.
        std::ofstream out(plat.file("FUZZ.HST"), std::ios::binary | std::ios::trunc);
        out << text;
    }
    kova::ExportRequest req;
    req.files = {"FUZZ.HST"};
    for (auto format : {kova::ExportFormat::Gpx, kova::ExportFormat::Kml}) {
        req.format = format;
        std::string xml;
        // Set again for each format, since it holds a reference to this pass's xml, which starts
        // empty.
        req.write = [&](std::string_view piece) {
            xml += piece;
            return true;
        };
        kova::ExportResult r = kova::export_tracks(plat, req);
        if (r.code != 0) __builtin_trap();
        check_xml(xml);
    }
    return 0;
}
