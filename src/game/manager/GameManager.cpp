/*
 * Holds the service addresses and passes the player's name and identifier to and from the shared
 * object store. The host is settled first, from the environment or setRemoteHost(), and init()
 * then joins it into the two request URLs.
 */
#include "game/manager/GameManager.hpp"

#include <cstdlib>

#include "ketrane/manager/SingletonManager.hpp"
#include "platform/core/Guid.hpp"

namespace manager {

namespace {
std::string hostSetting() {
    const char* env = std::getenv("KALDORA_LEADERBOARD_HOST");
    // A variable set to the empty string counts as unset.
    return env && *env ? env : "127.0.0.1:8080";
}
ketrane::manager::SharedObjectProxy& store() { return ketrane::manager::SingletonManager::sharedObject(); }
}  // namespace

// Defined in this order so each reads the one before it at start-up.
const std::string GameManager::API_VERSION = "1.1";
std::string GameManager::API_HOST_REMOTE_URL = hostSetting();
const std::string GameManager::API_HOST_LOCAL_URL = "127.0.0.1:8080";
std::string GameManager::API_HOST_URL = GameManager::API_HOST_REMOTE_URL;
std::string GameManager::SUBMIT_URL;
std::string GameManager::LOAD_PLAYER_URL;
platform::Value GameManager::sWords = nullptr;
std::weak_ptr<view::GameView> GameManager::gameView;

void GameManager::init() {
    const std::string base = "http://" + API_HOST_URL + "/game/kaldora/v" + API_VERSION;
    SUBMIT_URL = base + "/submitPlayer.php";
    LOAD_PLAYER_URL = base + "/getPlayers.php";
}

// The service URLs keep the earlier host until init() builds them again.
void GameManager::setRemoteHost(const std::string& host) { API_HOST_REMOTE_URL = API_HOST_URL = host; }

std::string GameManager::playerName() { return store().getData("playerName", "").toString(); }

void GameManager::setPlayerName(const std::string& name) { store().setData("playerName", name); }

std::string GameManager::userGUID() {
    platform::Value stored = store().getData("userGUID");
    // The new identifier is stored before it is returned, so the next call finds it and gives the
    // same one.
    if (stored.isNullish()) {
        std::string guid = platform::makeGuid();
        store().setData("userGUID", guid);
        return guid;
    }
    return stored.toString();
}

}  // namespace manager
