#pragma once
// The one guard around every call into user code (listeners, timers, frame
// ticks, tweens, HTTP completions, deferred calls): an exception is reported
// once, naming who was called, and the caller goes on with the next callback.
// A fault in one listener must never end the loop's turn.

#include <exception>
#include <string_view>
#include <utility>

namespace platform {

// Reports a caught error through the debug output (and standard error when
// debugging is off), once per call.
void reportError(std::string_view who, std::string_view what);

// Runs f; returns false when it threw, after reporting the error.
template <class F>
bool guarded(std::string_view who, F&& f) noexcept {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        reportError(who, e.what());
    } catch (...) {
        reportError(who, "unknown error");
    }
    return false;
}

}  // namespace platform
