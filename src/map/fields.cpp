/*
 * Walks one line from left to right with a single position that each read moves past its field and
 * comma, so calls must follow the field order.
 */
#include "map/fields.h"

#include "base/numbers.h"

namespace kova {

namespace {
bool blank(char c) { return c == ' ' || c == '\t'; }
}  // namespace

void FieldReader::skip_blanks() {
    while (pos_ < s_.size() && blank(s_[pos_])) ++pos_;
}

void FieldReader::end_field() {
    skip_blanks();
    // Only one comma goes: "5 , 7" reads as 5 and 7, but "5,,7" has an empty field between.
    if (pos_ < s_.size() && s_[pos_] == ',') ++pos_;
}

bool FieldReader::at_end() const {
    // Looks ahead without moving pos_; a lone comma still counts as content.
    for (size_t i = pos_; i < s_.size(); ++i)
        if (!blank(s_[i])) return false;
    return true;
}

std::string FieldReader::text() {
    skip_blanks();
    std::string out;
    if (pos_ < s_.size() && s_[pos_] == '"') {
        ++pos_;
        while (pos_ < s_.size() && s_[pos_] != '"') out += s_[pos_++];
        // An unclosed quote has taken the rest of the line, commas included.
        if (pos_ < s_.size()) ++pos_;
        while (pos_ < s_.size() && s_[pos_] != ',') ++pos_;
    } else {
        while (pos_ < s_.size() && s_[pos_] != ',') out += s_[pos_++];
        out = rtrim(out);
    }
    if (pos_ < s_.size() && s_[pos_] == ',') ++pos_;
    return out;
}

double FieldReader::number() {
    skip_blanks();
    size_t start = pos_;
    while (pos_ < s_.size() && !blank(s_[pos_]) && s_[pos_] != ',') ++pos_;
    double v = text_to_number(s_.substr(start, pos_ - start));
    end_field();
    return v;
}

double leading_number(std::string_view line) { return FieldReader(line).number(); }

}  // namespace kova
