#include <gtest/gtest.h>

#include "DebugCapture.hpp"
#include "FreshRuntime.hpp"
#include "ScopedRestore.hpp"

#include <filesystem>
#include <fstream>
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
    test_support::ScopedEnv dataDir{"KALDORA_DATA_DIR"};
    void SetUp() override {
        dir = std::filesystem::temp_directory_path() /
              ("kaldora-gm-" + std::to_string(::getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir);
        dataDir.set(dir.string());
    }
    void TearDown() override { std::filesystem::remove_all(dir); }
    void restart() { run.restart(); }
    test_support::FreshRuntime run;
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

// What another program, an old version or a hand edit may have left in the
// store: each value is taken only as what the game itself would store.
TEST_F(GameManagerTest, StoredValuesOfTheWrongTypeOrLengthAreNotTakenAsTheyCome) {
    struct Case {
        const char* what;
        std::string storeText;
        std::string name;   // as read
        bool keepsGuid;     // the stored identifier is read back
    };
    const std::string longName(32 * 1024, 'x');
    const Case cases[] = {
        {"a number", R"({"playerName":5,"userGUID":7})", "", false},
        {"an array", R"({"playerName":["a","b"],"userGUID":["g"]})", "", false},
        {"an object", R"({"playerName":{},"userGUID":{}})", "", false},
        {"empty texts", R"({"playerName":"","userGUID":""})", "", false},
        {"a long name, a long identifier",
         R"({"playerName":")" + longName + R"(","userGUID":")" + std::string(65, 'a') + R"("})", "xxxxxxxxxx", false},
        {"eleven characters, one a pair of 16-bit units",
         R"({"playerName":"一二三四五六七八九𝄞十","userGUID":"g-1"})", "一二三四五六七八九", true},
        {"fitting values", R"({"playerName":"小明","userGUID":"0a-Z9"})", "小明", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        std::ofstream(dir / "default.json") << c.storeText;
        restart();
        EXPECT_EQ(GameManager::playerName(), c.name);
        const std::string guid = GameManager::userGUID();
        EXPECT_FALSE(guid.empty());
        EXPECT_LE(guid.size(), GameManager::GUID_LIMIT);
        if (c.keepsGuid) {
            EXPECT_TRUE(guid == "g-1" || guid == "0a-Z9") << guid;
        } else {
            EXPECT_EQ(guid.size(), 36u) << "a new one: " << guid;
        }
        EXPECT_EQ(GameManager::userGUID(), guid) << "and kept";
    }
}

// A store the game may not read: this run uses an identity of its own and
// leaves the stored one where it is.
TEST_F(GameManagerTest, AnUnreadableStoreKeepsItsIdentity) {
    std::filesystem::create_directories(dir);
    std::filesystem::create_directories(dir / "default.json");  // a folder where the file belongs
    restart();
    testing::internal::CaptureStderr();
    const std::string guid = GameManager::userGUID();
    GameManager::setPlayerName("小明");
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(GameManager::userGUID(), guid) << "the same for the whole run";
    EXPECT_EQ(GameManager::playerName(), "小明");
    EXPECT_TRUE(std::filesystem::is_directory(dir / "default.json")) << "not replaced";
}

// The host and both addresses are process-wide: the guards give them back
// to the next test however this one ends.
class GameManagerUrls : public ::testing::Test {
protected:
    test_support::Restore<std::string> host{GameManager::API_HOST_URL};
    test_support::Restore<std::string> submitUrl{GameManager::SUBMIT_URL};
    test_support::Restore<std::string> loadUrl{GameManager::LOAD_PLAYER_URL};
};

// A change of host takes effect when init runs again, not before.
TEST_F(GameManagerUrls, InitBuildsBothUrlsFromTheHostCurrentThen) {
    for (const std::string h : {"scores.example:9000", "10.0.0.2:80"}) {
        GameManager::API_HOST_URL = h;
        GameManager::init();
        EXPECT_EQ(GameManager::SUBMIT_URL, "http://" + h + "/game/kaldora/v1.1/submitPlayer.php");
        EXPECT_EQ(GameManager::LOAD_PLAYER_URL, "http://" + h + "/game/kaldora/v1.1/getPlayers.php");
    }
    GameManager::API_HOST_URL = "elsewhere:1";
    EXPECT_EQ(GameManager::LOAD_PLAYER_URL, "http://10.0.0.2:80/game/kaldora/v1.1/getPlayers.php");
}

// Where a game started with no setting sends its requests: to the service on
// this machine, the local address. (A shell that sets the host is a setting;
// the game's own tests cover it through the program.)
TEST_F(GameManagerUrls, WithoutAHostSettingTheGameAsksTheServiceOnThisMachine) {
    if (std::getenv("KALDORA_LEADERBOARD_HOST")) GTEST_SKIP() << "KALDORA_LEADERBOARD_HOST is set for this run";
    GameManager::API_HOST_URL = GameManager::API_HOST_REMOTE_URL;
    GameManager::init();
    EXPECT_EQ(GameManager::LOAD_PLAYER_URL, "http://127.0.0.1:8080/game/kaldora/v1.1/getPlayers.php");
    EXPECT_EQ(GameManager::SUBMIT_URL, "http://127.0.0.1:8080/game/kaldora/v1.1/submitPlayer.php");
    GameManager::API_HOST_URL = GameManager::API_HOST_LOCAL_URL;
    GameManager::init();
    EXPECT_EQ(GameManager::LOAD_PLAYER_URL, "http://127.0.0.1:8080/game/kaldora/v1.1/getPlayers.php");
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
