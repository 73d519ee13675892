#pragma once
// Scheduled transmission of the own reports: beacon, own position, objects
// and messages.
namespace kova {

struct App;

struct TransmitState {
    // Clock readings in seconds since midnight.
    double next_beacon = 0, next_posit = 0, next_object = 0, next_message = 0;
    double band_factor = 1;  // 2 on HF: the timings double
};

// The scheduled transmission of beacon, own position, objects and messages.
void transmit_step(App& app);
// True when the object schedule holds own objects to send (time box " O").
bool objects_waiting(App& app);

}  // namespace kova
