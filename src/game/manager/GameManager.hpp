#pragma once
// The game's process-wide state: the leaderboard service's host and URLs,
// the persisted player name and identifier, the word list, and the game
// screen that is running.

#include <memory>
#include <string>

#include "platform/core/Value.hpp"

namespace view {
class GameView;
}

namespace manager {

class GameManager {
public:
    GameManager() = delete;

    static const std::string API_VERSION;
    // The leaderboard host without scheme: KALDORA_LEADERBOARD_HOST, or the
    // local service that ./run.sh starts. A command-line flag may replace it
    // before init() through setRemoteHost.
    static std::string API_HOST_REMOTE_URL;
    static const std::string API_HOST_LOCAL_URL;
    static std::string API_HOST_URL;
    static std::string SUBMIT_URL;
    static std::string LOAD_PLAYER_URL;
    // The word list: an array of texts, null until it is loaded.
    static platform::Value sWords;
    // The game screen most recently constructed (not owned).
    static std::weak_ptr<view::GameView> gameView;

    // Builds the two service URLs from API_HOST_URL and API_VERSION.
    static void init();
    // Points both the remote and the current host at another service.
    static void setRemoteHost(const std::string& host);

    // At most this many 16-bit units, as the name input takes.
    static constexpr size_t NAME_LIMIT = 10;
    // Longest identifier taken from the store (the service's limit).
    static constexpr size_t GUID_LIMIT = 64;

    // The name the player last started a game with, cut to NAME_LIMIT; ""
    // on a fresh store and for a stored value that is no text.
    static std::string playerName();
    // Stored and written to disk at once.
    static void setPlayerName(const std::string& name);
    // This installation's identifier, made and stored on the first read, and
    // made anew for a stored value that is no identifier (not a text of 1 to
    // GUID_LIMIT letters, digits and '-').
    static std::string userGUID();
};

}  // namespace manager
