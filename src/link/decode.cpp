#include "link/decode.h"

#include "core/app.h"
#include "core/numbers.h"
#include "instruments/grid.h"
#include "instruments/handoffs.h"
#include "stations/tables.h"

namespace kova {

namespace {

// The character at a 1-based position, 0 outside the text.
char at(std::string_view s, int pos) {
    if (pos < 1 || size_t(pos) > s.size()) return '\0';
    return s[size_t(pos - 1)];
}

std::string_view report_of(std::string_view line, int header_end) {
    return columns_from(line, header_end + 1);
}

// Key and receive time: the first 17 columns of every record built here.
std::string record_head(const App& app, std::string_view key) {
    return station_key(columns(key, 1, kKeyLen)) + app.core.dtg_blank;
}

// The last n characters of s, or all of it when it is shorter.
std::string_view last_chars(std::string_view s, size_t n) {
    return n >= s.size() ? s : s.substr(s.size() - n);
}

}  // namespace

int find_untimed_position(std::string_view report) {
    // Each "!" is tried, so a free comment holding one of its own does not
    // hide the position that follows.
    for (size_t i = report.find('!'); i != std::string_view::npos; i = report.find('!', i + 1)) {
        int k = int(i) + 1;
        if (at(report, k + untimed_pos::kPointAfterBang) == '.' &&
            at(report, k + untimed_pos::kSlashAfterBang) == '/')
            return k;
    }
    return 0;
}

void decode_timed(App& app, std::string_view line, int header_end, std::string_view key, DecodeResult& result) {
    std::string_view report = report_of(line, header_end);
    char live = at(report, timed_pos::kLiveMark);
    if (at(report, timed_pos::kTimeSlash) != '/' || (live != '/' && live != '_')) return;

    // The whole report goes into the record from column 18: type, time,
    // position and whatever follows, as received.
    std::string record = record_head(app, key) + std::string(report);
    std::string prefix = std::string(columns(report, timed_pos::kType, timed_pos::kPrefixLen)) + "/";
    int start = at(report, timed_pos::kCourseSlash) == '/' ? timed_pos::kCommentAfterCourse
                                                            : timed_pos::kCommentPlain;
    store_decoded_position(app, key, record, report, prefix, start, result);
}

void decode_untimed(App& app, std::string_view line, int header_end, int bang, std::string_view key,
                    DecodeResult& result) {
    std::string_view report = report_of(line, header_end);
    if (at(report, bang) != '!') return;
    int start = bang == 1 ? untimed_pos::kComment : 1;
    std::string record = record_head(app, key) + std::string(kUntimedTail) +
                         std::string(columns_from(report, bang + 1));
    store_decoded_position(app, key, record, report, "", start, result);
}

void decode_grid(App& app, std::string_view line, int header_end, std::string_view key, DecodeResult& result) {
    std::string_view report = report_of(line, header_end);
    // The report starts with the "[", so the position before it is 0.
    auto grid = decode_grid_report(report, 0, columns(key, 1, kKeyLen));
    if (!grid) return;
    std::string record = record_head(app, key) + std::string(kGridTail) + grid->position + grid->comment;
    // No comment text: the comment start lies past the report's end.
    store_decoded_position(app, key, record, report, "", int(report.size()) + 1, result);
}

void store_decoded_position(App& app, std::string_view key, std::string_view record, std::string_view report,
                            std::string_view prefix, int comment_start, DecodeResult& result) {
    StationTables& t = app.tables;
    std::string comment_text = std::string(prefix) + std::string(columns_from(report, comment_start));
    long long len = (long long)report.size() - comment_start + 1;
    size_t comment_len = len > 0 ? size_t(len) : 0;

    t.status_tag = kTagPos;
    int slot = find_position(t, key);
    // Slot 0 is the own station, whose record is what goes out as our own
    // position; a relayed object carrying the own call must not replace it.
    if (slot == 0) return;
    if (slot < 0) slot = add_position(t, key, app.core.dtg_blank);

    std::string rec = fit(record, kPositsWidth);
    store_position(app, slot, rec);
    refresh_weather_display(app, slot);
    result.taken = true;
    result.new_record = rec;

    int j = t.current_latest;
    if (j < 0 || j > t.latest_count || j > kLatestLast) return;
    std::string& latest = t.latest[size_t(j)];
    if (latest_is_new(latest)) {
        // A station that sends only positions still gets a text: the
        // status-text step stores the comment in its LATEST entry.
        result.report = comment_text;
        result.new_record.clear();
    } else if (last_chars(rtrim(latest), comment_len) == last_chars(comment_text, comment_len)) {
        // Same comment as the stored text: the station counts as heard now.
        put_columns(latest, latest_col::kRecvTime, columns(app.core.dtg_blank, 1, latest_col::kRecvTimeLen));
    }
}

DecodeResult decode_position_report(App& app, std::string_view line, int header_end, std::string_view key) {
    DecodeResult result;
    std::string_view report = report_of(line, header_end);
    result.report = std::string(report);
    char type = at(report, 1);

    if (type == '@' || type == '*' || type == 'z') decode_timed(app, line, header_end, key, result);
    // Only the report is searched: a "!" in the header is no position.
    if (!result.taken) {
        if (int bang = find_untimed_position(report)) decode_untimed(app, line, header_end, bang, key, result);
    }
    if (!result.taken && type == '[') decode_grid(app, line, header_end, key, result);
    return result;
}

bool rewrite_relayed_object(std::string_view line, int source_end, int header_end, RelayedObject& out) {
    if (source_end < 1 || header_end <= source_end) return false;
    std::string_view report = report_of(line, header_end);
    if (at(report, relay_pos::kStar) != '*') return false;

    std::string field = std::string(columns(report, 1, relay_pos::kNameLen)) + " ";
    std::string_view header_part = columns(line, source_end, header_end - source_end + 1);
    std::string next = field + std::string(header_part) + std::string(columns_from(report, relay_pos::kStar)) +
                       std::string(relay_pos::kPadding, ' ');
    int end = int(field.size() + header_part.size());
    if ((long long)next.size() > (long long)end + relay_pos::kMarkRoom) {
        std::string_view source = columns(line, 1, source_end - 1);
        std::string mark = "<" + std::string(last_chars(source, 3)) + ">";
        put_columns(next, end + relay_pos::kMark, mark);
    }
    out.line = std::move(next);
    out.header_end = end;
    out.key = station_key(field);
    return true;
}

}  // namespace kova
