#pragma once
// The one guard around every call into user code (listeners, timers, frame
// ticks, tweens, HTTP completions, deferred calls): an exception is reported
// once, naming who was called, and the caller goes on with the next callback.
// A fault in one listener must never end the loop's turn.

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

// Reports a caught error through the debug output (and standard error when
// debugging is off), once per call.
void reportError(std::string_view who, std::string_view what);

// The callee's name; naming it must not throw out of the guard either.
template <class Who>
std::string describedOrNot(Who& who) noexcept {
    try {
        return std::string(who());
    } catch (...) {
        return "a callback";
    }
}

// Runs f; returns false when it threw, after reporting the error. `who()`
// names the callee and runs only then, so a hot path builds no text.
template <class Who, class F>
    requires std::is_invocable_v<Who>
bool guardedAs(Who&& who, F&& f) noexcept {
    try {
        std::forward<F>(f)();
        return true;
    } catch (const std::exception& e) {
        reportError(describedOrNot(who), e.what());
    } catch (...) {
        reportError(describedOrNot(who), "unknown error");
    }
    return false;
}

template <class F>
bool guarded(std::string_view who, F&& f) noexcept {
    return guardedAs([who] { return who; }, std::forward<F>(f));
}

}  // namespace platform
