#pragma once
// Weather: the weather station's lines on the instrument port, weather
// typed in by hand (Alt-E), both written into the own record from column
// 44 on so that the own position report carries them (the one-line
// weather display on row 1 is map/instrument_show.h's).
#include <array>
#include <optional>
#include <string>
#include <string_view>

namespace kova {

struct App;

// The weather field's places in a station record. The direction and speed
// sit where other records have course and speed, so the map's vector reads
// the wind.
namespace weather_col {
constexpr int kSymbol = 44;       // "_"
constexpr int kDirection = 45;    // 45-47
constexpr int kSpeed = 49;        // 49-51, miles per hour
constexpr int kTemperature = 54;  // 54-56, degrees Fahrenheit
constexpr int kRainTag = 57;      // 57-58 "/R", or 57-61 "/None"
constexpr int kRain = 59;         // 59-61
constexpr int kNoRain = 58;       // 58-61 "None" without a rain gauge
constexpr int kWidth = 3;
}  // namespace weather_col

constexpr int kWxLineLength = 15;    // hexadecimal digits of a station line
constexpr int kWxPollMinimum = 19;   // lines are read while more than this wait
constexpr double kWxLineWait = 1;    // seconds for the rest of a line begun
constexpr int kWxMaxLine = 256;      // a longer run without a line end is cut there
constexpr int kWxRawShown = 34;      // what the box on row 1 holds (kInstrumentWidth)

inline constexpr std::string_view kWxAutoTail = "/WXstn(auto)";
inline constexpr std::string_view kWxManualTail = "WXstn(manual)";
inline constexpr std::string_view kWxNoRain = "/None";
inline constexpr char kDegreeSign = char(248);

// 0-15 for "0"-"9" and "A"-"F"; anything else, lower case included, is 0.
int hex_digit_value(char c);
// The weather field ("_" direction "/" speed "/T" temperature, the rain
// part and "/WXstn(auto)") of a 15-character station line.
std::string weather_field_of_line(std::string_view line, bool rain_gauge);

// What a typed answer of Alt-E stands for.
enum class WxValue { Direction, Speed, Temperature, Rain };
// The 3 characters of the field for a typed answer: "000" for an empty
// one, nothing for an answer that is no number or does not fit the field.
// A temperature of -100 or below is held at "-99".
std::optional<std::string> manual_weather_text(std::string_view answer, WxValue what);

// The weather values a record carries from column 44 on ("_" first), in
// either form: the program's own ("ddd/sss/Tttt/Rrrr" or "/None", then the
// station's tail) or today's tagged fields (the wind as "ddd/sss" or
// "cddd" + "sddd", then in any order g gust, t temperature, r, p and P
// rain, h humidity, b pressure, L and l luminosity). A value of dots or
// blanks is missing. Reading stops at the first text that is no field.
struct WeatherReading {
    std::optional<int> direction, speed, gust;  // degrees, miles per hour
    std::optional<int> temperature;             // degrees Fahrenheit
    std::optional<int> rain_hour, rain_day, rain_midnight;  // hundredths of an inch
    std::string own_rain;          // the own form's 3 characters ("/R"), as written
    bool no_gauge = false;         // the own form's "/None"
    std::optional<int> humidity;   // percent (h00 is 100)
    std::optional<int> pressure;   // tenths of a hectopascal
    std::optional<int> luminosity; // watts per square metre
    size_t length = 0;             // characters of the text the fields took
};
// text starts with the wind group (record column 45 on).
WeatherReading read_weather_fields(std::string_view text);
WeatherReading read_record_weather(std::string_view record);

// A positionless weather report of today ("_" + MMDDHHMM + the fields, the
// wind as "c" and "s"): the weather field a record holds from column 44,
// "_" + "ddd/sss" + the fields after the wind. nullopt for another report.
std::optional<std::string> positionless_weather_field(std::string_view report);

// The main loop's weather poll: reads the lines that wait and writes the
// last one, when it is a station line, into the own record; a line of
// another length is handed back to be shown (map/instrument_show.h).
struct WeatherPoll {
    bool stored = false;  // a station line went into the own record
    std::string other;    // the last line read, of another length ("" for none)
};
WeatherPoll poll_weather(App& app);
// Alt-E's steps (the questions are ui/instrument_keys.h): one answer in its
// field's form, or, when it is refused, the own record's value before it;
// then the four (direction, speed, temperature, rain) into the own record,
// the own station becoming the current entry.
std::string manual_weather_answer(const App& app, std::string_view answer, WxValue what, bool& refused);
void store_manual_weather(App& app, const std::array<std::string, 4>& values);

}  // namespace kova
