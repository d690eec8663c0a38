/*
 * Runs a command-line parser with one value option and one switch, each of which can also be set
 * by an environment variable. The callbacks store what they are given in the fields of the struct
 * that owns the parser. parse() looks variables up through a function, so a test fills a map
 * instead of touching the process environment, and has to do so before it parses. A callback
 * rejects a value by throwing, which reaches the caller as a CommandLineError naming the flag or
 * variable.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/core/CommandLine.hpp"

namespace {

using platform::CommandLine;

// A line with one value option and one switch, each with its variable.
struct Line {
    // Not a number, so an option that was never set cannot be confused with an accepted value.
    std::string seed = "none";
    bool offline = false;
    std::vector<std::string> warnings;
    std::map<std::string, std::string> environment;
    CommandLine line{"prog", "A program."};

    // The callbacks hold `this`, so a Line has to stay where it was built: those of a copy would
    // write into the original.
    explicit Line(bool warnOnBadEnvironment = false) {
        line.option("--seed", "N", "KALDORA_SEED", "the seed", [this](const std::string& v) {
            if (v.empty() || v.find_first_not_of("0123456789") != std::string::npos)
                throw std::invalid_argument("not a whole number");
            seed = v;
        });
        line.toggle("--offline", "KALDORA_OFFLINE", "no service", [this](bool on) { offline = on; });
        // Without this handler a bad variable makes parse() throw; with it the name is noted and
        // parsing goes on.
        if (warnOnBadEnvironment)
            line.onBadEnvironment([this](const std::string& name, const std::string&, const std::string&) {
                warnings.push_back(name);
            });
    }
    bool parse(const std::vector<std::string>& args) {
        // Null means unset. The pointer leads into the map's own string, so `environment` must not
        // change while parse() runs.
        return line.parse(args, [this](const char* name) -> const char* {
            auto it = environment.find(name);
            return it == environment.end() ? nullptr : it->second.c_str();
        });
    }
};

TEST(CommandLine, TakesValuesEitherWayAndFlagsWinOverVariables) {
    // Where both are given the flag wins, as with seed 7 over 9. The switch reads words from its
    // variable: "yes" turns it on and "0" leaves it off.
    const struct {
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
        std::string seed;
        bool offline;
    } cases[] = {
        {{"--seed", "7"}, {}, "7", false},
        {{"--seed=7", "--offline"}, {}, "7", true},
        {{"--seed", "7", "--seed=8", "--offline", "--offline"}, {}, "8", true},  // the last one wins
        {{}, {{"KALDORA_SEED", "9"}, {"KALDORA_OFFLINE", "yes"}}, "9", true},
        {{"--seed", "7"}, {{"KALDORA_SEED", "9"}, {"KALDORA_OFFLINE", "0"}}, "7", false},
        {{}, {{"KALDORA_SEED", ""}}, "none", false},  // an empty variable is unset
    };
    for (const auto& c : cases) {
        Line l;
        l.environment = c.environment;
        EXPECT_TRUE(l.parse(c.args));
        EXPECT_EQ(l.seed, c.seed) << testing::PrintToString(c.args);
        EXPECT_EQ(l.offline, c.offline) << testing::PrintToString(c.args);
    }
}

TEST(CommandLine, ErrorsNameTheFlagOrVariable) {
    const struct {
        std::vector<std::string> args;
        std::map<std::string, std::string> environment;
        std::string message;
    } cases[] = {
        {{"--seed"}, {}, "--seed needs a value"},
        {{"--seed", "x"}, {}, "--seed: not a whole number"},
        {{"--offline=1"}, {}, "--offline takes no value"},
        {{"--frobnicate"}, {}, "unknown option \"--frobnicate\""},
        {{"stray"}, {}, "unknown option \"stray\""},
        {{}, {{"KALDORA_SEED", "x"}}, "KALDORA_SEED: not a whole number"},
        {{}, {{"KALDORA_OFFLINE", "maybe"}}, "KALDORA_OFFLINE"},
    };
    for (const auto& c : cases) {
        Line l;
        l.environment = c.environment;
        try {
            l.parse(c.args);
            // Reached only when parse() returns; without this line an accepted bad input would
            // pass unnoticed.
            ADD_FAILURE() << "accepted " << testing::PrintToString(c.args);
        } catch (const platform::CommandLineError& e) {
            // The text is only searched for, so a case may give just the part that matters, such
            // as the variable's name for "maybe".
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
}

TEST(CommandLine, ABadVariableCanBeAWarningAndHelpListsEveryOption) {
    Line l(true);
    l.environment = {{"KALDORA_SEED", "x"}};
    EXPECT_TRUE(l.parse({}));
    // The callback throws before it assigns, so the default survives the bad value.
    EXPECT_EQ(l.seed, "none");
    EXPECT_EQ(l.warnings, std::vector<std::string>{"KALDORA_SEED"});

    Line asked;
    // False means that help was asked for and the caller should not go on; errors throw instead.
    EXPECT_FALSE(asked.parse({"--help"}));
    EXPECT_FALSE(Line().parse({"-h"}));
    const std::string help = asked.line.help();
    for (const char* topic : {"A program.", "--seed N", "KALDORA_SEED", "--offline", "KALDORA_OFFLINE", "--help"})
        EXPECT_NE(help.find(topic), std::string::npos) << topic << "\n" << help;
}

}  // namespace
