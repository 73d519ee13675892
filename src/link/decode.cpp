#include "link/decode.h"

#include "base/app.h"
#include "base/numbers.h"
#include "instruments/coords.h"
#include "instruments/grid.h"
#include "link/receive.h"
#include "stations/tables.h"
#include "instruments/weather.h"

namespace kova {

namespace {

// Key and receive time: the first 17 columns of every record built here.
std::string record_head(const App& app, std::string_view key) {
    return station_key(first_chars(key, kKeyLen)) + app.time.dtg_blank;
}

}  // namespace

bool decode_timed(App& app, const Report& r, DecodeResult& result) {
    char live = char_at(r.text, timed_pos::kLiveMark);
    if (char_at(r.text, timed_pos::kTimeSlash) != '/' || (live != '/' && live != '_')) return false;

    // The whole report goes into the record from column 18: type, time,
    // position and whatever follows, as received.
    std::string record = record_head(app, r.key) + std::string(r.text);
    std::string prefix = std::string(columns(r.text, timed_pos::kType, timed_pos::kPrefixLen)) + "/";
    int start = char_at(r.text, timed_pos::kCourseSlash) == '/' ? timed_pos::kCommentAfterCourse
                                                            : timed_pos::kCommentPlain;
    store_decoded_position(app, r, record, prefix, start, result);
    return true;
}

bool decode_untimed(App& app, const Report& r, int bang, DecodeResult& result) {
    if (char_at(r.text, bang) != '!' || char_at(r.text, bang + untimed_pos::kPointAfterBang) != '.' ||
        char_at(r.text, bang + untimed_pos::kSlashAfterBang) != '/')
        return false;
    int start = bang == 1 ? untimed_pos::kComment : 1;
    std::string record = record_head(app, r.key) + std::string(kUntimedTail) +
                         std::string(columns_from(r.text, bang + 1));
    store_decoded_position(app, r, record, "", start, result);
    return true;
}

bool decode_grid(App& app, const Report& r, DecodeResult& result) {
    // The report starts with the "[", so the position before it is 0.
    auto grid = decode_grid_report(r.text, 0, first_chars(r.key, kKeyLen));
    if (!grid) return false;
    std::string record = record_head(app, r.key) + std::string(kGridTail) + grid->position + grid->comment;
    // No comment text: the comment starts past the report's end.
    store_decoded_position(app, r, record, "", int(r.text.size()) + 1, result);
    return true;
}

void store_decoded_position(App& app, const Report& r, std::string_view record, std::string_view prefix,
                            int comment_start, DecodeResult& result) {
    StationTables& t = app.tables;
    // A position off the earth (minutes of 60 or more, a latitude over 90,
    // a longitude over 180, a report cut short in it) is no position: the
    // report stays the sender's text.
    if (!possible_record_position(record)) return;
    std::string comment_text = std::string(prefix) + std::string(columns_from(r.text, comment_start));
    long long len = (long long)r.text.size() - comment_start + 1;
    size_t comment_len = len > 0 ? size_t(len) : 0;

    t.status_tag = kTagPos;
    std::string key = station_key(first_chars(r.key, kKeyLen));
    int slot = find_position(t, key);
    // Slot 0 is the own station, whose record goes out as our own position;
    // a relayed object named like the own call must not replace it. The
    // report is then only the sender's text.
    if (slot == 0) return;
    if (slot < 0) slot = add_position(t, key, app.time.dtg_blank);

    std::string rec = fit(record, kPositsWidth);
    // While the map shows, the weather display follows (EntryChange::Decoded).
    store_position(app, slot, rec, false, EntryChange::Decoded);
    result.new_record = rec;

    int j = r.latest_slot;
    if (j < 0 || j > t.latest.count()) return;
    const std::string& latest = t.latest.record(j);
    if (latest_is_new(latest)) {
        // A station that sends only positions still gets a text: the
        // status-text step stores the comment in its LATEST entry.
        result.report = comment_text;
        result.new_record.clear();
    } else if (last_chars(rtrim(latest), comment_len) == last_chars(comment_text, comment_len)) {
        // Same comment as the stored text: the station counts as heard now.
        t.latest.edit_record(j, [&](std::string& r) { LatestRecord(r).set_recv_time(app.time.dtg_blank); });
    }
}

}  // namespace kova
