#pragma once
// The runtime's millisecond clock since start. Tests and the headless
// backend replace it with a virtual clock that they advance by hand; the
// choice belongs to the current runtime, so a new runtime (a new loop)
// starts on the real clock.

#include <cstdint>

namespace platform {

// Milliseconds since the process started (or since the virtual clock's zero).
double milliseconds();

// Switches the current runtime to a virtual clock standing at `ms`; advance
// it with advanceVirtualClock. useRealClock() switches back.
void useVirtualClock(double ms = 0);
void advanceVirtualClock(double ms);
void useRealClock();
bool isVirtualClock();

// While it lives the clock reads `ms`, whichever clock runs: the main loop
// replays the frame ticks it held back, each at its own time.
class ClockHold {
public:
    explicit ClockHold(double ms);
    ~ClockHold();
    ClockHold(const ClockHold&) = delete;
    ClockHold& operator=(const ClockHold&) = delete;

private:
    bool wasHeld_;
    double before_;
};

// Wall-clock time in milliseconds since the Unix epoch (for dates).
double epochMilliseconds();

}  // namespace platform
