/*
 * Holds the table of TNC commands with their shortest abbreviations and starting values, and the
 * helpers that take a typed line apart. split_command gives an upper-case word, find_command looks
 * it up in the table, and words_of or flag_value can then read the argument.
 */
#include "platform/tnc_commands.h"

#include "platform/text.h"

namespace kova::tnc {

namespace {

// The commands the link sends or an operator may type in talk mode.
const Command kCommands[] = {
    {"MYCALL", 2, Kind::Text, "NOCALL"},
    {"MYALIAS", 3, Kind::Text, ""},
    {"ECHO", 1, Kind::Flag, "ON"},
    {"FLOW", 2, Kind::Flag, "ON"},
    {"MCOM", 4, Kind::Flag, "OFF"},
    {"PACLEN", 4, Kind::Number, "128"},
    {"MSTAMP", 3, Kind::Flag, "OFF"},
    {"SCREENLN", 3, Kind::Number, "80"},
    {"ACRDISP", 4, Kind::Number, "0"},
    {"HEADERLN", 3, Kind::Flag, "OFF"},
    {"DIGIPEAT", 3, Kind::Flag, "ON"},
    {"LFADD", 2, Kind::Flag, "OFF"},
    {"ALFPACK", 4, Kind::Flag, "OFF"},
    {"AUTOLF", 2, Kind::Flag, "ON"},
    {"ALFDISP", 4, Kind::Flag, "ON"},
    {"BEACON", 1, Kind::Text, "EVERY 0"},
    {"BTEXT", 2, Kind::Text, ""},
    {"BKONDEL", 2, Kind::Flag, "ON"},
    {"MONITOR", 1, Kind::Flag, "ON"},
    {"MAXFRAME", 3, Kind::Number, "4"},
    {"AX25L2V2", 4, Kind::Flag, "ON"},
    {"TXDELAY", 2, Kind::Number, "30"},
};

}  // namespace

Settings initial_settings() {
    Settings s;
    for (const Command& c : kCommands) s[c.name] = c.initial;
    return s;
}

// Compares case as it stands, so word must already be upper case like the table.
bool is_prefix_of(std::string_view word, std::string_view full, size_t min) {
    return word.size() >= min && word.size() <= full.size() && full.substr(0, word.size()) == word;
}

// The first entry that fits wins, so table order and minimum lengths together decide: "M" is too
// short for MYCALL and the others before MONITOR, which accepts one letter. The pointer leads into
// the static table and stays valid.
const Command* find_command(std::string_view word) {
    for (const Command& c : kCommands)
        if (is_prefix_of(word, c.name, c.min)) return &c;
    return nullptr;
}

std::vector<std::string> words_of(std::string_view arg) {
    std::vector<std::string> words;
    std::string cur;
    // The added blank closes the last word, and empty words are dropped: "A,,B" gives two.
    for (char ch : std::string(arg) + " ") {
        if (ch == ' ' || ch == ',') {
            if (!cur.empty()) words.push_back(cur);
            cur.clear();
        } else {
            cur += ch;
        }
    }
    return words;
}

CommandLine split_command(std::string_view line) {
    size_t sp = line.find(' ');
    CommandLine c;
    // Without a blank, sp is npos and the whole line is the word. The argument keeps its case.
    c.word = upper(line.substr(0, sp));
    if (sp != std::string_view::npos) c.arg = trim(line.substr(sp + 1));
    return c;
}

// An empty result means the argument is neither on nor off.
std::string flag_value(std::string_view arg) {
    std::string a = upper(arg);
    if (a == "ON" || a == "YES") return "ON";
    if (a == "OFF" || a == "NO") return "OFF";
    return "";
}

}  // namespace kova::tnc
