#pragma once
// The game's debug output: "[caller] values…" in a debugging runtime,
// nothing (and no caller lookup) in any other.

#include <source_location>
#include <utility>

#include "platform/core/Debug.hpp"

template <class... T>
struct powerTrace {
    explicit powerTrace(T&&... values, const std::source_location& where = std::source_location::current()) {
        platform::trace<T...>(std::forward<T>(values)..., where);
    }
};
template <class... T>
powerTrace(T&&...) -> powerTrace<T...>;
