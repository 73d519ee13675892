#include "ui/instrument_keys.h"

#include <array>
#include <optional>
#include <string>

#include "base/app.h"
#include "base/numbers.h"
#include "base/screen_areas.h"
#include "instruments/df.h"
#include "instruments/weather.h"
#include "link/transmit.h"

namespace kova {

void enter_beam_heading(App& app) {
    Framebuffer& s = app.plat.screen();
    open_prompt_box(app);
    s.print(kHeadingQuestion);
    std::string answer = app.plat.input_line();
    std::optional<std::string> heading = beam_heading_text(answer);
    if (!heading || *heading == "000") close_prompt_box(app);
    if (!heading) {
        // Mended: the answer was taken as typed, so "-5" became the bearing
        // "0-5" and "abc" went on the air; the heading stays as it was.
        row25_message(app, 1, " Beam heading " + trim(answer).substr(0, 12) + " not taken: 1 to 360 degrees ");
    } else if (*heading != "000") {
        open_prompt_box(app);
        s.print(kQualityQuestion);
        std::string q = key_wait(app);
        store_beam_heading(app, *heading, q.empty() ? "8" : q);
        open_prompt_box(app);
        s.print(kPermanenceQuestion);
        bool permanent = key_wait(app) == "P";
        // Mended: the 3 hours counted from when the question was shown; they
        // count from the answer (or the wait's end).
        arm_heading_cancel(app, permanent, app.plat.clock().seconds());
        own_position_due_now(app, kHeadingInterval);
        close_prompt_box(app);
    }
    // Kept: a beam heading ends weather reporting for the run, even when
    // nothing was stored.
    if (end_weather_for_heading(app)) {
        app.plat.beep();
        open_prompt_box(app);
        s.print(kWxOffNotice);
        app.plat.beep();
        // Mended: the map drawn again right after wiped the notice at once;
        // it stays until a key (at most the 15-second wait).
        key_wait(app);
        close_prompt_box(app);
    }
}

void enter_weather(App& app) {
    const struct {
        WxValue what;
        const char* question;
        const char* name;
    } asks[] = {
        {WxValue::Direction, "Enter Wind direction", "dir"},
        {WxValue::Speed, "Enter Wind speed", "speed"},
        {WxValue::Temperature, "Enter Temperature", "temp"},
        {WxValue::Rain, "Enter Rainfall in the last hour", "rain"},
    };
    std::array<std::string, 4> value;
    std::string refused;
    for (size_t i = 0; i < value.size(); ++i) {
        open_prompt_box(app);
        app.plat.screen().print(std::string(asks[i].question) + "? ");
        std::string answer = app.plat.input_line();
        bool not_taken = false;
        value[i] = manual_weather_answer(app, answer, asks[i].what, not_taken);
        if (not_taken) {
            if (!refused.empty()) refused += ", ";
            refused += std::string(asks[i].name) + " " + trim(answer).substr(0, 6);
        }
    }
    close_prompt_box(app);
    store_manual_weather(app, value);
    if (!refused.empty()) row25_message(app, 1, " Not taken, kept as before: " + refused + " ");
}

}  // namespace kova
