#pragma once
// Fields of one line of the map list or a map file, read as the list and map
// formats want them: comma-separated, a number ends at a blank or comma, and
// whatever follows the last field wanted is a comment.
#include <string>
#include <string_view>

namespace kova {

class FieldReader {
public:
    explicit FieldReader(std::string_view line) : s_(line) {}
    // A text field: leading blanks skipped, up to the next comma (a field in
    // double quotes may hold commas); trailing blanks dropped.
    std::string text();
    // A number field through text_to_number; an empty or missing field is 0.
    double number();
    // What is left of the line after the fields read so far.
    std::string_view rest() const { return pos_ < s_.size() ? s_.substr(pos_) : std::string_view(); }
    bool at_end() const;

private:
    void skip_blanks();
    void end_field();  // blanks and one comma after a field
    std::string_view s_;
    size_t pos_ = 0;
};

// The number at the start of a line (header lines of the list and of map files).
double leading_number(std::string_view line);

}  // namespace kova
