#include "platform/backends/WindowOptions.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <stdexcept>

namespace platform {

const char* const WINDOW_OPTIONS_HELP =
    "Window:\n"
    "  --size WxH      the window's size in screen pixels (default 1136x640);\n"
    "                  the game's stage follows the window when it is resized\n"
    "  --fullscreen    open full screen; F11 toggles it, Escape leaves it\n"
    "  KALDORA_WINDOW_SIZE=WxH  as --size\n"
    "  KALDORA_FULLSCREEN=1     as --fullscreen (0 opens a window)\n";

namespace {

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

// The value of "--size WxH" or "--size=WxH" at args[i], or none when
// args[i] is another argument; `taken` is how many arguments it spans.
std::optional<std::string> sizeFlagValue(const std::vector<std::string>& args, size_t i, size_t& taken) {
    static constexpr std::string_view FLAG = "--size";
    const std::string& arg = args[i];
    if (arg.size() > FLAG.size() && arg.starts_with(FLAG) && arg[FLAG.size()] == '=') {
        taken = 1;
        return arg.substr(FLAG.size() + 1);
    }
    if (arg != FLAG) return std::nullopt;
    if (i + 1 >= args.size()) throw std::invalid_argument("--size needs a value WxH");
    taken = 2;
    return args[i + 1];
}

}  // namespace

std::optional<std::pair<int, int>> parseWindowSize(std::string_view text) {
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return std::nullopt;
    auto width = parseSide(text.substr(0, x));
    auto height = parseSide(text.substr(x + 1));
    if (!width || !height) return std::nullopt;
    return std::pair{*width, *height};
}

WindowOptions readWindowOptions(std::vector<std::string>& args, const EnvironmentLookup& environment) {
    WindowOptions options;
    readEnvironment(options, environment);
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size();) {
        size_t taken = 1;
        if (args[i] == "--fullscreen") {
            options.fullscreen = true;
        } else if (auto size = sizeFlagValue(args, i, taken)) {
            auto parsed = parseWindowSize(*size);
            if (!parsed)
                throw std::invalid_argument("--size needs WxH with sides 1 to " +
                                            std::to_string(WindowOptions::MAX_SIDE) + ", not \"" + *size + "\"");
            std::tie(options.width, options.height) = *parsed;
        } else {
            rest.push_back(args[i]);
        }
        i += taken;
    }
    args = std::move(rest);
    return options;
}

void addWindowOptions(CommandLine& line, WindowOptions& options, const EnvironmentLookup& environment) {
    readEnvironment(options, environment);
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

WindowOptions readWindowOptions(std::vector<std::string>& args) {
    return readWindowOptions(args, [](const char* name) -> const char* { return std::getenv(name); });
}

}  // namespace platform
