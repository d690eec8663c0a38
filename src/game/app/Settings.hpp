#pragma once
// The windowed game's own settings, beside the leaderboard host that
// GameManager keeps: defaults in code, overridden by KALDORA_… variables
// and then by command-line flags (see Options).

#include <cstdint>
#include <optional>
#include <string>

namespace app {

struct Settings {
    // The name screen's two link buttons.
    static constexpr const char* DEFAULT_MORE_GAMES_URL = "https://kaldora.example.org/games";
    static constexpr const char* DEFAULT_WEIBO_URL = "https://weibo.com/kaldoragame";

    std::string moreGamesUrl = DEFAULT_MORE_GAMES_URL;
    std::string weiboUrl = DEFAULT_WEIBO_URL;
    // Play without the leaderboard service: the built-in tribe, no result posted.
    bool offline = false;
    // Replays: the tribe draw and every death roll follow this seed.
    std::optional<uint64_t> seed;

    // The settings in force in the current runtime: the program sets them
    // once, at start-up, when its loop is made; a new loop starts from the
    // defaults.
    static Settings& current();
};

}  // namespace app
