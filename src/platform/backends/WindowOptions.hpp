#pragma once
// The window settings: the size the window opens with and whether it opens
// full screen. Defaults in code, then the environment (KALDORA_WINDOW_SIZE,
// KALDORA_FULLSCREEN), then the program's command line (--size WxH,
// --fullscreen).

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/CommandLine.hpp"

namespace platform {

struct WindowOptions {
    static constexpr int DEFAULT_WIDTH = 1136;
    static constexpr int DEFAULT_HEIGHT = 640;
    // Larger than any texture a renderer is sure to take.
    static constexpr int MAX_SIDE = 16384;

    int width = DEFAULT_WIDTH;
    int height = DEFAULT_HEIGHT;
    bool fullscreen = false;
    // Environment values that were ignored, one line each, for the caller to print.
    std::vector<std::string> warnings;
};

// "WxH" with both sides whole numbers in 1..MAX_SIDE; none otherwise.
std::optional<std::pair<int, int>> parseWindowSize(std::string_view text);


// Reads the window variables now (a bad one is ignored with a warning) and
// adds --size and --fullscreen, which win over them, to the command line.
void addWindowOptions(CommandLine& line, WindowOptions& options,
                      const EnvironmentLookup& environment = processEnvironment());

}  // namespace platform
