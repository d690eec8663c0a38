#include "leaderboard/Service.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <fcntl.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "game/manager/SWordFilter.hpp"

namespace leaderboard {
namespace {

// Counts what reaches it; can be told to fail like a lost database.
class FakeStorage : public Storage {
public:
    Statistics store(const Submission& game) override {
        if (failing) throw StorageError("disk I/O error");
        stored.push_back(game);
        return {static_cast<int64_t>(stored.size()), 0, 0, 0};
    }
    std::vector<PlayerEntry> newestPlayers(int64_t skip, int count) override {
        if (failing) throw StorageError("disk I/O error");
        lastRange = {skip, count};
        return {{"g-1", "原始人", "ab"}};
    }
    StorageHealth health() override { return {"fake", !failing, static_cast<int64_t>(stored.size())}; }

    bool failing = false;
    std::vector<Submission> stored;
    std::pair<int64_t, int> lastRange{-1, -1};
};

class ServiceTest : public ::testing::Test {
protected:
    static int devNull() {
        static const int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
        return fd;
    }

    ServiceTest() : log(devNull()), service(storage, filter, RateLimits{100, 100, 100}, log) {}

    ServiceReply get(const std::string& path, const std::string& query = "") {
        return service.handle({"GET", path, query, "", "", "127.0.0.1"});
    }
    ServiceReply post(const std::string& path, const std::string& body,
                      const std::string& type = "application/x-www-form-urlencoded") {
        return service.handle({"POST", path, "", type, body, "127.0.0.1"});
    }
    static std::string error(const ServiceReply& reply) {
        const auto json = nlohmann::json::parse(reply.body);
        EXPECT_EQ(json.at("status"), "error");
        return json.at("error").get<std::string>();
    }

    static constexpr const char* GAME = "username=a&actions=ab&liveDays=3&livePlayers=2&userGuid=g";
    FakeStorage storage;
    manager::SWordFilter filter;
    Log log;
    Service service;
};

TEST_F(ServiceTest, AnswersTheThreeRequests) {
    const ServiceReply submit = post(SUBMIT_PATH, GAME);
    EXPECT_EQ(submit.status, 200);
    EXPECT_EQ(nlohmann::json::parse(submit.body).at("data").at("COUNT(Players)"), 1);

    const ServiceReply fetch = get(FETCH_PATH, "startIndex=3&len=4");
    EXPECT_EQ(fetch.status, 200);
    EXPECT_EQ(storage.lastRange, (std::pair<int64_t, int>{3, 4}));
    EXPECT_EQ(nlohmann::json::parse(fetch.body),
              nlohmann::json::parse(R"({"result":[{"UserGUID":"g-1","Username":"原始人","Actions":"ab"}]})"));

    const ServiceReply health = get(HEALTH_PATH);
    EXPECT_EQ(health.status, 200);
    EXPECT_EQ(nlohmann::json::parse(health.body).at("storage").at("games"), 1);
}

TEST_F(ServiceTest, RefusesWrongPathsMethodsAndBodiesBeforeStorage) {
    EXPECT_EQ(get("/game/kaldora/v1.0/getPlayers.php").status, 404);
    EXPECT_EQ(error(get("/game/kaldora/v1.0/getPlayers.php")), "unknown path");

    const ServiceReply wrongMethod = get(SUBMIT_PATH);
    EXPECT_EQ(wrongMethod.status, 405);
    EXPECT_EQ(wrongMethod.headers, (decltype(wrongMethod.headers){{"Allow", "POST"}}));
    EXPECT_EQ(post(FETCH_PATH, "").status, 405);
    EXPECT_EQ(service.handle({"HEAD", HEALTH_PATH, "", "", "", "c"}).status, 200);

    EXPECT_EQ(post(SUBMIT_PATH, R"({"username":"a"})", "application/json").status, 415);
    EXPECT_EQ(post(SUBMIT_PATH, GAME, "").status, 415);
    EXPECT_EQ(post(SUBMIT_PATH, GAME, "Application/X-WWW-Form-URLEncoded; charset=UTF-8").status, 200);
    EXPECT_EQ(post(SUBMIT_PATH, "username=%zz").status, 400);
    EXPECT_EQ(storage.stored.size(), 1u);
}

TEST_F(ServiceTest, StorageFailureIs503WithoutItsMessage) {
    storage.failing = true;
    for (const ServiceReply& reply : {post(SUBMIT_PATH, GAME), get(FETCH_PATH)}) {
        EXPECT_EQ(reply.status, 503);
        EXPECT_EQ(error(reply), "storage unavailable");
    }
    const ServiceReply health = get(HEALTH_PATH);
    EXPECT_EQ(health.status, 503);
    EXPECT_EQ(nlohmann::json::parse(health.body).at("storage").at("ok"), false);
}

TEST_F(ServiceTest, EachRequestKindHasItsOwnLimit) {
    Service limited(storage, filter, RateLimits{1, 2, 0}, log);
    const auto call = [&](const char* method, const char* path, const char* client) {
        return limited.handle({method, path, "", "application/x-www-form-urlencoded", GAME, client}).status;
    };
    EXPECT_EQ(call("GET", FETCH_PATH, "a"), 200);
    EXPECT_EQ(call("GET", FETCH_PATH, "a"), 429);
    EXPECT_EQ(call("POST", SUBMIT_PATH, "a"), 200);
    EXPECT_EQ(call("POST", SUBMIT_PATH, "a"), 200);
    EXPECT_EQ(call("POST", SUBMIT_PATH, "a"), 429);
    EXPECT_EQ(call("GET", FETCH_PATH, "b"), 200);
    for (int i = 0; i < 50; ++i) EXPECT_EQ(call("GET", HEALTH_PATH, "a"), 200);
    const ServiceReply refused = limited.handle({"GET", FETCH_PATH, "", "", "", "a"});
    EXPECT_EQ(error(refused), "too many requests");
    EXPECT_EQ(refused.headers, (decltype(refused.headers){{"Retry-After", "60"}}));
}

// The client waits what Retry-After says; 0 would tell it to hammer on. The
// limits are the defaults of the three request kinds and two odd ones.
TEST_F(ServiceTest, ARefusalSaysTheWholeSecondsUntilTheNextRequestRoundedUp) {
    const std::vector<std::pair<int, std::string>> cases = {
        {120, "1"}, {12, "5"}, {600, "1"}, {7, "9"}, {1, "60"},
    };
    for (const auto& [perMinute, seconds] : cases) {
        Service limited(storage, filter, RateLimits{perMinute, 0, 0}, log);
        // The allowance refills on the real clock: on a slow machine a few more
        // than perMinute may pass before the first refusal.
        ServiceReply refused;
        for (int i = 0; i <= 2 * perMinute && refused.status != 429; ++i)
            refused = limited.handle({"GET", FETCH_PATH, "", "", "", "a"});
        ASSERT_EQ(refused.status, 429) << perMinute;
        EXPECT_EQ(refused.headers, (decltype(refused.headers){{"Retry-After", seconds}})) << perMinute;
    }
}

}  // namespace
}  // namespace leaderboard
