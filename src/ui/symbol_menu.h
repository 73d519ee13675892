#pragma once
// The object-type question: the menu of object symbols, its weather
// sub-menu and the symbol character each key stands for.
#include <optional>
#include <string>
#include <string_view>

namespace kova {

struct App;

inline constexpr std::string_view kSymbolMenuRow1 =
    " Air Bbs Circle Digi Emergency Fire Gateway Hump tcpIp  J  Kross Location Mbox ";
inline constexpr std::string_view kSymbolMenuRow2 =
    " Node Object Portable Qth Rail Ship Triangle U Vehicle Weathr dXclustr Yacht Z ";
inline constexpr std::string_view kWeatherMenuRow1 =
    " SPECIAL WEATHER SYMBOLS:   Advisory(small craft), Cloudy, Flooding, Gale, fOg  ";
inline constexpr std::string_view kWeatherMenuRow2 =
    "           Hurricane, PartlyCdy, Rain, Snow, slEEt, $unny, Tstorm, Wx-report    ";
inline constexpr std::string_view kObjectTypeQuestion = "Enter letter indicating object type? _";

// The key that opens the weather sub-menu.
constexpr char kWeatherMenuKey = 'W';

// Symbol of an upper-case key of the object menu ("@" to "Z" by the menu's
// table, any other character itself); "" for no key or an extended key.
// The weather key gives "W" here: the caller opens the sub-menu for it.
std::string object_menu_symbol(std::string_view key);
// Symbol of an upper-case key of the weather sub-menu; "" for no key.
std::string weather_menu_symbol(std::string_view key);

// Shows the menu on rows 24 and 25, asks in the prompt box with the
// 15-second key wait and gives the chosen symbol; no answer keeps current.
std::string choose_symbol(App& app, std::string_view current);
// The same, but Esc at either menu gives up: nullopt.
std::optional<std::string> choose_symbol_or_cancel(App& app, std::string_view current);

}  // namespace kova
