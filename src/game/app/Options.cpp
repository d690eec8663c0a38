/*
 * Turns flags and KALDORA_ variables into one Options value, and later puts that value in force.
 * readOptions fills a local Options through the handlers that addGameOptions registers, then
 * checks the combinations that no single handler can see. A handler refuses a value by throwing
 * std::invalid_argument, and what escapes the parse is passed on as a UsageError. applyOptions is
 * a separate step because it writes into state that outlives the Options value: the runtime's
 * Settings, the random streams and GameManager's host.
 */
#include "game/app/Options.hpp"

#include <algorithm>
#include <charconv>

#include "game/manager/GameManager.hpp"
#include "game/model/RandomStreams.hpp"
#include "platform/core/CommandLine.hpp"
#include "platform/net/OpenUrl.hpp"

namespace app {

const char* const DESCRIPTION =
    "Kaldora: name your caveman and keep him and his tribe of ten alive\n"
    "through a fourteen-day winter. Click a place to see what it offers and\n"
    "press its button, or use the keys:\n"
    "  Q  藏食  hide food in your house (nights only)\n"
    "  W  休息  rest\n"
    "  A  打猎  hunt (deadly at night)\n"
    "  S  收集  collect firewood (deadly at night)\n"
    "F11 toggles full screen, Escape leaves it. Earlier players stored by the\n"
    "leaderboard service join the tribe as ghosts; without the service the\n"
    "tribe is made of built-in members.\n";

namespace {

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

// Takes unsigned decimal digits and needs the whole text to be used up: "42" gives 42, while "42x"
// stops at the x, "-1" does not start with a digit and 18446744073709551616 no longer fits 64
// bits. Those three give nullopt, as does empty text.
std::optional<uint64_t> parseSeed(std::string_view text) {
    uint64_t seed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return seed;
}

// The match is exact and in lower case: "TRUE" and "on" count as false.
bool isTrue(std::string_view text) { return text == "1" || text == "true" || text == "yes"; }

// Throws rather than returning a flag because it runs inside an option handler, where an exception
// is the way to refuse a value.
std::string checkedUrl(const std::string& url) {
    if (!platform::isBrowserUrl(url)) throw std::invalid_argument("not an http or https address: \"" + url + "\"");
    return url;
}

uint64_t checkedSeed(const std::string& text) {
    auto seed = parseSeed(text);
    if (!seed) throw std::invalid_argument("not a whole number: \"" + text + "\"");
    return *seed;
}

// The game's flags and variables; a bad variable is reported and the
// default kept. KALDORA_OFFLINE is read after the flags (see readOptions).
void addGameOptions(platform::CommandLine& line, Options& o) {
    // The variable name stays empty because GameManager reads KALDORA_LEADERBOARD_HOST itself at
    // start-up. So o.server is set by the flag alone, and readOptions relies on that to let the
    // flag outrank KALDORA_OFFLINE.
    line.option("--server", "HOST:PORT", "", "the leaderboard service (KALDORA_LEADERBOARD_HOST; default 127.0.0.1:8080)",
                [&o](const std::string& server) {
                    if (!isHostAndPort(server)) throw std::invalid_argument("needs HOST:PORT, not \"" + server + "\"");
                    o.server = server;
                });
    line.toggle("--offline", "", "play without the leaderboard service (KALDORA_OFFLINE=1)",
                [&o](bool on) { o.settings.offline = on; });
    line.option("--seed", "N", "KALDORA_SEED",
                "replay a game: the tribe draw and every death roll follow the whole number N",
                [&o](const std::string& text) { o.settings.seed = checkedSeed(text); });
    line.option("--transcript", "FILE", "KALDORA_TRANSCRIPT",
                "append the text of every story panel to FILE, each followed by an empty line",
                [&o](const std::string& path) { o.transcript = path; });
    line.option("--more-games-url", "URL", "KALDORA_MORE_GAMES_URL", "the \"更多游戏\" button's page",
                [&o](const std::string& url) { o.settings.moreGamesUrl = checkedUrl(url); });
    line.option("--weibo-url", "URL", "KALDORA_WEIBO_URL", "the \"微博\" button's page",
                [&o](const std::string& url) { o.settings.weiboUrl = checkedUrl(url); });
    line.toggle("--headless", "", "no window: replay the input script of --script on the virtual clock and exit",
                [&o](bool on) { o.headless = on; });
    line.option("--script", "FILE", "", "the input script for --headless (docs/input-script.md)",
                [&o](const std::string& path) { o.script = path; });
    line.option("--screenshot", "FILE.png", "",
                "write a frame as PNG: after the script, or else the first frame of the name screen",
                [&o](const std::string& path) { o.screenshot = path; });
    line.toggle("--check", "", "only check the flags and settings: say what is wrong, start nothing, exit 0 when "
                "the game would start",
                [&o](bool on) { o.check = on; });
    // Warnings are collected instead of printed, so the caller chooses when they appear;
    // runProgram prints them once --help is out of the way.
    line.onBadEnvironment([&o](const std::string& name, const std::string& value, const std::string& reason) {
        o.window.warnings.push_back("ignoring " + name + "=" + value + ": " + reason);
    });
}

}  // namespace

bool isHostAndPort(std::string_view text) {
    // The last colon separates the port, since an IPv6 host has colons of its own: "[::1]:8080"
    // splits into "[::1]" and "8080".
    const size_t colon = text.rfind(':');
    // Refusing a colon at 0 keeps the host from being empty, which front() and back() below depend
    // on.
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    // Without brackets, "::1:8080" leaves the host "::1", which fails in the else branch because a
    // colon is no host character. "[]" is too short for this branch and fails there too.
    if (host.front() == '[' && host.back() == ']' && host.size() > 2) {
        host = host.substr(1, host.size() - 2);
        if (host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) return false;
    } else if (!std::all_of(host.begin(), host.end(), isHostCharacter)) {
        return false;
    }
    unsigned number = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    // "80/x" fails because parsing ends at the slash; "0" and "65536" parse but fall outside the
    // range.
    return error == std::errc() && end == port.data() + port.size() && !port.empty() && number >= 1 && number <= 65535;
}

Options readOptions(std::vector<std::string> args, const platform::EnvironmentLookup& environment,
                    const std::string& footer) {
    Options o;
    platform::CommandLine line("kaldora", DESCRIPTION);
    addGameOptions(line, o);
    platform::addWindowOptions(line, o.window, environment);
    line.footer(footer);
    try {
        o.help = !line.parse(args, environment);
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
    // Help returns before the combination checks, so it is shown even beside flags that exclude
    // each other.
    if (o.help) {
        o.usage = line.help();
        return o;
    }
    if (o.server && o.settings.offline) throw UsageError("--server and --offline exclude each other");
    // A server named on the command line outranks KALDORA_OFFLINE.
    if (const char* v = environment("KALDORA_OFFLINE"); v && *v && !o.server && isTrue(v)) o.settings.offline = true;
    if (!o.script.empty() && !o.headless) throw UsageError("--script FILE needs --headless");
    if (o.headless && o.script.empty() && o.screenshot.empty())
        throw UsageError("--headless needs --script FILE or --screenshot FILE.png");
    return o;
}

void applyOptions(const Options& o) {
    Settings::current() = o.settings;
    // The rules draw as the terminal edition does for the seed; the
    // pictures from a stream of their own.
    if (o.settings.seed) model::seedRandomStreams(*o.settings.seed);
    // This changes only the host strings. GameManager::init builds the request URLs from them, so
    // the host has to be set before init runs.
    if (o.server) manager::GameManager::setRemoteHost(*o.server);
}

}  // namespace app
