/*
 * Asks for a station symbol in up to two steps: the object menu first, then the weather menu if
 * its key was pressed. The key is turned into a symbol by a table or a switch, and an empty result
 * means no usable answer, so the current symbol stays. Esc is caught at both questions, before any
 * lookup.
 */
#include "ui/symbol_menu.h"

#include "base/app.h"
#include "base/screen_areas.h"
#include "base/screen_layout.h"

namespace kova {

namespace {

constexpr std::string_view kEscape = "\x1b";

// The object menu: the symbol of each key "@" to "Z" at the key's place.
constexpr std::string_view kObjectKeys = "@ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view kObjectSymbols = "@'[o#!:&)},+.]x/;-=~\\(>W%Yz";
static_assert(kObjectSymbols.size() == kObjectKeys.size());

void show_menu(App& app, std::string_view row1, std::string_view row2) {
    write_at(app, kPanelRow, 1, row1);
    write_at(app, kMessageRow, 1, row2);
}

std::string ask(App& app) {
    open_prompt_box(app);
    app.plat.screen().print(kObjectTypeQuestion);
    std::string k = key_wait(app);
    close_prompt_box(app);
    return k;
}

}  // namespace

std::string object_menu_symbol(std::string_view key) {
    if (key.size() != 1) return {};
    // The key's place in one string picks the symbol at the same place in the other: "V" is at 22
    // and gives ">". Lower-case letters are not found and come back unchanged, so keys must be
    // upper case.
    if (size_t at = kObjectKeys.find(key[0]); at != std::string_view::npos) return std::string(1, kObjectSymbols[at]);
    return std::string(key);
}

std::string weather_menu_symbol(std::string_view key) {
    if (key.size() != 1) return {};
    switch (key[0]) {
    case 'A': return "a";
    case 'C': return "(";
    case 'E': return "e";
    case 'F': return "w";
    case 'G': return "g";
    case 'P': return "p";
    case 'R': return "\"";
    case 'S': return "*";
    case 'W': return "_";
    // Menu keys without a case are their own symbols, as "H" and "$" are.
    default: return std::string(key);
    }
}

std::optional<std::string> choose_symbol_or_cancel(App& app, std::string_view current) {
    show_menu(app, kSymbolMenuRow1, kSymbolMenuRow2);
    std::string k = ask(app);
    // Must come before the lookup, which would return the Esc character itself as a symbol.
    if (k == kEscape) return std::nullopt;
    std::string sym;
    if (k.size() == 1 && k[0] == kWeatherMenuKey) {
        show_menu(app, kWeatherMenuRow1, kWeatherMenuRow2);
        std::string w = ask(app);
        if (w == kEscape) return std::nullopt;
        sym = weather_menu_symbol(w);
    } else {
        sym = object_menu_symbol(k);
    }
    return sym.empty() ? std::string(current) : sym;
}

// Esc is no symbol: it keeps the current one (mended: it became the symbol).
std::string choose_symbol(App& app, std::string_view current) {
    return choose_symbol_or_cancel(app, current).value_or(std::string(current));
}

}  // namespace kova
