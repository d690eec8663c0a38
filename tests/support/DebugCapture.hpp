#pragma once
// Captures debug lines for a test: debugging is forced on (or off) while
// the capture lives, and the previous state comes back afterwards.

#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Debug.hpp"

namespace test_support {

class DebugCapture {
public:
    explicit DebugCapture(bool debugging = true) : previous_(platform::isDebugging()) {
        platform::setDebugging(debugging);
        platform::setDebugOutput([this](std::string_view line) { lines.emplace_back(line); });
    }
    ~DebugCapture() {
        platform::setDebugOutput(nullptr);
        platform::setDebugging(previous_);
    }
    DebugCapture(const DebugCapture&) = delete;
    DebugCapture& operator=(const DebugCapture&) = delete;

    std::vector<std::string> lines;

private:
    bool previous_;
};

}  // namespace test_support
