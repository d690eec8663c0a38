#include "game/app/Options.hpp"

#include <algorithm>
#include <charconv>

#include "game/manager/GameManager.hpp"
#include "game/model/RandomStreams.hpp"
#include "platform/net/OpenUrl.hpp"

namespace app {

const char* const USAGE =
    "Usage: kaldora [options]\n"
    "\n"
    "Kaldora: name your caveman and keep him and his tribe of ten alive\n"
    "through a fourteen-day winter. Click a place to see what it offers and\n"
    "press its button, or use the keys:\n"
    "  Q  藏食  hide food in your house (nights only)\n"
    "  W  休息  rest\n"
    "  A  打猎  hunt (deadly at night)\n"
    "  S  收集  collect firewood (deadly at night)\n"
    "F11 toggles full screen, Escape leaves it. Earlier players stored by the\n"
    "leaderboard service join the tribe as ghosts; without the service the\n"
    "tribe is made of built-in members.\n"
    "\n"
    "Options:\n"
    "  --server HOST:PORT   the leaderboard service (KALDORA_LEADERBOARD_HOST;\n"
    "                       default 127.0.0.1:8080)\n"
    "  --offline            play without the leaderboard service (KALDORA_OFFLINE=1)\n"
    "  --seed N             replay a game: the tribe draw and every death roll\n"
    "                       follow the whole number N (KALDORA_SEED)\n"
    "  --transcript FILE    append the text of every story panel to FILE, each\n"
    "                       followed by an empty line (KALDORA_TRANSCRIPT)\n"
    "  --more-games-url URL the \"更多游戏\" button's page (KALDORA_MORE_GAMES_URL)\n"
    "  --weibo-url URL      the \"微博\" button's page (KALDORA_WEIBO_URL)\n"
    "  --headless --script FILE\n"
    "                       no window: replay the input script FILE on the\n"
    "                       virtual clock (docs/input-script.md) and exit\n"
    "  --screenshot FILE.png\n"
    "                       write a frame as PNG: after the script, or else the\n"
    "                       first frame of the name screen\n"
    "  --help               this text\n"
    "\n";

namespace {

bool isHostCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-';
}

std::optional<uint64_t> parseSeed(std::string_view text) {
    uint64_t seed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return seed;
}

bool isTrue(std::string_view text) { return text == "1" || text == "true" || text == "yes"; }

// The value of "--flag VALUE" or "--flag=VALUE" at args[i], advancing past it.
std::optional<std::string> flagValue(std::string_view flag, const std::vector<std::string>& args, size_t& i) {
    std::string_view arg = args[i];
    if (arg.size() > flag.size() && arg.substr(0, flag.size()) == flag && arg[flag.size()] == '=')
        return std::string(arg.substr(flag.size() + 1));
    if (arg != flag) return std::nullopt;
    if (i + 1 >= args.size()) throw UsageError(std::string(flag) + " needs a value");
    return args[++i];
}

std::string checkedUrl(std::string_view flag, const std::string& url) {
    if (!platform::isBrowserUrl(url)) throw UsageError(std::string(flag) + " needs an http or https address, not \"" + url + "\"");
    return url;
}

uint64_t checkedSeed(const std::string& text) {
    auto seed = parseSeed(text);
    if (!seed) throw UsageError("--seed needs a whole number, not \"" + text + "\"");
    return *seed;
}

// The KALDORA_… variables; a bad value is reported and the default kept.
void readEnvironment(Options& o, const platform::EnvironmentLookup& environment) {
    auto& warnings = o.window.warnings;
    if (const char* v = environment("KALDORA_OFFLINE"); v && *v) o.settings.offline = isTrue(v);
    if (const char* v = environment("KALDORA_TRANSCRIPT"); v && *v) o.transcript = v;
    if (const char* v = environment("KALDORA_SEED"); v && *v) {
        if (auto seed = parseSeed(v)) o.settings.seed = seed;
        else warnings.push_back(std::string("ignoring KALDORA_SEED=") + v + ": not a whole number");
    }
    const std::pair<const char*, std::string*> urls[] = {{"KALDORA_MORE_GAMES_URL", &o.settings.moreGamesUrl},
                                                         {"KALDORA_WEIBO_URL", &o.settings.weiboUrl}};
    for (const auto& [name, target] : urls) {
        const char* v = environment(name);
        if (!v || !*v) continue;
        if (platform::isBrowserUrl(v)) *target = v;
        else warnings.push_back(std::string("ignoring ") + name + "=" + v + ": not an http or https address");
    }
}

void readFlag(Options& o, const std::vector<std::string>& args, size_t& i) {
    const std::string& arg = args[i];
    if (arg == "--help" || arg == "-h") {
        o.help = true;
    } else if (arg == "--headless") {
        o.headless = true;
    } else if (arg == "--offline") {
        o.settings.offline = true;
    } else if (auto script = flagValue("--script", args, i)) {
        o.script = *script;
    } else if (auto shot = flagValue("--screenshot", args, i)) {
        o.screenshot = *shot;
    } else if (auto transcript = flagValue("--transcript", args, i)) {
        o.transcript = *transcript;
    } else if (auto seed = flagValue("--seed", args, i)) {
        o.settings.seed = checkedSeed(*seed);
    } else if (auto server = flagValue("--server", args, i)) {
        if (!isHostAndPort(*server)) throw UsageError("--server needs HOST:PORT, not \"" + *server + "\"");
        o.server = *server;
    } else if (auto url = flagValue("--more-games-url", args, i)) {
        o.settings.moreGamesUrl = checkedUrl("--more-games-url", *url);
    } else if (auto weibo = flagValue("--weibo-url", args, i)) {
        o.settings.weiboUrl = checkedUrl("--weibo-url", *weibo);
    } else {
        throw UsageError("unknown argument \"" + arg + "\"");
    }
}

}  // namespace

bool isHostAndPort(std::string_view text) {
    const size_t colon = text.rfind(':');
    if (colon == std::string_view::npos || colon == 0) return false;
    std::string_view host = text.substr(0, colon);
    const std::string_view port = text.substr(colon + 1);
    if (host.front() == '[' && host.back() == ']' && host.size() > 2) {
        host = host.substr(1, host.size() - 2);
        if (host.find_first_not_of("0123456789abcdefABCDEF:.") != std::string_view::npos) return false;
    } else if (!std::all_of(host.begin(), host.end(), isHostCharacter)) {
        return false;
    }
    unsigned number = 0;
    auto [end, error] = std::from_chars(port.data(), port.data() + port.size(), number);
    return error == std::errc() && end == port.data() + port.size() && !port.empty() && number >= 1 && number <= 65535;
}

Options readOptions(std::vector<std::string> args, const platform::EnvironmentLookup& environment) {
    Options o;
    try {
        o.window = platform::readWindowOptions(args, environment);
    } catch (const std::invalid_argument& e) {
        throw UsageError(e.what());
    }
    readEnvironment(o, environment);
    const bool offlineByEnvironment = o.settings.offline;
    o.settings.offline = false;
    for (size_t i = 0; i < args.size(); ++i) readFlag(o, args, i);
    if (o.server && o.settings.offline) throw UsageError("--server and --offline exclude each other");
    // A server named on the command line outranks KALDORA_OFFLINE.
    if (!o.server && offlineByEnvironment) o.settings.offline = true;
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
    if (o.server) manager::GameManager::setRemoteHost(*o.server);
}

}  // namespace app
