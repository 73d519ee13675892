#pragma once
// The window platform: an SDL2 window showing the framebuffer, the
// keyboard, the speaker through SDL audio, the wall clock and the serial
// ports of the options' port map.
#include <memory>

#include "platform/options.h"
#include "platform/platform.h"
#include "platform/sim_ports.h"

namespace kova {

class SdlPlatform : public Platform {
public:
    // Opens the window; throws std::runtime_error when there is no display.
    // sim opens the "sim:" ports (app/sim_ports.h); without it they are refused.
    explicit SdlPlatform(const Options& options, std::unique_ptr<SimPorts> sim = nullptr);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    void set_screen_mode(ScreenMode mode) override;
    void present() override;
    bool turn_due(double started) override;
    std::string read_key() override;
    std::optional<MouseEvent> read_mouse() override;
    Clock& clock() override;
    void wait_event(double max_seconds) override;
    void tone(double frequency, double ticks) override;
    void beep() override;
    std::unique_ptr<SerialChannel> open_serial(std::string_view device_string, int buffer_size) override;
    void tell_failure(std::string_view text) override;
    bool asks_before_start() const override;
    std::unique_ptr<SerialChannel> add_feed(std::unique_ptr<SerialChannel> tnc) override;

    // The sound device: closed until a tone comes and again after a few
    // quiet seconds, paused once its tones have played.
    enum class SpeakerState { Closed, Paused, Playing };
    SpeakerState speaker_state() const;

    struct Impl;  // SDL stays out of this header

private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace kova
