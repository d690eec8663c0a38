/*
 * Turns two environment variables and two command-line flags into one WindowOptions. Environment
 * values are applied while the flags are being registered, and the flag callbacks write later,
 * when the CommandLine parses, so they overwrite what the environment set. Both paths share
 * parseWindowSize, but a bad size from the environment only adds a warning, while one from --size
 * throws.
 */
#include "platform/backends/WindowOptions.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace platform {

namespace {

// Takes plain digits only: from_chars skips no spaces and reports overflow, and the end check
// turns down trailing characters, so "640px" gives none.
std::optional<int> parseSide(std::string_view text) {
    int value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (value < 1 || value > WindowOptions::MAX_SIDE) return std::nullopt;
    return value;
}

std::string lowerCase(std::string_view text) {
    std::string lower(text);
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return lower;
}

// Case is ignored and an empty value counts as off; none means the text is no known switch word.
std::optional<bool> parseSwitch(std::string_view text) {
    const std::string lower = lowerCase(text);
    if (lower == "1" || lower == "true" || lower == "yes" || lower == "on") return true;
    if (lower.empty() || lower == "0" || lower == "false" || lower == "no" || lower == "off") return false;
    return std::nullopt;
}

void readEnvironment(WindowOptions& options, const EnvironmentLookup& environment) {
    if (const char* size = environment("KALDORA_WINDOW_SIZE")) {
        if (auto parsed = parseWindowSize(size)) std::tie(options.width, options.height) = *parsed;
        else options.warnings.push_back(std::string("ignoring KALDORA_WINDOW_SIZE=") + size + ": not WxH");
    }
    if (const char* fullscreen = environment("KALDORA_FULLSCREEN")) {
        if (auto parsed = parseSwitch(fullscreen)) options.fullscreen = *parsed;
        else options.warnings.push_back(std::string("ignoring KALDORA_FULLSCREEN=") + fullscreen + ": not 0 or 1");
    }
}

}  // namespace

std::optional<std::pair<int, int>> parseWindowSize(std::string_view text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    // Only the first x splits, so "800x600x2" leaves "600x2" for the height, which parseSide
    // rejects.
    auto width = parseSide(text.substr(0, x));
    auto height = parseSide(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return std::pair{*width, *height};
}

void addWindowOptions(CommandLine& line, WindowOptions& options, const EnvironmentLookup& environment) {
    readEnvironment(options, environment);
    // The env argument stays empty because readEnvironment has already run; a name here would make
    // the command line read the variable again. The callbacks hold options by reference, so it
    // must outlive parsing.
    line.option("--size", "WxH", "", "the window's size in screen pixels (default 1136x640; KALDORA_WINDOW_SIZE)",
                [&options](const std::string& text) {
                    const auto parsed = parseWindowSize(text);
                    if (!parsed)
                        throw std::invalid_argument("needs WxH with sides 1 to " + std::to_string(WindowOptions::MAX_SIDE) +
                                                    ", not \"" + text + "\"");
                    std::tie(options.width, options.height) = *parsed;
                },
                "Window");
    line.toggle("--fullscreen", "", "open full screen; F11 toggles it, Escape leaves it (KALDORA_FULLSCREEN=1)",
                [&options](bool on) { options.fullscreen = on; }, "Window");
}

}  // namespace platform
