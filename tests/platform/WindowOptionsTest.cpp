/*
 * Checks how window size and full screen are settled from command-line flags, environment
 * variables and defaults, in that order of precedence. Each test builds a made-up environment and
 * passes its lookup to a helper that parses the arguments and returns the filled options, so the
 * real environment is not consulted through that lookup. A bad value is treated by its source:
 * from the environment it leaves a warning and the default, from a flag it throws.
 */
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/backends/WindowOptions.hpp"

namespace {

using platform::WindowOptions;

// A made-up environment for one read.
struct Environment {
    std::map<std::string, std::string> values;
    platform::EnvironmentLookup lookup() const {
        // The lambda holds a pointer to this object and returns pointers into its strings, so the
        // Environment must outlive the lookup. A temporary, as in Environment{}.lookup(), lasts
        // until the end of the full expression, which covers the whole call it is passed to.
        return [this](const char* name) -> const char* {
            auto it = values.find(name);
            return it == values.end() ? nullptr : it->second.c_str();
        };
    }
};

// The window options of a command line that holds only them.
WindowOptions readWindowOptions(const std::vector<std::string>& args, const platform::EnvironmentLookup& environment) {
    WindowOptions options;
    platform::CommandLine line("test", "");
    // The options are registered before parse() runs, and the results arrive in the local object,
    // which therefore has to live through the parse.
    platform::addWindowOptions(line, options, environment);
    line.parse(args, environment);
    return options;
}

TEST(WindowOptions, DefaultsWithoutSettings) {
    std::vector<std::string> args;
    auto options = readWindowOptions(args, Environment{}.lookup());
    EXPECT_EQ(options.width, 1136);
    EXPECT_EQ(options.height, 640);
    EXPECT_FALSE(options.fullscreen);
    EXPECT_TRUE(options.warnings.empty());
}

TEST(WindowOptions, SizesAreWholeSidesFromOneTo16384) {
    struct Case {
        const char* text;
        bool valid;
        int width, height;
    };
    // Both ends of the range are covered: 16384 passes and 16385 fails. 99999999999 doesn't fit a
    // 32-bit int, so it must be refused, not wrapped into a valid side. The zeros in the refused
    // rows are never compared.
    const Case cases[] = {
        {"800x600", true, 800, 600},   {"1X1", true, 1, 1},       {"16384x16384", true, 16384, 16384},
        {"", false, 0, 0},             {"800", false, 0, 0},      {"x600", false, 0, 0},
        {"800x", false, 0, 0},         {"0x600", false, 0, 0},    {"-1x600", false, 0, 0},
        {"+800x600", false, 0, 0},     {"800x600x2", false, 0, 0}, {"16385x100", false, 0, 0},
        {" 800x600", false, 0, 0},     {"800 x600", false, 0, 0}, {"99999999999x1", false, 0, 0},
        {"80.5x600", false, 0, 0},
    };
    for (const Case& c : cases) {
        auto size = platform::parseWindowSize(c.text);
        ASSERT_EQ(size.has_value(), c.valid) << '"' << c.text << '"';
        if (size) {
            EXPECT_EQ(*size, std::pair(c.width, c.height)) << c.text;
        }
    }
}

TEST(WindowOptions, FlagsWinOverTheEnvironment) {
    Environment env{{{"KALDORA_WINDOW_SIZE", "1024x768"}, {"KALDORA_FULLSCREEN", "0"}}};
    auto options = readWindowOptions({"--size", "640x480", "--fullscreen"}, env.lookup());
    EXPECT_EQ(options.width, 640);
    EXPECT_EQ(options.height, 480);
    EXPECT_TRUE(options.fullscreen);

    // Without the flag, full screen falls back to the environment's "0", while the size still
    // comes from the command line, here in its "--size=" form.
    options = readWindowOptions({"--size=320x200"}, env.lookup());
    EXPECT_EQ(options.width, 320);
    EXPECT_EQ(options.height, 200);
    EXPECT_FALSE(options.fullscreen);
}

TEST(WindowOptions, TheEnvironmentSetsWhatNoFlagDoes) {
    struct Case {
        const char* fullscreen;
        bool expected;
    };
    // An empty value counts as off, just like "0" and "false". The size stays the same in each
    // row, to show that it is read whatever the full-screen value is.
    for (const Case& c : {Case{"1", true}, Case{"true", true}, Case{"YES", true}, Case{"on", true},
                          Case{"0", false}, Case{"false", false}, Case{"", false}}) {
        Environment env{{{"KALDORA_WINDOW_SIZE", "800x480"}, {"KALDORA_FULLSCREEN", c.fullscreen}}};
        std::vector<std::string> args;
        auto options = readWindowOptions(args, env.lookup());
        EXPECT_EQ(options.fullscreen, c.expected) << c.fullscreen;
        EXPECT_EQ(options.width, 800);
        EXPECT_EQ(options.height, 480);
    }
}

TEST(WindowOptions, ABadEnvironmentValueIsIgnoredWithAWarning) {
    Environment env{{{"KALDORA_WINDOW_SIZE", "huge"}, {"KALDORA_FULLSCREEN", "maybe"}}};
    std::vector<std::string> args;
    auto options = readWindowOptions(args, env.lookup());
    EXPECT_EQ(options.width, WindowOptions::DEFAULT_WIDTH);
    EXPECT_EQ(options.height, WindowOptions::DEFAULT_HEIGHT);
    EXPECT_FALSE(options.fullscreen);
    // This has to be an ASSERT: the lines below index the warnings, and with fewer than two they
    // would read past the end. The size warning is expected before the full-screen one.
    ASSERT_EQ(options.warnings.size(), 2u);
    EXPECT_NE(options.warnings[0].find("KALDORA_WINDOW_SIZE"), std::string::npos);
    EXPECT_NE(options.warnings[1].find("KALDORA_FULLSCREEN"), std::string::npos);
}

TEST(WindowOptions, ABadFlagIsAnError) {
    // Three ways to fail: a size out of range, text that is no size, and a flag with its value
    // left out.
    for (std::vector<std::string> args : {std::vector<std::string>{"--size", "0x0"},
                                          std::vector<std::string>{"--size=wide"},
                                          std::vector<std::string>{"--size"}}) {
        EXPECT_THROW(readWindowOptions(args, Environment{}.lookup()), std::invalid_argument) << args[0];
    }
}

}  // namespace
