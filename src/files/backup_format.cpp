#include "files/backup_format.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "base/numbers.h"
#include "instruments/coords.h"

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
                  std::vector<std::string>& kept, int& dropped, std::vector<int>* line_nos = nullptr) {
    room = std::max(room, 0);
    for (long long i = 0; i < count; ++i) {
        auto l = r.line();
        if (!l) {
            stop.at_missing_line();
            return false;
        }
        if (int(kept.size()) < room) {
            kept.push_back(fit(*l, width));
            if (line_nos) line_nos->push_back(r.line_no());
        } else {
            ++dropped;
        }
    }
    return true;
}

// Mended: a station record whose position cannot stand on the earth (a
// file edited by hand, or saved before reception refused them) is left out
// and its line named.
void drop_impossible_positions(BackupImage& img, const std::vector<int>& line_nos) {
    std::vector<std::string> kept;
    for (size_t k = 0; k < img.posits.size(); ++k) {
        if (possible_record_position(img.posits[k])) kept.push_back(std::move(img.posits[k]));
        else img.posits_refused_lines.push_back(k < line_nos.size() ? line_nos[k] : 0);
    }
    img.posits = std::move(kept);
}

}  // namespace

namespace {

// Message entries are kept byte for byte (the received list is compared
// whole), only a line end inside one is made a blank.
std::string entry_line(std::string_view e) {
    std::string s(e);
    for (char& c : s)
        if (c == '\r' || c == '\n') c = ' ';
    return s;
}

bool has_messages(const MessageState& m) {
    if (m.queue_count > 0 || m.received_count > 0) return true;
    for (const auto& e : m.mail)
        if (!rtrim(e).empty()) return true;
    return false;
}

std::string format_messages(const MessageState& m) {
    int q = clamped(m.queue_count, 0, kQueueLimit);
    int r = clamped(m.received_count, 0, kReceivedSlots);
    std::string out = std::string(kMessagesMarker) + number_display(q) + number_display(r) +
                      number_display(kMailSlots) + number_display(m.line_number) + number_display(m.mail_newest);
    out += kLineEnd;
    (out += entry_line(m.last_addressee)) += kLineEnd;
    for (int k = 1; k <= q; ++k) (out += entry_line(m.queue[k].text)) += kLineEnd;
    for (int k = 1; k <= r; ++k) (out += entry_line(m.received[k].text)) += kLineEnd;
    for (int k = 1; k <= r; ++k) out += number_display(m.received[k].dupes);
    out += kLineEnd;
    for (int k = 1; k <= kMailSlots; ++k) (out += entry_line(m.mail[k])) += kLineEnd;
    return out;
}

// The numbers of one line, as many as it holds.
std::vector<double> line_numbers(std::string_view line) {
    std::vector<double> out;
    std::string l(line);
    size_t pos = 0;
    while (pos < l.size()) {
        while (pos < l.size() && (l[pos] == ' ' || l[pos] == ',' || l[pos] == '\t')) ++pos;
        size_t start = pos;
        while (pos < l.size() && l[pos] != ' ' && l[pos] != ',' && l[pos] != '\t') ++pos;
        if (pos > start) out.push_back(text_to_number(std::string_view(l).substr(start, pos - start)));
    }
    return out;
}

constexpr size_t kEntryCap = 256;  // no message entry is longer; a longer line is cut

// The message section, when the next line is its marker. The lists take no
// more than they hold; a section cut short keeps what was whole before it.
void read_messages(Reader& r, Stop& stop, BackupImage& img) {
    auto marker = r.line();
    if (!marker || marker->rfind(kMessagesMarker, 0) != 0) return;
    std::vector<double> n = line_numbers(std::string_view(*marker).substr(kMessagesMarker.size()));
    if (n.size() < 5) {
        img.stopped_line = r.line_no();
        img.stopped_why = "no number";
        return;
    }
    MessageImage mi;
    long long q = as_count(n[0]), rc = as_count(n[1]), mc = as_count(n[2]);
    mi.line_number = int(std::clamp(as_count(n[3]), 0LL, 9LL));
    mi.mail_newest = int(std::clamp(as_count(n[4]), 0LL, (long long)kMailSlots));
    auto take = [&](long long count, long long keep, std::vector<std::string>& into) {
        for (long long i = 0; i < count; ++i) {
            auto l = r.line();
            if (!l) {
                stop.at_missing_line();
                return false;
            }
            if ((long long)into.size() < keep) into.push_back(l->substr(0, kEntryCap));
        }
        return true;
    };
    auto addressee = r.line();
    if (!addressee) {
        stop.at_missing_line();
        return;
    }
    mi.last_addressee = pad(*addressee, kAddresseeWidth);
    long long keep_q = std::min<long long>(q, kQueueLimit);
    long long keep_r = std::min<long long>(rc, kReceivedSlots - keep_q);
    bool whole = take(q, keep_q, mi.queue) && take(rc, keep_r, mi.received);
    if (whole) {
        auto d = r.line();
        if (!d) {
            stop.at_missing_line();
            whole = false;
        } else {
            std::vector<double> dn = line_numbers(*d);
            for (size_t k = 0; k < mi.received.size(); ++k)
                mi.dupes.push_back(k < dn.size() ? int(std::clamp(as_count(dn[k]), 0LL, 32767LL)) : 0);
        }
    }
    if (whole) whole = take(mc, kMailSlots, mi.mail);
    mi.dupes.resize(mi.received.size(), 0);
    mi.whole = whole;
    img.messages = std::move(mi);
}

}  // namespace

constexpr long long kWhenNumbersPerLine = 1000;

std::string format_backup(const StationTables& t, const MapWindow& w, const MessageState* m) {
    int nb = t.latest.count();
    int np = t.posits.count();
    int nl = clamped(t.all_index, 0, kAllLast);
    int nh = clamped(t.hour_slot, 0, kHourSlotLast);
    nb = std::min(nb, t.size.when_last());  // the WHEN table has no column beyond N + 20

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
    for (int j = 1; j <= nb; ++j) (out += file_line(t.latest.record(j))) += kLineEnd;
    for (int i = 1; i <= np; ++i) (out += file_line(t.posits.record(i))) += kLineEnd;
    for (int i = 1; i <= nl; ++i) (out += file_line(t.all[i])) += kLineEnd;
    // An addition (--stations): the counts run on in one line as they always did; tables larger than
    // the default size break them 1000 to a line, since a line is read
    // only up to 16 KB.
    const bool large = nb > TableSizes{}.when_last();
    long long written = 0;
    for (int s = 1; s <= nh; ++s)
        for (int j = 0; j <= nb; ++j) {
            if (large && written > 0 && written % kWhenNumbersPerLine == 0) out += kLineEnd;
            out += number_display(when_count(t, s, j));
            ++written;
        }
    if (m && has_messages(*m)) {
        if (nh > 0) out += kLineEnd;  // the counts end without one
        out += format_messages(*m);
    }
    return out;
}

std::string loaded_posits_record(std::string_view line) {
    std::string rec = fit(line, kPositsWidth);
    PositsRecord r(rec);
    if (r.own_object()) r.set_kind('*');
    return rec;
}

namespace {

// The four counts; false where the file stops (a negative count refuses it).
bool read_counts(Reader& r, Stop& stop, BackupImage& img) {
    double v = 0;
    long long* counts[] = {&img.nb, &img.np, &img.nl, &img.nh};
    for (long long* c : counts) {
        Reader::Got g = r.number(v);
        if (g != Reader::Got::Number) {
            stop.at(g);
            return false;
        }
        // Mended: a negative count was taken as 0 and emptied the table.
        // The file is refused there, every table left as it was.
        if (v < 0) {
            img.stopped_why = "negative count";
            img.stopped_line = r.line_no();
            return false;
        }
        *c = as_count(v);
    }
    img.counts_read = true;
    return true;
}

bool read_window(Reader& r, Stop& stop, BackupImage& img) {
    double w[3];
    for (double& x : w) {
        Reader::Got g = r.number(x);
        if (g != Reader::Got::Number) {
            stop.at(g);
            return false;
        }
    }
    img.window = MapWindow{w[0], w[1], w[2]};
    return true;
}

// LATEST, then POSITS (positions off the earth left out, own objects
// turned into objects); false when either is cut short.
bool read_station_sections(Reader& r, Stop& stop, const BackupRoom& room, BackupImage& img) {
    img.latest_reached = true;
    if (!read_section(r, stop, img.nb, room.latest, kLatestWidth, img.latest, img.latest_dropped)) return false;
    img.posits_reached = true;
    std::vector<int> posits_lines;
    bool whole =
        read_section(r, stop, img.np, room.posits, kPositsWidth, img.posits, img.posits_dropped, &posits_lines);
    drop_impossible_positions(img, posits_lines);
    // Also for the records of a section cut short.
    for (auto& rec : img.posits) rec = loaded_posits_record(rec);
    return whole;
}

// The WHEN counts, hour slot by hour slot; those beyond the room are read
// and skipped.
bool read_when(Reader& r, Stop& stop, const BackupRoom& room, BackupImage& img) {
    img.when_reached = true;
    long long hours_kept = std::min<long long>(img.nh, std::max(room.hours, 0));
    long long entries_kept = std::min<long long>(img.nb + 1, std::max(room.when_entries, 0));
    img.when.assign(size_t(hours_kept), std::vector<int16_t>(size_t(entries_kept), 0));
    double v = 0;
    for (long long s = 0; s < img.nh; ++s) {
        for (long long j = 0; j <= img.nb; ++j) {
            Reader::Got g = r.number(v);
            if (g != Reader::Got::Number) {
                stop.at(g);
                return false;
            }
            if (s < hours_kept && j < entries_kept) img.when.at(size_t(s)).at(size_t(j)) = as_int16(v);
        }
    }
    return true;
}

}  // namespace

BackupImage parse_backup(const NextLine& next, const BackupRoom& room) {
    BackupImage img;
    Reader r(next);
    Stop stop{img, r};
    if (!read_counts(r, stop, img) || !read_window(r, stop, img)) return img;
    if (!read_station_sections(r, stop, room, img) || !room.log_and_when) return img;
    img.all_reached = true;
    if (!read_section(r, stop, img.nl, room.all, kAllWidth, img.all, img.all_dropped)) return img;
    if (!read_when(r, stop, room, img)) return img;
    read_messages(r, stop, img);
    return img;
}

}  // namespace kova
