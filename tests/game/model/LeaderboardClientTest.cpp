// The leaderboard client: against the real kaldora-leaderboard on a free
// port (ghosts into the tribe, the saved game's statistics), against a
// service that is down or refuses, against a stub that shows what is posted,
// and its handling of every kind of answer and failure.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "DebugCapture.hpp"
#include "FreshRuntime.hpp"
#include "LeaderboardService.hpp"
#include "LocalHttpServer.hpp"
#include "RuleTestSupport.hpp"
#include "ScopedRestore.hpp"
#include "game/manager/GameManager.hpp"
#include "game/manager/Singletons.hpp"
#include "game/model/LeaderboardClient.hpp"
#include "game/model/SurvivalGame.hpp"
#include "platform/core/Clock.hpp"
#include "platform/core/Random.hpp"
#include "platform/net/HttpClient.hpp"
#include "platform/core/Runtime.hpp"
#include "platform/loop/Timer.hpp"

namespace {

using ketrane::events::RequestEvent;
using ketrane::events::RequestIOErrorEvent;
using manager::GameManager;
using model::LeaderboardClient;
using model::SurvivalGame;
using platform::make;

const std::string HERO = "勇士";
// What the end of a game appends to the story while the post is under way. The tests also use it
// as the marker from which they compare the outcome.
const std::string SAVING = "\n----------------\n正在保存分数...";

// Drives the client through one game: useService picks the host, open() sends for the players,
// settle() runs the HTTP client until the answer or failure is handled, playToTheEnd() finishes
// the game and so sets off the post, and a second settle() waits for its outcome. Results are read
// from the story text and from the steps the recording observer has noted.
class LeaderboardClientTest : public ::testing::Test {
protected:
    // First, so the other members' services (clock, timers, HTTP, stores)
    // are this runtime's and go before it.
    test_support::FreshRuntime runtime_;
    LeaderboardClientTest() {
        platform::useVirtualClock(0);
        platform::seedRandom(20240611);  // the draw of the built-in members
        GameManager::setPlayerName(HERO);
        game.setObserver(&screen);
    }
    // Lets go of the client before the members are destroyed, while the game and the screen it was
    // built on still exist.
    ~LeaderboardClientTest() override { client.reset(); }

    // The order counts: init() derives the submit and load addresses from the host, so it has to
    // follow the assignment. Tests call this before open() and before they read either address.
    static void useService(const std::string& host) {
        GameManager::API_HOST_URL = host;
        GameManager::init();
    }
    // Until the client's request has answered or failed.
    bool settle() {
        // Asks the client itself whether it is still waiting, so the same helper serves the fetch
        // and the post. Callers assert the result, so a request that never ends fails the test
        // instead of hanging it.
        return platform::HttpClient::instance().runUntil([&] { return !client->waiting(); }, 10000);
    }
    // The hero hunts by day and hides food by night, so he never starves;
    // with every death roll at 0.999 nobody dies of one he could survive.
    void playToTheEnd() {
        while (!game.isGameOver) {
            // The game is not over when the hero dies, so a dead hero passes his turns until it
            // is.
            if (!game.hero()->isAlive()) game.pass();
            else game.runAction(game.isDaytime ? SurvivalGame::HUNT : SurvivalGame::HIDE_FOOD);
        }
    }
    std::vector<std::string> memberNames() const {
        std::vector<std::string> names;
        for (const auto& m : game.players) names.push_back(m->playerName());
        return names;
    }
    // Takes the last occurrence of the marker. A missing marker gives a text that quotes the whole
    // story, so the failed comparison shows what was there; substr with npos would throw instead.
    std::string storyTailFrom(const std::string& marker) const {
        const std::string& text = game.story().text();
        const size_t at = text.rfind(marker);
        return at == std::string::npos ? "(no " + marker + " in: " + text + ")" : text.substr(at);
    }
    // Tells built-in members from ghosts: a player who is not the hero and whose name is not in
    // this set came from the service.
    static std::set<std::string> builtInNames() {
        std::set<std::string> names;
        for (const auto& m : model::builtInMembers()) names.insert(m.name);
        return names;
    }

    platform::Runtime runtime;  // fresh timers and HTTP client, closed last
    // useService changes the host and both addresses; they come back after.
    test_support::Restore<std::string> host{GameManager::API_HOST_URL};
    test_support::Restore<std::string> submitUrl{GameManager::SUBMIT_URL};
    test_support::Restore<std::string> loadUrl{GameManager::LOAD_PLAYER_URL};
    SurvivalGame game{[] { return 0.999; }};
    ruletest::RecordingObserver screen;
    // Declared after the game and the screen because it is built from them; as the last member it
    // is also the first to be destroyed.
    std::shared_ptr<LeaderboardClient> client =
        std::make_shared<LeaderboardClient>(game, screen, manager::Singletons::requestManager());
};

// --- Against the real service -----------------------------------------------------

TEST_F(LeaderboardClientTest, GhostsComeFromTheServiceAndOwnRecordsAreSkipped) {
    leaderboard_testing::LeaderboardService service;
    ASSERT_TRUE(service.store("guid-a", "鬼一", "bbbb", 3, 0));
    // Stored under this player's own id but with another name, so only a comparison of ids can
    // leave it out.
    ASSERT_TRUE(service.store(GameManager::userGUID(), "我自己", "dddd", 3, 0));
    ASSERT_TRUE(service.store("guid-b", "鬼二", "bdbd", 15, 2));
    useService(service.host());

    client->open();
    // Looked at before settle(), so this is the state while the request is still out: a loading
    // text, no button to go on, and no players.
    EXPECT_EQ(game.story().text(), "正在加载...");
    EXPECT_EQ(screen.steps, (std::vector<std::string>{"story shown", "continue hidden"}));
    EXPECT_TRUE(game.players.empty()) << "no tribe before the answer";
    ASSERT_TRUE(settle());

    // The tribe is filled up to ten: the hero and two ghosts leave seven places for built-in
    // members.
    ASSERT_EQ(game.players.size(), 10u);
    EXPECT_EQ(game.players[0]->playerName(), HERO);
    std::vector<std::string> ghosts;
    for (const auto& m : game.players)
        if (!builtInNames().contains(m->playerName()) && m != game.hero())
            ghosts.push_back(m->playerName() + " " + m->getActions());
    EXPECT_EQ(ghosts, (std::vector<std::string>{"鬼二 bdbd", "鬼一 bbbb"})) << "newest first, own record skipped";
    EXPECT_NE(game.story().text().find("寒冬已至"), std::string::npos) << "the opening story";
}

// Two games make up the statistics: the stored one, dead after 3 days without hiding food, and the
// hero's, who survives, counts 15 days and hides food. That gives 1 survivor of 2, 50%, 1 of 2 who
// hid food, 50%, and an average of (3 + 15) / 2 = 9.0 days.
TEST_F(LeaderboardClientTest, TheEndOfAGameIsSavedAndTheStatisticsAppended) {
    leaderboard_testing::LeaderboardService service;
    ASSERT_TRUE(service.store("guid-a", "鬼一", "bbbb", 3, 0));  // died, hid no food
    useService(service.host());
    client->open();
    ASSERT_TRUE(settle());
    playToTheEnd();
    // The expected figures hold only for a surviving hero, so the test stops here if the play went
    // otherwise.
    ASSERT_TRUE(game.hero()->isAlive());
    EXPECT_TRUE(game.story().text().ends_with(SAVING)) << "the saving text while the answer is out";
    EXPECT_EQ(screen.steps.back(), "keyboard released");
    ASSERT_TRUE(settle());

    EXPECT_EQ(storyTailFrom(SAVING), SAVING +
                                         "\n保存成功..."
                                         "\n--------------------------"
                                         "\n这个冬天一共有2个原始人在求生。"
                                         "\n存活人数1。存活率50%"
                                         "\n50%的原始人藏起了食物。平均生存时长：9.0天。");
    EXPECT_EQ(screen.steps.back(), "continue shown");
}

// The hero's game is the only one stored, so both rates are 100. Numbers are shown with two
// significant digits: 100 does not fit and becomes 1.0e+2, while the 15 days fit as they are.
TEST_F(LeaderboardClientTest, AFullSurvivalRateIsShownInExponentForm) {
    leaderboard_testing::LeaderboardService service;
    useService(service.host());
    client->open();
    ASSERT_TRUE(settle());
    playToTheEnd();
    ASSERT_TRUE(settle());
    EXPECT_EQ(storyTailFrom("\n存活人数"), "\n存活人数1。存活率1.0e+2%\n1.0e+2%的原始人藏起了食物。平均生存时长：15天。");
}

TEST_F(LeaderboardClientTest, AResultTheServiceRefusesIsAServerProblem) {
    leaderboard_testing::LeaderboardService service;
    useService(service.host());
    // The fetch goes through as usual without a name; only the post is refused. The text must then
    // blame the server and not the network, since an answer did arrive.
    GameManager::setPlayerName("");  // the service takes no game without a name
    client->open();
    ASSERT_TRUE(settle());
    playToTheEnd();
    ASSERT_TRUE(settle());
    EXPECT_EQ(storyTailFrom(SAVING), SAVING + "\n保存失败（服务器问题）");
    EXPECT_EQ(screen.steps.back(), "continue shown");
}

TEST_F(LeaderboardClientTest, WithTheServiceDownTheTribeIsBuiltInAndSavingFailsOnTheNetwork) {
    test_support::DebugCapture debug;
    // Nothing accepts connections on this port, so both the fetch and the later post fail without
    // an answer.
    useService("127.0.0.1:" + std::to_string(test_support::refusedPort()));
    client->open();
    ASSERT_TRUE(settle());
    ASSERT_EQ(game.players.size(), 10u);
    // Starts at 1 because place 0 holds the hero, whose name is not a built-in one.
    for (size_t i = 1; i < game.players.size(); ++i) EXPECT_TRUE(builtInNames().contains(game.players[i]->playerName()));
    bool traced = false;
    // The failed fetch leaves no text for the player, but it must leave a trace line with the
    // address.
    for (const auto& line : debug.lines)
        traced |= line.find(GameManager::LOAD_PLAYER_URL + " 加载失败") != std::string::npos;
    EXPECT_TRUE(traced);

    playToTheEnd();
    ASSERT_TRUE(settle());
    EXPECT_EQ(storyTailFrom(SAVING), SAVING + "\n保存失败（网络问题）");
    EXPECT_EQ(screen.steps.back(), "continue shown");
}

// An answer above the client's limit is refused like a failed fetch: the
// tribe is built in, whatever the answer held.
TEST_F(LeaderboardClientTest, AnOversizedListOfPlayersIsRefused) {
    // Pads a valid answer to exactly the wanted size: the filler takes bytes - size - 2, and the
    // closing quote and brace are the last 2. The wanted size must be at least that of the opening
    // part plus 2, or the unsigned subtraction wraps around.
    const auto listOf = [](size_t bytes) {
        std::string answer = R"({"result":[{"UserGUID":"g","Username":"鬼","Actions":"bbbb"}],"pad":")";
        answer += std::string(bytes - answer.size() - 2, 'x') + "\"}";
        return answer;
    };
    // Tests both sides of the limit: an answer of exactly the limit is still read and brings the
    // ghost, one byte more is refused although its content is just as valid.
    for (const size_t bytes : {LeaderboardClient::MAX_ANSWER_BYTES, LeaderboardClient::MAX_ANSWER_BYTES + 1}) {
        SCOPED_TRACE(bytes);
        test_support::LocalHttpServer stub{[&](test_support::Router& r) {
            r.Get("/game/kaldora/v1.1/getPlayers.php", [&](const httplib::Request&, httplib::Response& res) {
                res.set_content(listOf(bytes), "application/json");
            });
        }};
        useService(stub.host());
        // Each size gets a game and client of its own, because the first round fills the tribe and
        // the second must start from an empty one.
        SurvivalGame fresh{[] { return 0.999; }};
        auto other = std::make_shared<LeaderboardClient>(fresh, screen, manager::Singletons::requestManager());
        other->open();
        ASSERT_TRUE(platform::HttpClient::instance().runUntil([&] { return !other->waiting(); }, 10000));
        ASSERT_EQ(fresh.players.size(), 10u);
        const bool ghostCame = std::any_of(fresh.players.begin(), fresh.players.end(),
                                           [](const auto& m) { return m->playerName() == "鬼"; });
        EXPECT_EQ(ghostCame, bytes <= LeaderboardClient::MAX_ANSWER_BYTES);
        other->close();
    }
}

// --- What is posted ---------------------------------------------------------------

TEST_F(LeaderboardClientTest, ThePostCarriesTheFiveFields) {
    // Answers the fetch with no ghosts and the post with an error status; what counts here is what
    // the stub receives, not what the client makes of the answer.
    test_support::LocalHttpServer stub{[](test_support::Router& r) {
        r.Get("/game/kaldora/v1.1/getPlayers.php", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"result":[]})", "application/json");
        });
        r.Post("/game/kaldora/v1.1/submitPlayer.php", [](const httplib::Request&, httplib::Response& res) {
            res.set_content(R"({"status":"error"})", "application/json");
        });
    }};
    useService(stub.host());
    client->open();
    ASSERT_TRUE(settle());
    auto received = stub.received();
    // The received requests are indexed next, so a wrong number has to end the test here.
    ASSERT_EQ(received.size(), 1u);
    EXPECT_EQ(received[0].params, (std::multimap<std::string, std::string>{{"len", "10"}, {"startIndex", "0"}}));

    // A hero who died with an odd number of codes and more days than the
    // service counts.
    auto hero = game.hero();
    // Three codes are an odd number, so a fourth, "e", is added before sending and "bbee" goes
    // out.
    hero->actions = {"b", "b", "e"};
    hero->roolDeath(1);
    hero->liveDays = 16;
    // Ends the game directly, without playing turns, so the other nine members are still alive and
    // livePlayers is 9.
    game.gameOver();
    ASSERT_TRUE(settle());
    received = stub.received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].contentType, "application/x-www-form-urlencoded");
    // Compares the whole set of fields, so a sixth field or a repeated one fails as well. The 16
    // recorded days go out as 14, the most a dead hero can have.
    EXPECT_EQ(received[1].params, (std::multimap<std::string, std::string>{{"actions", "bbee"},
                                                                           {"liveDays", "14"},
                                                                           {"livePlayers", "9"},
                                                                           {"userGuid", GameManager::userGUID()},
                                                                           {"username", HERO}}));
    EXPECT_EQ(hero->actions.size(), 4u) << "the code is added to the hero's own string";
}

TEST(LeaderboardClientLiveDays, CountTheDaysTheServiceExpects) {
    // A survivor is sent as 15 days whatever was recorded, even 1. For the dead the recorded days
    // count up to 14, so 15 recorded days become 14 and cannot be mistaken for survival.
    struct {
        bool alive;
        int recorded;
        int sent;
    } cases[] = {{true, 1, 15}, {false, 3, 3}, {false, 14, 14}, {false, 15, 14}, {false, 16, 14}};
    for (const auto& c : cases) {
        model::TribeMember hero("h", "bb");
        if (!c.alive) hero.roolDeath(1);
        hero.liveDays = c.recorded;
        EXPECT_EQ(LeaderboardClient::liveDaysOf(hero), c.sent) << c.alive << " " << c.recorded;
    }
}

// --- Every kind of answer and failure ---------------------------------------------

TEST_F(LeaderboardClientTest, TheAnswerToThePostDecidesTheTexts) {
    // No request is sent in this test. The host only has to give the addresses a value, because
    // the handler is called directly and recognises its events by their URL.
    useService("scores.example:80");
    // The first row mixes texts and numbers: 1 survivor of 4 is 25%, 3 of 4 is 75%, and 7.25 days
    // become 7.3. 7.25 lies exactly halfway and goes up, whereas the round-to-even of a plain
    // printf would give 7.2. Rows with counts that contradict each other must end like an
    // unreadable answer, not in odd percentages.
    struct {
        const char* what;
        platform::Value answer;
        std::string appended;
    } cases[] = {
        {"counts as texts and numbers",
         R"j({"status":"success","data":{"COUNT(Players)":"4","COUNT(Survive)":"1","AVG(LiveDays)":"7.25","COUNT(Chief)":3}})j",
         "\n保存成功...\n--------------------------\n这个冬天一共有4个原始人在求生。\n存活人数1。存活率25%"
         "\n75%的原始人藏起了食物。平均生存时长：7.3天。"},
        {"not JSON", "<html>502</html>", "\n保存失败（服务器问题）"},
        {"no answer text", nullptr, "\n保存失败（服务器问题）"},
        {"another status", R"({"status":"error","error":"x"})", "\n保存失败（服务器问题）"},
        {"no data", R"({"status":"success"})", "\n保存失败（服务器问题）"},
        {"a count missing",
         R"j({"status":"success","data":{"COUNT(Players)":4,"COUNT(Survive)":1,"AVG(LiveDays)":7}})j",
         "\n保存失败（服务器问题）"},
        {"no players", R"j({"status":"success","data":{"COUNT(Players)":0,"COUNT(Survive)":0,"AVG(LiveDays)":0,"COUNT(Chief)":0}})j",
         "\n保存失败（服务器问题）"},
        // Numbers no stored games can give.
        {"a fraction of a player", R"j({"status":"success","data":{"COUNT(Players)":1e-300,"COUNT(Survive)":1e300,"AVG(LiveDays)":3,"COUNT(Chief)":0}})j",
         "\n保存失败（服务器问题）"},
        {"negative survivors", R"j({"status":"success","data":{"COUNT(Players)":5,"COUNT(Survive)":-7,"AVG(LiveDays)":3,"COUNT(Chief)":0}})j",
         "\n保存失败（服务器问题）"},
        {"more survivors than players", R"j({"status":"success","data":{"COUNT(Players)":5,"COUNT(Survive)":6,"AVG(LiveDays)":3,"COUNT(Chief)":0}})j",
         "\n保存失败（服务器问题）"},
        {"more hiders than players", R"j({"status":"success","data":{"COUNT(Players)":5,"COUNT(Survive)":1,"AVG(LiveDays)":3,"COUNT(Chief)":6}})j",
         "\n保存失败（服务器问题）"},
        {"negative days", R"j({"status":"success","data":{"COUNT(Players)":5,"COUNT(Survive)":1,"AVG(LiveDays)":-1,"COUNT(Chief)":0}})j",
         "\n保存失败（服务器问题）"},
        {"days as an infinite text", R"j({"status":"success","data":{"COUNT(Players)":5,"COUNT(Survive)":1,"AVG(LiveDays)":"Infinity","COUNT(Chief)":0}})j",
         "\n保存失败（服务器问题）"},
        {"everybody survived and hid food", R"j({"status":"success","data":{"COUNT(Players)":"2","COUNT(Survive)":2,"AVG(LiveDays)":15,"COUNT(Chief)":2}})j",
         "\n保存成功...\n--------------------------\n这个冬天一共有2个原始人在求生。\n存活人数2。存活率1.0e+2%"
         "\n1.0e+2%的原始人藏起了食物。平均生存时长：15天。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Story and steps add up over the rows, so both are emptied to compare just what this
        // answer appended.
        game.story().clear();
        screen.steps.clear();
        client->onSubmitComplete(make<RequestEvent>(RequestEvent::COMPLETE, GameManager::SUBMIT_URL, c.answer));
        EXPECT_EQ(game.story().text(), c.appended);
        // The way on is offered after each of these answers, good or bad; a player must not be
        // stuck on the saving text.
        EXPECT_EQ(screen.steps, std::vector<std::string>{"continue shown"});
    }
    game.story().clear();
    screen.steps.clear();
    // An event for another address is ignored altogether: no text, and no button to go on.
    client->onSubmitComplete(make<RequestEvent>(RequestEvent::COMPLETE, "http://elsewhere/", R"({"status":"success"})"));
    EXPECT_EQ(game.story().text(), "");
    EXPECT_TRUE(screen.steps.empty());
}

TEST_F(LeaderboardClientTest, FailuresAreToldApartByTheirUrl) {
    useService("scores.example:80");
    // The id separates the two texts: 7 and 0 stand for a post that got no answer and blame the
    // network, while 503 is an answer from the service and blames the server.
    struct {
        const char* what;
        std::string url;
        int id;
        std::string appended;
        bool shown;
    } cases[] = {
        {"the post did not get through", GameManager::SUBMIT_URL, 7, "\n保存失败（网络问题）", true},
        {"the post timed out", GameManager::SUBMIT_URL, 0, "\n保存失败（网络问题）", true},
        {"the service answered the post with an error", GameManager::SUBMIT_URL, 503, "\n保存失败（服务器问题）", true},
        {"another URL", "http://elsewhere/", 7, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        game.story().clear();
        screen.steps.clear();
        client->onError(make<RequestIOErrorEvent>(RequestIOErrorEvent::IOERROR_EVENT, c.url, false, false, "x", c.id));
        EXPECT_EQ(game.story().text(), c.appended);
        EXPECT_EQ(screen.steps, c.shown ? std::vector<std::string>{"continue shown"} : std::vector<std::string>{});
    }
    // The failed posts above must not have started a game. Only the failure of the fetch, told by
    // its address, fills the tribe.
    EXPECT_TRUE(game.players.empty());
    client->onError(make<RequestIOErrorEvent>(RequestIOErrorEvent::IOERROR_EVENT, GameManager::LOAD_PLAYER_URL));
    EXPECT_EQ(game.players.size(), 10u) << "the fetch failed: the game starts with built-in members";
}

// Leaves while the fetch is still unanswered, then tries two ways in which a late failure could
// reach the client: a time-out coming due and an event sent by hand.
TEST_F(LeaderboardClientTest, LeavingDropsBothRequestsAndStopsListening) {
    test_support::SilentListener silent;
    const std::string url = silent.url("");
    useService(url.substr(std::string("http://").size()));
    auto requests = manager::Singletons::requestManager();
    client->open();
    // Makes sure that the fetch is really pending; otherwise its absence after close() would prove
    // nothing.
    EXPECT_TRUE(requests->hasLoader(GameManager::LOAD_PLAYER_URL));
    client->close();
    EXPECT_FALSE(requests->hasLoader(GameManager::LOAD_PLAYER_URL));
    EXPECT_FALSE(requests->hasLoader(GameManager::SUBMIT_URL));
    EXPECT_FALSE(client->waiting());

    platform::advanceVirtualClock(20000);  // no time-out comes for a dropped request
    // Moving the virtual clock fires no timer by itself; the queue has to be run for a left-over
    // time-out to show up.
    platform::TimerQueue::instance().runDue(platform::milliseconds());
    // The same failure makes a listening client fill the tribe with ten built-in members, so an
    // empty tribe afterwards shows that the listener is gone.
    requests->dispatchEvent(
        make<RequestIOErrorEvent>(RequestIOErrorEvent::IOERROR_EVENT, GameManager::LOAD_PLAYER_URL, false, false, "x"));
    EXPECT_TRUE(game.players.empty()) << "nothing reached the client";
}

}  // namespace
