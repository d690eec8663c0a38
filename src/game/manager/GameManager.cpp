/*
 * Holds the leaderboard's host and request URLs, and reads and writes the player's name and
 * identifier in the shared local store. The host is taken from the environment during static
 * initialization and may be replaced by setRemoteHost; init then turns it into the two URLs, which
 * are empty until that call.
 */
#include "game/manager/GameManager.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "ketrane/manager/SingletonManager.hpp"
#include "platform/core/Guid.hpp"
#include "platform/core/Utf16.hpp"

namespace manager {

namespace {
// A variable that is set but empty counts as unset.
std::string hostSetting() {
    const char* env = std::getenv("KALDORA_LEADERBOARD_HOST");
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

// URLs already built by init keep the old host until init runs again.
void GameManager::setRemoteHost(const std::string& host) { API_HOST_REMOTE_URL = API_HOST_URL = host; }

namespace {
bool isHighSurrogate(char16_t unit) { return unit >= 0xD800 && unit <= 0xDBFF; }

// Cut to the limit in 16-bit units, never inside a character.
std::string cutName(const std::string& name) {
    if (name.size() <= GameManager::NAME_LIMIT) return name;  // fewer bytes than units cannot be over
    std::u16string units = platform::toUtf16(name);
    if (units.size() <= GameManager::NAME_LIMIT) return name;
    const size_t limit = GameManager::NAME_LIMIT;
    // If the last unit kept is the first half of a surrogate pair, its second half lies past the
    // limit, so one unit fewer is kept.
    units.resize(isHighSurrogate(units[limit - 1]) ? limit - 1 : limit);
    return platform::toUtf8(units);
}

// The cast matters: isalnum is undefined for the negative values a plain char can have.
bool isIdentifier(const platform::Value& v) {
    if (!v.isText()) return false;
    const std::string& text = v.asText();
    return !text.empty() && text.size() <= GameManager::GUID_LIMIT &&
           std::all_of(text.begin(), text.end(), [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-'; });
}
}  // namespace

// The limit is applied on reading; setPlayerName stores the name uncut.
std::string GameManager::playerName() {
    const platform::Value stored = store().getData("playerName", "");
    return stored.isText() ? cutName(stored.asText()) : std::string();
}

void GameManager::setPlayerName(const std::string& name) { store().setData("playerName", name); }

std::string GameManager::userGUID() {
    platform::Value stored = store().getData("userGUID");
    // A missing or malformed identifier is replaced and stored, so later calls find the same one.
    if (!isIdentifier(stored)) {
        std::string guid = platform::makeGuid();
        store().setData("userGUID", guid);
        return guid;
    }
    return stored.asText();
}

}  // namespace manager
