#include "files/backup_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/numbers.h"

namespace kova {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
constexpr long long kCountCeiling = 1'000'000'000;  // far beyond any table; keeps loops finite

int clamped(int v, int lo, int hi) { return std::max(lo, std::min(v, hi)); }

// A record as one file line: trailing blanks go, and a stray line end
// inside a received text would split the record and shift every later
// section, so it is written as a blank.
std::string file_line(std::string_view rec) {
    std::string s = rtrim(rec);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

// Pulls lines and the numbers on them. Numbers are read the free way:
// separated by blanks, commas or line ends.
class Reader {
public:
    explicit Reader(const NextLine& next) : next_(next) {}

    // The next whole line; what was left of the current one is dropped.
    std::optional<std::string> line() {
        rest_.clear();
        pos_ = 0;
        numbers_line_ = false;
        auto l = next_();
        if (l) ++line_no_;
        return l;
    }

    enum class Got { Number, End, NotANumber };
    Got number(double& v) {
        for (;;) {
            while (pos_ < rest_.size() && is_separator(rest_[pos_])) ++pos_;
            if (pos_ < rest_.size()) {
                size_t start = pos_;
                while (pos_ < rest_.size() && !is_separator(rest_[pos_])) ++pos_;
                std::string_view token(rest_.data() + start, pos_ - start);
                if (!starts_like_number(token)) return Got::NotANumber;
                v = text_to_number(token);
                return std::isfinite(v) ? Got::Number : Got::NotANumber;
            }
            auto l = next_();
            if (!l) return Got::End;
            ++line_no_;
            rest_ = std::move(*l);
            pos_ = 0;
            numbers_line_ = true;
        }
    }

    int line_no() const { return line_no_; }
    // The line where the file ran out: the one being read for numbers when
    // it was cut short, else the first one missing.
    int end_line() const { return numbers_line_ ? line_no_ : line_no_ + 1; }

private:
    static bool is_separator(char c) { return c == ' ' || c == ',' || c == '\t'; }
    // Digits after an optional sign and point; text_to_number would read
    // anything else as 0, which is how binary junk would pass for counts.
    static bool starts_like_number(std::string_view t) {
        size_t i = 0;
        if (i < t.size() && (t[i] == '+' || t[i] == '-')) ++i;
        if (i < t.size() && t[i] == '.') ++i;
        return i < t.size() && std::isdigit((unsigned char)t[i]);
    }

    const NextLine& next_;
    std::string rest_;
    size_t pos_ = 0;
    int line_no_ = 0;
    bool numbers_line_ = false;
};

long long as_count(double v) {
    if (!(v > 0)) return 0;
    if (v > double(kCountCeiling)) return kCountCeiling;
    return (long long)round_even(v);
}

int16_t as_int16(double v) {
    double r = round_even(std::max(-32768.0, std::min(v, 32767.0)));
    return int16_t(r);
}

struct Stop {
    BackupImage& img;
    Reader& r;
    void at(Reader::Got why) {
        img.stopped_why = why == Reader::Got::End ? "ends early" : "no number";
        // Past the end, the line that is missing.
        img.stopped_line = why == Reader::Got::End ? r.end_line() : r.line_no();
    }
    void at_missing_line() {
        img.stopped_why = "ends early";
        img.stopped_line = r.line_no() + 1;
    }
};

// Reads count lines, keeping at most room of them; false when the file ended.
bool read_section(Reader& r, Stop& stop, long long count, int room, int width,
                  std::vector<std::string>& kept, int& dropped) {
    room = std::max(room, 0);
    for (long long i = 0; i < count; ++i) {
        auto l = r.line();
        if (!l) {
            stop.at_missing_line();
            return false;
        }
        if (int(kept.size()) < room) kept.push_back(fit(*l, width));
        else ++dropped;
    }
    return true;
}

}  // namespace

std::string format_backup(const StationTables& t, const MapWindow& w) {
    int nb = clamped(t.latest_count, 0, kLatestLast);
    int np = clamped(t.posits_count, 0, kPositsLast);
    int nl = clamped(t.all_index, 0, kAllLast);
    int nh = clamped(t.hour_slot, 0, kHourSlotLast);
    nb = std::min(nb, kWhenStationLast);  // the WHEN table has no column beyond 80

    std::string out;
    // Line 1: print zones, the last count without its fill.
    const int counts[] = {nb, np, nl, nh};
    for (int i = 0; i < 4; ++i) {
        std::string field = number_display(counts[i]);
        if (i < 3) {
            size_t width = (field.size() + kPrintZone - 1) / kPrintZone * kPrintZone;
            field.resize(width, ' ');
        }
        out += field;
    }
    out += kLineEnd;
    out += number_display(w.lat) + number_display(w.lon) + number_display(w.range);
    out += kLineEnd;
    for (int j = 1; j <= nb; ++j) (out += file_line(t.latest[size_t(j)])) += kLineEnd;
    for (int i = 1; i <= np; ++i) (out += file_line(t.posits[size_t(i)])) += kLineEnd;
    for (int i = 1; i <= nl; ++i) (out += file_line(t.all[size_t(i)])) += kLineEnd;
    for (int s = 1; s <= nh; ++s)
        for (int j = 0; j <= nb; ++j) out += number_display(t.when[size_t(s)][size_t(j)]);
    return out;
}

std::string loaded_posits_record(std::string_view line) {
    std::string rec = fit(line, kPositsWidth);
    if (columns(rec, posits_col::kKind, 1) == "+") put_columns(rec, posits_col::kKind, "*");
    return rec;
}

BackupImage parse_backup(const NextLine& next, const BackupRoom& room) {
    BackupImage img;
    Reader r(next);
    Stop stop{img, r};
    double v = 0;

    long long* counts[] = {&img.nb, &img.np, &img.nl, &img.nh};
    for (long long* c : counts) {
        Reader::Got g = r.number(v);
        if (g != Reader::Got::Number) {
            stop.at(g);
            return img;
        }
        *c = as_count(v);
    }
    img.counts_read = true;

    double w[3];
    for (double& x : w) {
        Reader::Got g = r.number(x);
        if (g != Reader::Got::Number) {
            stop.at(g);
            return img;
        }
    }
    img.window = MapWindow{w[0], w[1], w[2]};

    img.latest_reached = true;
    if (!read_section(r, stop, img.nb, room.latest, kLatestWidth, img.latest, img.latest_dropped)) return img;
    img.posits_reached = true;
    bool whole = read_section(r, stop, img.np, room.posits, kPositsWidth, img.posits, img.posits_dropped);
    // Also for the records of a section cut short.
    for (auto& rec : img.posits) rec = loaded_posits_record(rec);
    if (!whole || !room.log_and_when) return img;

    img.all_reached = true;
    if (!read_section(r, stop, img.nl, room.all, kAllWidth, img.all, img.all_dropped)) return img;

    img.when_reached = true;
    long long hours_kept = std::min<long long>(img.nh, std::max(room.hours, 0));
    long long entries_kept = std::min<long long>(img.nb + 1, std::max(room.when_entries, 0));
    img.when.assign(size_t(hours_kept), {});
    for (long long s = 0; s < img.nh; ++s) {
        for (long long j = 0; j <= img.nb; ++j) {
            Reader::Got g = r.number(v);
            if (g != Reader::Got::Number) {
                stop.at(g);
                return img;
            }
            if (s < hours_kept && j < entries_kept) img.when[size_t(s)][size_t(j)] = as_int16(v);
        }
    }
    return img;
}

}  // namespace kova
