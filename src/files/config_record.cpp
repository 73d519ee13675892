/*
 * Decides whether text can serve as a call sign, path or TNC kind, and cuts a stored line down to
 * its setting; the path check runs the call check on each piece.
 */
#include "files/config_record.h"

#include <cctype>

#include "base/numbers.h"
#include "base/records.h"

namespace kova {

namespace {

constexpr size_t kMaxCall = kKeyLen;
constexpr int kMaxDigipeaters = 8;

}  // namespace

bool valid_call(std::string_view call) {
    if (call.empty() || call.size() > kMaxCall) return false;
    // Unsigned, since isalnum is undefined for negative char values.
    for (unsigned char c : call)
        if (!std::isalnum(c) && c != '-') return false;
    return true;
}

bool valid_path(std::string_view path) {
    int calls = 0;
    size_t from = 0;
    for (;;) {
        size_t comma = path.find(',', from);
        std::string call = trim(path.substr(from, comma == std::string_view::npos ? std::string_view::npos : comma - from));
        // An empty piece fails here, so "", "A,,B" and "A," are refused, as is a ninth call.
        if (!valid_call(call) || ++calls > kMaxDigipeaters) return false;
        if (comma == std::string_view::npos) return true;
        from = comma + 1;
    }
}

bool valid_tnc_kind(std::string_view kind) {
    if (kind.empty() || kind.size() > kMaxCall) return false;
    for (unsigned char c : kind)
        if (!std::isalnum(c)) return false;
    return true;
}

std::string ConfigText::value() const {
    if (which_ == ConfigLine::OwnRow || which_ == ConfigLine::UnprotoPath) return text_;
    // Without a comma this is npos, and substr takes the whole line.
    size_t comma = text_.find(',');
    return trim(std::string_view(text_).substr(0, comma));
}

// Cut before trimming, so a blank inside the nine characters stays.
std::string ConfigText::call() const { return rtrim(std::string_view(text_).substr(0, std::min(text_.size(), kMaxCall))); }

}  // namespace kova
