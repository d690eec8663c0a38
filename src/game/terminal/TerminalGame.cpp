#include "game/terminal/TerminalGame.hpp"

#include <charconv>
#include <cstdlib>
#include <cstdint>
#include <exception>
#include <memory>
#include <iostream>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

#include <unistd.h>

#include "game/app/LocalLeaderboard.hpp"
#include "game/app/Options.hpp"
#include "game/manager/Constants.hpp"
#include "game/manager/GameManager.hpp"
#include "game/manager/Singletons.hpp"
#include "game/model/GameObserver.hpp"
#include "game/model/LeaderboardClient.hpp"
#include "game/model/OfflinePlay.hpp"
#include "game/model/RandomStreams.hpp"
#include "game/model/SurvivalGame.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/core/CommandLine.hpp"
#include "platform/core/Utf16.hpp"

namespace terminal {

namespace {

using model::SurvivalGame;

constexpr size_t NAME_LIMIT = 10;  // 16-bit units, as the name input counts
// Returned for bad arguments and for a --name the filter leaves empty; an exception that reaches
// runMain gives 1 instead.
constexpr int EXIT_USAGE = 2;

const char* const DESCRIPTION =
    "Kaldora in a terminal: keep your caveman and his tribe alive through a\n"
    "fourteen-day winter. Each line of input is one choice for the coming\n"
    "half-day; after every turn its story is printed.\n"
    "\n"
    "  Q  藏食  hide food in your house (nights only)\n"
    "  W  休息  rest\n"
    "  A  打猎  hunt (deadly at night)\n"
    "  S  收集  collect firewood (deadly at night)\n"
    "  an empty line: continue; once your caveman is dead, it plays the\n"
    "  next half-day\n"
    "\n"
    "The game ends after the fourteenth night, when nobody is left alive,\n"
    "or at the end of input. Earlier players stored by the leaderboard\n"
    "service join the tribe as ghosts, and at the end your result is saved\n"
    "there and the service's statistics are shown. Without the service the\n"
    "tribe is made of built-in members.\n";

const char* const ENVIRONMENT =
    "Environment:\n"
    "  KALDORA_SEED       as --seed\n"
    "  KALDORA_LEADERBOARD_HOST\n"
    "                     as --server\n"
    "  KALDORA_OFFLINE=1  as --offline\n"
    "  KALDORA_DATA_DIR   folder of the local store (the stored name and the\n"
    "                     player identifier)\n"
    "  KALDORA_WORD_LIST  a JSON array of words to keep out of names, instead\n"
    "                     of the built-in list\n";

struct Options {
    std::optional<std::string> name;
    std::optional<uint64_t> seed;
    std::optional<std::string> server;
    bool offline = false;
    bool help = false;
    bool check = false;  // only read the flags and settings, play nothing
    std::string usage;  // --help's text
};

// The same check of HOST:PORT as the windowed game's.
using app::isHostAndPort;

std::optional<uint64_t> parseSeed(std::string_view text) {
    uint64_t seed = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), seed);
    // The whole text must be digits: "12x" stops early and fails, as do a sign, a leading space,
    // an empty text and a number too large for 64 bits.
    if (error != std::errc() || end != text.data() + text.size() || text.empty()) return std::nullopt;
    return seed;
}

// The flags; KALDORA_SEED and KALDORA_LEADERBOARD_HOST are the game
// settings' to read, KALDORA_OFFLINE is read here after the flags.
Options parseOptions(int argc, char** argv) {
    Options options;
    platform::CommandLine line("kaldora-text", DESCRIPTION);
    line.option("--name", "NAME", "",
                "the caveman's name (word-filtered, at most 10 characters); without it the game asks, offering the "
                "stored name",
                [&](const std::string& name) { options.name = name; });
    line.option("--seed", "N", "", "replay a game: the tribe draw and every death roll follow the whole number N "
                "(overrides KALDORA_SEED)",
                [&](const std::string& text) {
                    options.seed = parseSeed(text);
                    if (!options.seed) throw std::invalid_argument("needs a whole number, not \"" + text + "\"");
                });
    line.option("--server", "HOST:PORT", "",
                "the leaderboard service to use (overrides KALDORA_LEADERBOARD_HOST; default 127.0.0.1:8080)",
                [&](const std::string& server) {
                    if (!isHostAndPort(server)) throw std::invalid_argument("needs HOST:PORT, not \"" + server + "\"");
                    options.server = server;
                });
    line.toggle("--offline", "", "play without the leaderboard service (KALDORA_OFFLINE=1)",
                [&](bool on) { options.offline = on; });
    line.toggle("--check", "", "only check the flags and settings: say what is wrong, play nothing, exit 0 when "
                "the game would start",
                [&](bool on) { options.check = on; });
    line.footer(ENVIRONMENT);
    options.help = !line.parse(std::vector<std::string>(argv + 1, argv + argc), platform::processEnvironment());
    if (options.help) {
        options.usage = line.help();
        return options;
    }
    if (options.server && options.offline) throw std::invalid_argument("--server and --offline exclude each other");
    // As for the windowed game: a server named on the command line outranks KALDORA_OFFLINE.
    const char* offline = std::getenv("KALDORA_OFFLINE");
    if (!options.server && offline && (std::string_view(offline) == "1" || std::string_view(offline) == "true" ||
                                       std::string_view(offline) == "yes"))
        options.offline = true;
    return options;
}

bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// As the name input takes it: cut to the limit (never inside a character),
// then filtered until a pass changes nothing.
std::string cleanName(std::string_view typed) {
    std::u16string units = platform::toUtf16(typed);
    // If the tenth unit is the first half of a surrogate pair, the cut falls after the ninth,
    // since keeping it would leave half a character.
    if (units.size() > NAME_LIMIT) units.resize(isHighSurrogate(units[NAME_LIMIT - 1]) ? NAME_LIMIT - 1 : NAME_LIMIT);
    std::string name = platform::toUtf8(units);
    auto filter = manager::Singletons::sWordFilter();
    // One replacement can leave text that the filter would change again, so only a pass that
    // returns its own input ends the loop.
    for (;;) {
        std::string cleaned = filter->searchAndReplace(name);
        if (cleaned == name) return name;
        name = std::move(cleaned);
    }
}

// A terminal echoes what is typed; from a pipe or file the line is echoed
// here, so a transcript reads as it was played.
bool readLine(std::istream& in, std::ostream& out, std::string& line) {
    if (!std::getline(in, line)) return false;
    // Lines from a file with Windows line ends carry a carriage return, which would keep "q" from
    // matching a key.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // Decided once, at the first line read, and from the process's standard input, whichever
    // stream is passed in.
    static const bool echo = !isatty(STDIN_FILENO);
    if (echo) out << line << '\n';
    return true;
}

// Asks until a name survives the filter; none at the end of input.
std::optional<std::string> askName(std::istream& in, std::ostream& out) {
    const std::string stored = manager::GameManager::playerName();
    for (;;) {
        out << "这位原始人你叫什么名字:";
        if (!stored.empty()) out << "（直接回车：" << stored << "）";
        out << std::flush;
        std::string typed;
        if (!readLine(in, out, typed)) return std::nullopt;
        // The stored name is returned as it is, without another pass through cleanName. With
        // nothing stored, an empty line falls through and is asked again.
        if (typed.empty() && !stored.empty()) return stored;
        std::string name = cleanName(typed);
        if (!name.empty()) {
            // Shown only when cutting or filtering changed what was typed, so the player learns
            // the name he will carry.
            if (name != typed) out << "名字：" << name << '\n';
            return name;
        }
        out << "名字不能为空。\n";
    }
}

// The screen steps a terminal can show: the story panel when a turn has
// shown it, the refusal to hide by day, and the farewell.
class TerminalScreen final : public model::GameObserver {
public:
    explicit TerminalScreen(std::ostream& out) : _out(out) {}

    // Only noted here, because the game announces the story before it has written the turn's text.
    // Printing at once would show the previous half-day.
    void storyShown() override { _storyPending = true; }
    void hidingRefused(std::string_view message) override { _out << message << '\n'; }
    void farewellOffered(std::string_view text) override { _farewell = text; }

    void printPendingStory(const model::StoryLog& story) {
        if (!_storyPending) return;
        _storyPending = false;
        _out << story.text() << '\n' << std::flush;
        // Remembers the printed length in bytes, which is where printStoryTail picks up.
        _printed = story.text().size();
    }
    // What was appended to the panel since it was printed (the answer to
    // the score's post).
    void printStoryTail(const model::StoryLog& story) {
        // Relies on the log having only grown since the last print; if it is no longer than
        // before, there is nothing new.
        if (story.text().size() <= _printed) return;
        std::string_view tail = std::string_view(story.text()).substr(_printed);
        // The last print already ended its line, so the break that starts an appended text would
        // show as a blank line.
        if (tail.front() == '\n') tail.remove_prefix(1);
        _out << tail << '\n';
        _printed = story.text().size();
    }
    const std::string& farewell() const { return _farewell; }

private:
    std::ostream& _out;
    bool _storyPending = false;
    size_t _printed = 0;
    std::string _farewell;
};

// A line of nothing but spaces and tabs becomes empty, and handleLine then treats it like a bare
// Enter.
std::string_view trimmed(std::string_view line) {
    const char* space = " \t";
    size_t first = line.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    return line.substr(first, line.find_last_not_of(space) - first + 1);
}

// The choice behind a key (either case) or a typed choice name; none else.
std::optional<std::string_view> choiceOf(std::string_view line) {
    // The result is the game's own constant and not a view of the typed line, so it stays valid
    // when the line is read over.
    if (line == "q" || line == "Q" || line == SurvivalGame::HIDE_FOOD) return SurvivalGame::HIDE_FOOD;
    if (line == "w" || line == "W" || line == SurvivalGame::REST) return SurvivalGame::REST;
    if (line == "a" || line == "A" || line == SurvivalGame::HUNT) return SurvivalGame::HUNT;
    if (line == "s" || line == "S" || line == SurvivalGame::COLLECT) return SurvivalGame::COLLECT;
    return std::nullopt;
}

void prompt(const SurvivalGame& game, std::ostream& out) {
    // The day is counted from 0 inside the game and from 1 on screen.
    out << "第" << game.currentDay + 1 << "天" << (game.isDaytime ? "白天" : "夜晚");
    if (game.hero()->isAlive()) out << " · Q 藏食  W 休息  A 打猎  S 收集 > ";
    else out << " · 你已经死了，回车看下一个半天 > ";
    out << std::flush;
}

// One line of input: a key runs the hero's choice; Enter is the continue
// button, which plays on only once the hero is dead.
void handleLine(SurvivalGame& game, std::string_view line, std::ostream& out) {
    if (line.empty()) {
        // While the hero lives, Enter changes nothing and the prompt simply returns. After his
        // death it is the only input that moves the game on, as runAction ignores a dead hero's
        // choices.
        if (!game.hero()->isAlive()) game.pass();
    } else if (auto choice = choiceOf(line)) {
        game.runAction(*choice);
    } else {
        out << "请输入 Q、W、A、S，或直接回车。\n";
    }
}

// Until the client's request has answered or failed (at the latest when
// the request manager's time-out runs out).
void awaitService(const model::LeaderboardClient& client) {
    platform::HttpClient::instance().runUntil([&] { return !client.waiting(); });
}

int play(std::istream& in, std::ostream& out, bool online) {
    SurvivalGame game;
    TerminalScreen screen(out);
    game.setObserver(&screen);
    std::shared_ptr<model::LeaderboardClient> client;
    if (online) {
        client = std::make_shared<model::LeaderboardClient>(game, screen, manager::Singletons::requestManager());
        client->open();  // the loading text, then the tribe with the ghosts
        screen.printPendingStory(game.story());
        awaitService(*client);
    } else {
        model::playOffline(game, screen);
    }
    screen.printPendingStory(game.story());
    std::string line;
    while (!game.isGameOver) {
        prompt(game, out);
        if (!readLine(in, out, line)) {
            out << '\n';
            return 0;
        }
        handleLine(game, trimmed(line), out);
        screen.printPendingStory(game.story());
    }
    if (client) {
        awaitService(*client);  // the score's post
        screen.printStoryTail(game.story());
    }
    out << screen.farewell() << '\n';
    return 0;
}

int run(int argc, char** argv) {
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const std::invalid_argument& e) {
        std::cerr << "kaldora-text: " << e.what() << " (see --help)\n";
        return EXIT_USAGE;
    }
    if (options.help) {
        std::cout << options.usage << app::LOCAL_LEADERBOARD_HELP;
        return 0;
    }
    // Both streams from the seed, as the windowed game seeds them.
    if (options.seed) model::seedRandomStreams(*options.seed);
    if (options.server) manager::GameManager::setRemoteHost(*options.server);
    manager::GameManager::init();
    manager::Constants::init();

    std::optional<std::string> name;
    if (options.name) {
        name = cleanName(*options.name);
        if (name->empty()) {
            std::cerr << "kaldora-text: --name: nothing is left of the name after the word filter\n";
            return EXIT_USAGE;
        }
    }
    if (options.check) return 0;
    if (!name) {
        name = askName(std::cin, std::cout);
        if (!name) {
            std::cout << '\n';
            return 0;
        }
    }
    manager::GameManager::setPlayerName(*name);
    // Stopped when the game ends.
    const auto localLeaderboard = app::LocalLeaderboard::startForThisGame(options.offline, "kaldora-text", std::cerr);
    return play(std::cin, std::cout, !options.offline);
}

}  // namespace

// Turns any standard exception that run lets through into a message and exit code 1. Errors in the
// arguments don't get this far, since run answers them itself with EXIT_USAGE.
int runMain(int argc, char** argv) {
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "kaldora-text: " << e.what() << '\n';
        return 1;
    }
}

}  // namespace terminal
