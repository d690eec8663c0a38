#pragma once
// The debugging runtime and its output. Debugging is on in debug builds or
// with KALDORA_DEBUG=1 (KALDORA_DEBUG=0 turns it off in a debug build). Lines
// go to standard error unless a test captures them.

#include <functional>
#include <source_location>
#include <string>
#include <string_view>
#include <utility>

#include "platform/core/Value.hpp"

namespace platform {

bool isDebugging();
// For tests and tools; overrides the build and the environment.
void setDebugging(bool on);

// Where debug lines go; an empty function restores standard error.
void setDebugOutput(std::function<void(std::string_view)> sink);
void debugLine(std::string_view line);

// The bare name of a function from the compiler's spelling of it in a
// source location: "Class::method" without return type, namespaces or
// parameters.
std::string callerName(std::string_view functionName);

// One debug line: "[caller]" and the values' text forms, space-separated.
// Nothing is built when debugging is off.
template <class... T>
struct trace {
    explicit trace(T&&... values, const std::source_location& where = std::source_location::current()) {
        if (!isDebugging()) return;
        std::string line = "[" + callerName(where.function_name()) + "]";
        ((line += " ", line += Value(std::forward<T>(values)).toString()), ...);
        debugLine(line);
    }
};
template <class... T>
trace(T&&...) -> trace<T...>;

}  // namespace platform
