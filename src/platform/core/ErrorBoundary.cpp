/*
 * Writes one line per reported error, through debugLine when debugging and to std::cerr otherwise;
 * an empty name becomes "callback".
 */
#include "platform/core/ErrorBoundary.hpp"

#include <iostream>
#include <string>

#include "platform/core/Debug.hpp"

namespace platform {

void reportError(std::string_view who, std::string_view what) {
    std::string line = "[error] ";
    line += who.empty() ? std::string_view("callback") : who;
    line += ": ";
    line += what;
    if (isDebugging()) {
        debugLine(line);
    } else {
        std::cerr << line << '\n';
    }
}

}  // namespace platform
