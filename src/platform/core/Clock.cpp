#include "platform/core/Clock.hpp"

#include <chrono>
#include <cmath>

#include "platform/core/Errors.hpp"
#include "platform/core/Runtime.hpp"

namespace platform {

namespace {

using SteadyClock = std::chrono::steady_clock;

SteadyClock::time_point startTime() {
    static const SteadyClock::time_point start = SteadyClock::now();
    return start;
}

// Touch the start time during static initialisation so that "since start"
// means since the process started, not since the first reading.
[[maybe_unused]] const SteadyClock::time_point startAtLoad = startTime();

// Whether the current runtime runs on a virtual clock, and where it stands.
struct VirtualClock {
    bool on = false;
    double now = 0;
    bool held = false;  // by a ClockHold, at heldAt
    double heldAt = 0;
};

VirtualClock& virtualClock() { return Runtime::current().service<VirtualClock>(); }

}  // namespace

double milliseconds() {
    if (virtualClock().held) return virtualClock().heldAt;
    if (virtualClock().on) return virtualClock().now;
    std::chrono::duration<double, std::milli> elapsed = SteadyClock::now() - startTime();
    return elapsed.count();
}

void useVirtualClock(double ms) {
    if (!std::isfinite(ms)) throw ArgumentError("useVirtualClock: the start time must be a finite number");
    virtualClock().on = true;
    virtualClock().now = ms;
}

void advanceVirtualClock(double ms) {
    // A clock that runs backwards or jumps to NaN would break every timer.
    if (!virtualClock().on) throw Error("advanceVirtualClock: the clock is not virtual");
    if (!std::isfinite(ms) || ms < 0)
        throw ArgumentError("advanceVirtualClock: the step must be a finite number >= 0");
    virtualClock().now += ms;
}

ClockHold::ClockHold(double ms) : wasHeld_(virtualClock().held), before_(virtualClock().heldAt) {
    virtualClock().held = true;
    virtualClock().heldAt = ms;
}

ClockHold::~ClockHold() {
    virtualClock().held = wasHeld_;
    virtualClock().heldAt = before_;
}

void useRealClock() { virtualClock().on = false; }

bool isVirtualClock() { return virtualClock().on; }

double epochMilliseconds() {
    auto sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
    return static_cast<double>(std::chrono::duration_cast<std::chrono::milliseconds>(sinceEpoch).count());
}

}  // namespace platform
