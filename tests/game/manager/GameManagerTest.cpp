/*
 * Checks the player's stored name and identifier, the building of the two service URLs, the
 * default host and the debug trace. The fixture gives each of its tests an empty data folder of
 * its own, and a restart is imitated by forgetting the open stores, so that the next read has to
 * come from disk. The host and both URLs are static state shared by the whole process, so a test
 * that changes them has to put them back.
 */
#include <gtest/gtest.h>

#include "DebugCapture.hpp"

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "game/manager/GameManager.hpp"
#include "game/powerTrace.hpp"
#include "platform/store/LocalStore.hpp"

using manager::GameManager;

namespace {

class GameManagerTest : public ::testing::Test {
protected:
    std::filesystem::path dir;
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kaldora-gm-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // The folder is emptied and the variable set before the open stores are forgotten, so a
        // store opened by an earlier test is not reused for this one.
        std::filesystem::remove_all(dir);
        setenv("KALDORA_DATA_DIR", dir.c_str(), 1);
        platform::LocalStore::forgetOpenStores();
    }
    void TearDown() override {
        platform::LocalStore::forgetOpenStores();
        std::filesystem::remove_all(dir);
    }
    static void restart() { platform::LocalStore::forgetOpenStores(); }
};

TEST_F(GameManagerTest, AFreshStoreHasNoNameAndMakesOneIdentifier) {
    EXPECT_EQ(GameManager::playerName(), "");
    std::string guid = GameManager::userGUID();
    // The pattern is a version 4 UUID in lower case: the third group starts with 4, the fourth
    // with 8, 9, a or b.
    EXPECT_TRUE(std::regex_match(guid, std::regex("[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}")))
        << guid;
    EXPECT_EQ(GameManager::userGUID(), guid);
    restart();
    EXPECT_EQ(GameManager::userGUID(), guid);
}

TEST_F(GameManagerTest, TheNameSurvivesARestart) {
    GameManager::setPlayerName("原始人");
    restart();
    EXPECT_EQ(GameManager::playerName(), "原始人");
}

TEST_F(GameManagerTest, InitBuildsBothUrlsFromHostAndVersion) {
    std::string saved = GameManager::API_HOST_URL;
    GameManager::API_HOST_URL = "scores.example:9000";
    GameManager::init();
    EXPECT_EQ(GameManager::SUBMIT_URL, "http://scores.example:9000/game/kaldora/v1.1/submitPlayer.php");
    EXPECT_EQ(GameManager::LOAD_PLAYER_URL, "http://scores.example:9000/game/kaldora/v1.1/getPlayers.php");
    // Restoring the host is not enough: the URLs are built from it by init(), which has to run
    // again.
    GameManager::API_HOST_URL = saved;
    GameManager::init();
    EXPECT_EQ(GameManager::LOAD_PLAYER_URL, "http://" + saved + "/game/kaldora/v1.1/getPlayers.php");
}

TEST(GameManagerDefaults, TheHostIsTheLocalServiceUnlessSet) {
    const char* env = std::getenv("KALDORA_LEADERBOARD_HOST");
    EXPECT_EQ(GameManager::API_HOST_REMOTE_URL, env ? env : "127.0.0.1:8080");
    EXPECT_EQ(GameManager::API_HOST_LOCAL_URL, "127.0.0.1:8080");
    EXPECT_EQ(GameManager::API_VERSION, "1.1");
    EXPECT_TRUE(GameManager::sWords.isNull() || GameManager::sWords.isArray());
}

struct Caller {
    static void speak() { powerTrace("hello", 3); }
};

TEST(PowerTrace, PrintsTheCallerOnlyWhenDebugging) {
    test_support::DebugCapture debug;
    Caller::speak();
    platform::setDebugging(false);
    Caller::speak();
    // One line for two calls: the second came after debugging was switched off.
    EXPECT_EQ(debug.lines, (std::vector<std::string>{"[Caller::speak] hello 3"}));
}

}  // namespace
