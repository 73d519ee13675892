#pragma once
// The command language of a TAPR or AEA TNC as the program speaks it, for
// the devices that play such a TNC (the KISS channel and the simulated
// TNC): the commands with their shortest abbreviations and first values,
// and the pieces of a command line.
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kova::tnc {

enum class Kind { Flag, Number, Text };

struct Command {
    const char* name;  // full name, as the TNC shows it
    size_t min;        // shortest accepted abbreviation
    Kind kind;
    const char* initial;
};

// The settings by full name, as the devices keep them.
using Settings = std::map<std::string, std::string, std::less<>>;

// Every command at its first value.
Settings initial_settings();
// The command a typed word names: the first entry whose name the word
// begins and that is long enough wins, so order matters where
// abbreviations overlap ("MY" is MYCALL, "MYA" MYALIAS, "M" MONITOR).
// nullptr for none.
const Command* find_command(std::string_view word);
// word abbreviates full with at least min characters.
bool is_prefix_of(std::string_view word, std::string_view full, size_t min);
// The words of an argument, split at blanks and commas.
std::vector<std::string> words_of(std::string_view arg);

// A command line, trimmed: its first word in upper case, and the rest trimmed.
struct CommandLine {
    std::string word;
    std::string arg;
};
CommandLine split_command(std::string_view line);
// "ON" or "OFF" for ON, YES, OFF or NO in any case; "" for anything else.
std::string flag_value(std::string_view arg);

}  // namespace kova::tnc
