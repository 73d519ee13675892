#pragma once
// State of the main loop itself, one member of App.
namespace kova {

struct RunState {
    long last_second = -1;  // whole second the scheduler last ran for
};

}  // namespace kova
