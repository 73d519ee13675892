/*
 * Wraps a serial channel so that what is read from it and written to it also goes, with times, to
 * a text file, while the caller sees the inner channel's results unchanged. Text read is gathered
 * in partial_ until a line end or a prompt completes it; a write or a close first puts out what is
 * still gathered, which keeps the record in order. The start time and offset live in FilesState,
 * so channels opened later in the same run continue on the same time scale.
 */
#include "files/traffic_record.h"

#include <algorithm>
#include <cctype>
#include <cstdio>

#include "base/numbers.h"
#include "files/files_state.h"

namespace kova {

namespace {

constexpr double kGapBetweenRuns = 60;
constexpr std::string_view kPrompt = "cmd:";  // the TNC's command prompt, sent without a line end

std::string seconds_text(double s) {
    char b[32];
    std::snprintf(b, sizeof b, "%.2f", s);
    return b;
}

// Control characters as ^X, so that a comment stays one line.
std::string shown(std::string_view s) {
    std::string out;
    for (unsigned char c : s) {
        if (is_control_char(char(c))) {
            out += '^';
            // Adding 64 turns 13 into M, shown as ^M. For 127 the sum would leave ASCII, so it is
            // shown as ^? instead.
            out += char(c == 127 ? '?' : c + 64);
        } else {
            out += char(c);
        }
    }
    return out;
}

// Owns the inner channel but only refers to the platform and the FilesState, which must both
// outlive it.
class RecordingChannel : public SerialChannel {
public:
    RecordingChannel(Platform& plat, FilesState& files, std::unique_ptr<SerialChannel> inner)
        : plat_(plat), files_(files), inner_(std::move(inner)) {}
    ~RecordingChannel() override { flush_partial(); }

    int waiting() override { return inner_->waiting(); }
    std::string take(int n) override {
        std::string s = inner_->take(n);
        heard(s);
        return s;
    }
    void write(std::string_view text, bool cr) override {
        // A prompt the program answers is shown before the answer.
        flush_partial();
        // Noted before the inner write, so the attempt is on record even if that write throws.
        note(std::string(cr ? "sent: " : "sent (no CR): ") + shown(text));
        inner_->write(text, cr);
    }
    void close() override {
        flush_partial();
        inner_->close();
    }
    std::optional<double> next_event_time() override { return inner_->next_event_time(); }
    PortStatus status() override { return inner_->status(); }
    void set_station(const StationPlace& place) override { inner_->set_station(place); }
    bool start_as_tnc(std::string_view call) override { return inner_->start_as_tnc(call); }

private:
    // With an offset of 185.5 and an origin of 1000, a clock reading of 1003 gives 188.50.
    double now() { return files_.record_offset + plat_.clock().monotonic() - files_.record_origin; }

    void heard(std::string_view s) {
        for (char c : s) {
            if (c == '\r' || c == '\n') {
                // The time is that of the line end, not of the first character. The empty test
                // makes CR LF give one line, not two. Unlike the notes, the text is written
                // without shown(), as this is the line that playback reads.
                if (!partial_.empty()) put(seconds_text(now()) + " " + partial_);
                partial_.clear();
            } else {
                // Text without a line end stays here between calls, so "cm" followed by "d:" in
                // the next read still adds up to the prompt tested below.
                partial_ += c;
            }
        }
        // A prompt waits for an answer with no line end; it is no part of
        // the monitor line that may follow it.
        if (partial_.size() >= kPrompt.size() && partial_.compare(partial_.size() - kPrompt.size(), kPrompt.size(), kPrompt) == 0)
            flush_partial();
    }
    void flush_partial() {
        if (partial_.empty()) return;
        note("heard (no line end): " + shown(partial_));
        partial_.clear();
    }
    void note(const std::string& text) { put("# " + seconds_text(now()) + " " + text); }

    // One line at once to the end of the file; a record that cannot be
    // written must not stop the link.
    void put(const std::string& line) {
        try {
            // Opened at the first line and then kept open. After a failure the reset below makes
            // the next line try to open it again; the failed line itself is not repeated.
            if (!out_) out_ = plat_.append(files_.traffic_record);
            out_->write_line(line);
        } catch (const PlatformError&) {
            out_.reset();
        }
    }

    Platform& plat_;
    FilesState& files_;
    std::unique_ptr<SerialChannel> inner_;
    std::unique_ptr<OutFile> out_;
    std::string partial_;
};

}  // namespace

double last_traffic_time(const std::vector<std::string>& lines) {
    double last = 0;
    for (const std::string& l : lines) {
        std::string t = trim(l);
        // Comments count too, since a run may end with a sent line: "# 12.40 sent: X" gives 12.4.
        // A heading whose text starts with a letter is passed over below.
        if (!t.empty() && t[0] == '#') t = trim(t.substr(1));
        if (t.empty() || !(std::isdigit((unsigned char)t[0]))) continue;
        last = std::max(last, text_to_number(t.substr(0, t.find(' '))));
    }
    return last;
}

std::unique_ptr<SerialChannel> record_traffic(Platform& plat, FilesState& files,
                                              std::unique_ptr<SerialChannel> inner) {
    if (!inner || files.traffic_record.empty()) return inner;
    // Set before the file is touched, so a failure here is not retried and a later channel neither
    // rereads the file nor moves the origin.
    if (!files.record_started) {
        files.record_started = true;
        files.record_origin = plat.clock().monotonic();
        std::vector<std::string> old;
        try {
            auto in = plat.open_read(files.traffic_record);
            while (!in->eof()) old.push_back(in->read_line());
        } catch (const PlatformError&) {
        }
        // A last time of 125.5 makes this run start at 185.5. A file that could not be opened
        // leaves old empty and starts at 0.
        files.record_offset = old.empty() ? 0 : last_traffic_time(old) + kGapBetweenRuns;
        try {
            auto out = plat.append(files.traffic_record);
            out->write_line("# KOVA traffic record from " + plat.clock().date_text() + " " +
                            plat.clock().time_text() + "; play it back with --com1 sim:tnc:FILE");
        } catch (const PlatformError&) {
        }
    }
    return std::make_unique<RecordingChannel>(plat, files, std::move(inner));
}

}  // namespace kova
