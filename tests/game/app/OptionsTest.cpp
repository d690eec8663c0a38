// The windowed game's command line and environment: defaults, every flag,
// environment values with their precedence, and the refusals.

#include "game/app/Options.hpp"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "FreshRuntime.hpp"

namespace {

using app::Options;
using app::readOptions;
using app::UsageError;

// Command lines are turned into Options here without a child process or changes to the real
// environment. The read helper passes readOptions an argument list and an Env, a map that stands
// in for the environment lookup, and the tests inspect the returned value or expect a UsageError.
// Reading alone puts nothing in force: applyOptions does that for Settings::current, so the test
// that calls it also holds a fresh runtime.
struct Env {
    std::map<std::string, std::string> values;
    // An absent name gives null, as std::getenv does, while a name set to nothing gives an empty
    // text. The pointer refers to the map's own string, so it is good only while this Env lives
    // unchanged.
    const char* operator()(const char* name) const {
        auto it = values.find(name);
        return it == values.end() ? nullptr : it->second.c_str();
    }
};

// The default is an empty environment, which keeps variables set in the developer's shell out of
// the results.
Options read(std::vector<std::string> args, Env env = {}) { return readOptions(std::move(args), env); }

TEST(GameOptions, DefaultsOpenTheWindowOnlineWithTheBuiltInLinks) {
    const Options o = read({});
    EXPECT_FALSE(o.headless);
    EXPECT_FALSE(o.settings.offline);
    EXPECT_FALSE(o.settings.seed);
    EXPECT_FALSE(o.server);
    EXPECT_EQ(o.window.width, 1136);
    EXPECT_EQ(o.window.height, 640);
    EXPECT_EQ(o.settings.moreGamesUrl, app::Settings::DEFAULT_MORE_GAMES_URL);
    EXPECT_EQ(o.settings.weiboUrl, app::Settings::DEFAULT_WEIBO_URL);
}

// The settings put in force belong to the program's runtime: the next
// program starts from the defaults, with nothing put back by hand.
TEST(GameOptions, AppliedSettingsEndWithTheirRuntime) {
    test_support::FreshRuntime program;
    Options o = read({"--offline"});
    o.settings.weiboUrl = "https://example.org/other";
    app::applyOptions(o);
    EXPECT_TRUE(app::Settings::current().offline);
    EXPECT_EQ(app::Settings::current().weiboUrl, "https://example.org/other");
    // The restart must drop the applied settings, since no line of this test resets them.
    program.restart();
    EXPECT_FALSE(app::Settings::current().offline);
    EXPECT_EQ(app::Settings::current().weiboUrl, app::Settings::DEFAULT_WEIBO_URL);
}

TEST(GameOptions, FlagsSetWhatTheyName) {
    // Both spellings are mixed on purpose, a value as the next argument and a value after an
    // equals sign. The IPv6 host needs its brackets, as its own colons would otherwise blur where
    // the port starts.
    const Options o = read({"--headless", "--script", "a.txt", "--screenshot=shot.png", "--seed", "42", "--transcript",
                            "t.txt", "--server", "[::1]:9000", "--more-games-url", "https://a.example/x",
                            "--weibo-url=http://b.example", "--size", "800x600"});
    EXPECT_TRUE(o.headless);
    EXPECT_EQ(o.script, "a.txt");
    EXPECT_EQ(o.screenshot, "shot.png");
    EXPECT_EQ(o.settings.seed, 42u);
    EXPECT_EQ(o.transcript, "t.txt");
    EXPECT_EQ(o.server, "[::1]:9000");
    EXPECT_EQ(o.settings.moreGamesUrl, "https://a.example/x");
    EXPECT_EQ(o.settings.weiboUrl, "http://b.example");
    EXPECT_EQ(o.window.width, 800);
}

TEST(GameOptions, EnvironmentGivesDefaultsThatFlagsOverride) {
    Env env{{{"KALDORA_SEED", "7"}, {"KALDORA_OFFLINE", "1"}, {"KALDORA_TRANSCRIPT", "env.txt"},
             {"KALDORA_WEIBO_URL", "https://w.example"}, {"KALDORA_MORE_GAMES_URL", "javascript:alert(1)"}}};
    Options o = read({}, env);
    EXPECT_EQ(o.settings.seed, 7u);
    EXPECT_TRUE(o.settings.offline);
    EXPECT_EQ(o.transcript, "env.txt");
    EXPECT_EQ(o.settings.weiboUrl, "https://w.example");
    EXPECT_EQ(o.settings.moreGamesUrl, app::Settings::DEFAULT_MORE_GAMES_URL) << "not a web address: ignored";
    // An unusable address in the environment costs only a warning and leaves the default, whereas
    // the same kind of mistake in a flag is refused.
    EXPECT_FALSE(o.window.warnings.empty());

    // The same environment is read again, so each changed value can come only from a flag.
    o = read({"--seed", "9", "--server", "localhost:1234", "--transcript", "flag.txt"}, env);
    EXPECT_EQ(o.settings.seed, 9u);
    EXPECT_FALSE(o.settings.offline) << "a server on the command line outranks KALDORA_OFFLINE";
    EXPECT_EQ(o.transcript, "flag.txt");
}

TEST(GameOptions, BadCommandLinesAreRefused) {
    // Two flags that contradict each other, such as --server with --offline, are an error,
    // although --server quietly wins over the offline variable. A script without --headless is
    // refused, and so is --headless with nothing else.
    const std::vector<std::vector<std::string>> bad = {
        {"--seed", "x"},
        {"--seed"},
        {"--server", "no-port"},
        {"--server", "host/evil:80"},
        {"--server", "a:1", "--offline"},
        {"--script", "s.txt"},
        {"--headless"},
        {"--weibo-url", "file:///etc/passwd"},
        {"--size", "0x5"},
        {"--bogus"},
    };
    for (const auto& args : bad) {
        SCOPED_TRACE(args.front());
        EXPECT_THROW(read(args), UsageError);
    }
    // The counterpart of the lone --headless above: together with a screenshot it is accepted, so
    // the refusal concerns the combination and not the flag.
    EXPECT_NO_THROW(read({"--headless", "--screenshot", "name.png"}));
}

}  // namespace
