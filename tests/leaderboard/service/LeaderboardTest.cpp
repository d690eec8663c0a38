// The real service, once on SQLite and once on PostgreSQL, driven over HTTP.

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <atomic>
#include <mutex>
#include <set>
#include <thread>

#include "Fixture.hpp"
#include "PgCluster.hpp"

namespace leaderboard::testing {
namespace {

class LeaderboardTest : public ::testing::TestWithParam<Backend> {
protected:
    LeaderboardTest() : f(GetParam()) {}

    static Game game(const std::string& guid, int liveDays = 5, const std::string& actions = "abab") {
        return {guid, "原始人", actions, liveDays, 2};
    }

    static void expectStatistics(const nlohmann::json& answer, int64_t players, int64_t survivors, double average,
                                 int64_t chiefs) {
        ASSERT_EQ(answer.at("status"), "success") << answer;
        const nlohmann::json& data = answer.at("data");
        EXPECT_EQ(data.at("COUNT(Players)"), players);
        EXPECT_EQ(data.at("COUNT(Survive)"), survivors);
        EXPECT_DOUBLE_EQ(data.at("AVG(LiveDays)").get<double>(), average);
        EXPECT_EQ(data.at("COUNT(Chief)"), chiefs);
    }

    ServiceFixture f;
};

TEST_P(LeaderboardTest, SubmittedGameComesBackInTheFetch) {
    f.start();
    const Game hero{"6f1c-4b7e-9a", "洞穴😀人", "acbdaeacbdae", 15, 4};
    expectStatistics(f.store(hero), 1, 1, 15.0, 1);

    const HttpAnswer answer = fetch(f.port(), "startIndex=0&len=10");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.headers.at("content-type"), "application/json; charset=utf-8");
    EXPECT_EQ(answer.json(), nlohmann::json::parse(
                                 R"({"result":[{"UserGUID":"6f1c-4b7e-9a","Username":"洞穴😀人","Actions":"acbdaeacbdae"}]})"));
}

TEST_P(LeaderboardTest, FetchHoldsTheNewestGameOfEachPlayerNewestFirst) {
    f.start();
    f.store({"anna", "Anna", "aa", 1, 0});
    f.store({"bert", "Bert", "bb", 2, 0});
    f.store({"anna", "Anna2", "abab", 3, 0});
    f.store({"cleo", "Cleo", "cc", 4, 0});
    f.store({"bert", "Bert2", "bbbb", 5, 0});
    const std::vector<Player> expected = {{"bert", "Bert2", "bbbb"}, {"cleo", "Cleo", "cc"}, {"anna", "Anna2", "abab"}};
    EXPECT_EQ(f.allPlayers(), expected);
    EXPECT_EQ(f.storedGames(), 5);  // every game counts, not only the newest
    // Past the third player the pages are empty, although there are five games.
    EXPECT_EQ(fetch(f.port(), "startIndex=2").json().at("result").size(), 1u);
    for (const char* past : {"startIndex=3", "startIndex=4", "startIndex=9223372036854775807"}) {
        const HttpAnswer page = fetch(f.port(), past);
        EXPECT_EQ(page.status, 200) << past;
        EXPECT_EQ(page.json(), nlohmann::json::parse(R"({"result":[]})")) << past;
    }
}

// Deep pages are found through counts of players per bucket of game ids,
// which the service keeps between fetches: pages across buckets, after
// players moved to the top with a newer game, and again after one more game.
TEST_P(LeaderboardTest, DeepPagesFollowTheNewestFirstOrder) {
    f.start();
    std::vector<std::string> order;  // newest first
    const auto play = [&](int i) {
        const std::string guid = "p" + std::to_string(i);
        f.store(game(guid));
        if (const auto at = std::find(order.begin(), order.end(), guid); at != order.end()) order.erase(at);
        order.insert(order.begin(), guid);
    };
    const auto expectPages = [&] {
        for (const int64_t skip : {0, 511, 512, 700, 1023, 1024, 1060, 1099, 1100}) {
            SCOPED_TRACE(skip);
            const nlohmann::json result =
                fetch(f.port(), "startIndex=" + std::to_string(skip) + "&len=50").json().at("result");
            std::vector<std::string> got;
            for (const auto& player : result) got.push_back(player.at("UserGUID"));
            const auto from = order.begin() + std::min<int64_t>(skip, static_cast<int64_t>(order.size()));
            EXPECT_EQ(got, std::vector<std::string>(from, from + std::min<std::ptrdiff_t>(50, order.end() - from)));
        }
    };
    for (int i = 0; i < 1100; ++i) play(i);
    for (int i = 0; i < 600; i += 5) play(i);
    expectPages();
    play(3);
    play(1100);
    expectPages();
}

TEST_P(LeaderboardTest, FetchPagesWithDefaultsAndACapOfFifty) {
    f.start();
    for (int i = 0; i < 60; ++i) f.store(game("p" + std::to_string(i)));
    // Newest first: position k holds player p(59 - k).
    const struct {
        const char* query;
        int first;  // position of the first player answered
        size_t count;
    } pages[] = {
        {"", 0, 10},
        {"startIndex=0&len=10", 0, 10},
        {"startIndex=25&len=5", 25, 5},
        {"startIndex=55&len=10", 55, 5},
        {"startIndex=60&len=10", 60, 0},
        {"len=100", 0, 50},
        {"startIndex=x&len=-3", 0, 10},
        {"startIndex=3", 3, 10},
        {"startIndex=999999999999999999999&len=5", 60, 0},
    };
    for (const auto& page : pages) {
        SCOPED_TRACE(page.query);
        const HttpAnswer answer = fetch(f.port(), page.query);
        ASSERT_EQ(answer.status, 200) << answer.body;
        const nlohmann::json result = answer.json().at("result");
        ASSERT_EQ(result.size(), page.count);
        for (size_t i = 0; i < result.size(); ++i) {
            EXPECT_EQ(result[i].at("UserGUID"), "p" + std::to_string(59 - page.first - static_cast<int>(i)));
        }
    }
}

TEST_P(LeaderboardTest, StatisticsCountSurvivorsChiefsAndTheAverageOverAllGames) {
    f.start();
    const struct {
        Game game;
        int64_t players, survivors;
        double average;
        int64_t chiefs;
    } steps[] = {
        {{"g1", "a", std::string(28, 'a'), 15, 9}, 1, 1, 15.0, 0},
        {{"g2", "b", "acacacacacacacacacacacacacac", 15, 9}, 2, 2, 15.0, 1},
        {{"g3", "c", "dc", 3, 0}, 3, 2, 11.0, 2},
        {{"g4", "d", "ee", 0, 0}, 4, 2, 8.25, 2},
        {{"g1", "a", "abcd", 7, 1}, 5, 2, 8.0, 3},  // a player's second game counts as well
        {{"g5", "e", "abde", 14, 0}, 6, 2, 9.0, 3},  // 14 days and dead: no survivor
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.game.guid);
        expectStatistics(f.store(step.game), step.players, step.survivors, step.average, step.chiefs);
    }
}

TEST_P(LeaderboardTest, EveryBadRequestIsRefusedWithAJsonErrorAndWritesNothing) {
    f.start();
    const Game valid = game("valid-1");
    const auto body = [&](const std::string& field, const std::string& value) {
        auto fields = valid.fields();
        for (auto& [name, v] : fields) {
            if (name == field) v = value;
        }
        return formEncode(fields);
    };
    const auto without = [&](const std::string& field) {
        auto fields = valid.fields();
        std::erase_if(fields, [&](const auto& entry) { return entry.first == field; });
        return formEncode(fields);
    };
    const std::string form = "Content-Type: application/x-www-form-urlencoded";
    const auto post = [&](const std::string& b, std::vector<std::string> headers = {}) {
        headers.push_back(form);
        return requestText("POST", SUBMIT, b, headers);
    };
    // Framing the test writes itself: requestText would add a Content-Length.
    const auto framed = [&](const std::string& headers, const std::string& b) {
        return std::string("POST ") + SUBMIT + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n" + form +
               "\r\n" + headers + "\r\n" + b;
    };
    const auto chunks = [](const std::string& b, size_t size) {
        std::string out;
        for (size_t at = 0; at < b.size(); at += size) {
            const std::string piece = b.substr(at, size);
            char line[32];
            std::snprintf(line, sizeof line, "%zx\r\n", piece.size());
            out += line + piece + "\r\n";
        }
        return out + "0\r\n\r\n";
    };
    const std::string padded = formEncode(valid.fields()) + "&pad=" + std::string(3000, 'x');
    const std::string validBody = formEncode(valid.fields());
    const std::string length = "Content-Length: " + std::to_string(validBody.size()) + "\r\n";
    const struct {
        const char* what;
        std::string request;
        int status;
    } cases[] = {
        {"no username", post(without("username")), 400},
        {"no actions", post(without("actions")), 400},
        {"no liveDays", post(without("liveDays")), 400},
        {"no livePlayers", post(without("livePlayers")), 400},
        {"no userGuid", post(without("userGuid")), 400},
        {"empty name", post(body("username", "")), 400},
        {"name of 11", post(body("username", "abcdefghijk")), 400},
        {"name of 11 units", post(body("username", "原始人原始人原始人😀")), 400},
        {"name only banned", post(body("username", "坏蛋")), 400},
        {"name with newline", post(body("username", "a\nb")), 400},
        {"name not UTF-8", post(body("username", "\xc3\x28")), 400},
        {"name with a right-to-left override", post(body("username", "ab\u202ecd")), 400},
        {"name with a zero-width space", post(body("username", "a\u200bb")), 400},
        {"name only banned once nested", post(body("username", "坏坏蛋蛋")), 400},
        {"actions odd", post(body("actions", "abc")), 400},
        {"actions empty", post(body("actions", "")), 400},
        {"actions letter f", post(body("actions", "af")), 400},
        {"actions of 30", post(body("actions", std::string(30, 'a'))), 400},
        {"liveDays 16", post(body("liveDays", "16")), 400},
        {"liveDays negative", post(body("liveDays", "-1")), 400},
        {"liveDays fraction", post(body("liveDays", "2.5")), 400},
        {"livePlayers 11", post(body("livePlayers", "11")), 400},
        {"livePlayers text", post(body("livePlayers", "ten")), 400},
        {"guid of 65", post(body("userGuid", std::string(65, 'a'))), 400},
        {"guid with quote", post(body("userGuid", "a'--")), 400},
        {"guid empty", post(body("userGuid", "")), 400},
        {"field twice", post(formEncode(valid.fields()) + "&actions=ab"), 400},
        {"broken escape", post(formEncode(valid.fields()) + "&x=%G1"), 400},
        {"JSON body", requestText("POST", SUBMIT, R"({"username":"a"})", {"Content-Type: application/json"}), 415},
        {"no content type", requestText("POST", SUBMIT, formEncode(valid.fields())), 415},
        {"compressed body", post(formEncode(valid.fields()), {"Content-Encoding: gzip"}), 415},
        {"oversized body", post(padded), 413},
        {"oversized chunked body", framed("Transfer-Encoding: chunked\r\n", chunks(padded, 500)), 413},
        {"two Content-Lengths", framed(length + "Content-Length: 3\r\n", validBody), 400},
        {"Content-Length and chunked", framed(length + "Transfer-Encoding: chunked\r\n", chunks(validBody, 50)), 400},
        {"compressed chunks", framed("Transfer-Encoding: gzip, chunked\r\n", chunks(validBody, 50)), 415},
        {"unknown transfer coding", framed("Transfer-Encoding: foo\r\n", validBody), 400},
        {"GET on submit", requestText("GET", std::string(SUBMIT) + "?" + formEncode(valid.fields())), 405},
        {"PUT on submit", requestText("PUT", SUBMIT, formEncode(valid.fields()), {form}), 405},
        {"POST on fetch", requestText("POST", FETCH, formEncode(valid.fields()), {form}), 405},
        {"DELETE on healthz", requestText("DELETE", "/healthz"), 405},
        {"other version", requestText("POST", "/game/kaldora/v1.0/submitPlayer.php", formEncode(valid.fields()), {form}), 404},
        {"unknown path", requestText("GET", "/getPlayers.php"), 404},
        {"no request line", "GARBAGE\r\n\r\n", 400},
        {"no Host", std::string("POST ") + SUBMIT + " HTTP/1.1\r\nConnection: close\r\n" + form + "\r\n" + length + "\r\n" +
                        validBody, 400},
        {"two Hosts", post(validBody, {"Host: other"}), 400},
        // Without a CR LF anywhere after them, the parser would wait for one.
        {"chunk lines ending in bare LFs", framed("Transfer-Encoding: chunked\r\n", "5\nabcde\n0\n\n"), 400},
        {"a chunk ending in a bare LF", framed("Transfer-Encoding: chunked\r\n", "5\r\nabcde\n0\n\n"), 400},
        {"unknown method", requestText("BREW", "/healthz"), 400},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const HttpAnswer answer = sendRaw(f.port(), c.request);
        EXPECT_EQ(answer.status, c.status) << answer.body;
        const nlohmann::json json = answer.json();
        ASSERT_TRUE(json.is_object()) << answer.body;
        EXPECT_EQ(json.value("status", ""), "error");
        EXPECT_FALSE(json.value("error", "").empty());
    }
    EXPECT_EQ(f.storedGames(), 0);
    EXPECT_TRUE(f.allPlayers().empty());
    // The service is still there, and the valid form it was offered is fine.
    expectStatistics(f.store(valid), 1, 0, 5.0, 0);
}

TEST_P(LeaderboardTest, BannedWordsAreCutFromTheStoredName) {
    f.start();
    f.store({"g-1", "大坏蛋王", "ab", 1, 0});
    f.store({"g-2", "notbad", "ab", 1, 0});
    f.store({"g-3", "大坏坏蛋蛋王", "ab", 1, 0});  // clean only after a second pass, as in the game
    const std::vector<Player> expected = {{"g-3", "大王", "ab"}, {"g-2", "not", "ab"}, {"g-1", "大王", "ab"}};
    EXPECT_EQ(f.allPlayers(), expected);
}

TEST_P(LeaderboardTest, AChunkedBodyWithinTheLimitIsStored) {
    f.start();
    const std::string body = formEncode(Game{"chunky", "块", "abab", 4, 2}.fields());
    std::string request = std::string("POST ") + SUBMIT +
                          " HTTP/1.1\r\nHost: x\r\nConnection: close\r\n"
                          "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (size_t at = 0; at < body.size(); at += 7) {
        const std::string piece = body.substr(at, 7);
        request += std::to_string(piece.size()) + "\r\n" + piece + "\r\n";  // under 10: decimal is hex
    }
    const HttpAnswer answer = sendRaw(f.port(), request + "0\r\n\r\n");
    EXPECT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(f.allPlayers(), (std::vector<Player>{{"chunky", "块", "abab"}}));
}

// Requests sent back to back on one connection, before any answer: each
// is answered, in order, so the fetch sees the submit before it.
TEST_P(LeaderboardTest, PipelinedRequestsAreEachAnsweredInOrder) {
    f.start();
    const int fd = connectTo(f.port());
    ASSERT_GE(fd, 0);
    const std::string fetchRequest = std::string("GET ") + FETCH + "?startIndex=0&len=10 HTTP/1.1\r\nHost: x\r\n\r\n";
    ASSERT_TRUE(sendAll(fd, keepAliveSubmit(game("piped-1").fields()) + fetchRequest +
                                keepAliveSubmit(game("piped-2").fields()) + requestText("GET", "/healthz")));
    const std::vector<HttpAnswer> answers = readAnswers(fd, 5);
    close(fd);
    ASSERT_EQ(answers.size(), 4u);
    EXPECT_EQ(answers[0].json().at("data").at("COUNT(Players)"), 1);
    EXPECT_EQ(answers[1].json().at("result").at(0).at("UserGUID"), "piped-1");
    EXPECT_EQ(answers[2].json().at("data").at("COUNT(Players)"), 2);
    EXPECT_EQ(answers[3].json().at("storage").at("games"), 2);
    EXPECT_EQ(answers[3].headers.at("connection"), "close");
}

// A HEAD is answered with its GET's status and headers and not one byte of
// body: sent back to back with the GET on one connection, the GET's answer
// follows the HEAD's header block at once. A GET to the submit path and an
// unknown path are refused the same way for both.
TEST_P(LeaderboardTest, AHeadGetsTheHeadersOfItsGetAndNoBody) {
    f.start();
    f.store(game("head-1"));
    const auto headers = [](const std::string& block) {
        std::map<std::string, std::string> out = parseAnswer(block).headers;
        out.erase("connection");  // the GET closes, the HEAD keeps the connection
        return out;
    };
    for (const std::string& target : {std::string(FETCH) + "?startIndex=0&len=5", std::string("/healthz"),
                                     std::string(SUBMIT), std::string("/nowhere")}) {
        const int fd = connectTo(f.port());
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendAll(fd, "HEAD " + target + " HTTP/1.1\r\nHost: x\r\n\r\n" + requestText("GET", target)));
        const std::string raw = readToEnd(fd);
        close(fd);
        const size_t headEnd = raw.find("\r\n\r\n");
        ASSERT_NE(headEnd, std::string::npos) << target << ": " << raw;
        const std::string head = raw.substr(0, headEnd + 4), get = raw.substr(headEnd + 4);
        ASSERT_EQ(get.rfind("HTTP/1.1 ", 0), 0u) << target << ": the HEAD's answer has a body: " << get;
        const size_t getEnd = get.find("\r\n\r\n");
        ASSERT_NE(getEnd, std::string::npos) << target;
        EXPECT_EQ(head.substr(0, head.find("\r\n")), get.substr(0, get.find("\r\n"))) << target;
        EXPECT_EQ(headers(head), headers(get.substr(0, getEnd + 4))) << target;
        EXPECT_EQ(std::to_string(get.size() - getEnd - 4), headers(head)["content-length"]) << target;
        EXPECT_GT(get.size(), getEnd + 4) << target << ": the GET's answer has a body";
    }
}

TEST_P(LeaderboardTest, RateLimitsCountPerClientAndPerRequestKind) {
    f.start({"--submit-limit", "3", "--fetch-limit", "2"});
    for (int i = 0; i < 3; ++i) EXPECT_EQ(submit(f.port(), game("r" + std::to_string(i)).fields()).status, 200);
    const HttpAnswer refused = submit(f.port(), game("r3").fields());
    EXPECT_EQ(refused.status, 429);
    EXPECT_EQ(refused.json().at("error"), "too many requests");
    EXPECT_EQ(refused.headers.at("retry-after"), "20");
    // A header names no other client unless it comes from a trusted proxy.
    EXPECT_EQ(submit(f.port(), game("r4").fields(), {"X-Real-IP: 198.51.100.7"}).status, 429);
    EXPECT_EQ(fetch(f.port()).status, 200);
    EXPECT_EQ(fetch(f.port()).status, 200);
    EXPECT_EQ(fetch(f.port()).status, 429);
    EXPECT_EQ(f.storedGames(), 3);

    f.start({"--submit-limit", "1", "--trusted-proxy", "127.0.0.1"});
    EXPECT_EQ(submit(f.port(), game("t1").fields(), {"X-Real-IP: 198.51.100.7"}).status, 200);
    EXPECT_EQ(submit(f.port(), game("t2").fields(), {"X-Real-IP: 198.51.100.7"}).status, 429);
    EXPECT_EQ(submit(f.port(), game("t3").fields(), {"X-Real-IP: 198.51.100.8"}).status, 200);
    EXPECT_EQ(submit(f.port(), game("t4").fields()).status, 200);
    EXPECT_EQ(f.storedGames(), 6);
}

TEST_P(LeaderboardTest, ConcurrentSubmitsLeaveTheCountersExact) {
    f.start();
    constexpr int THREADS = 8;
    constexpr int EACH = 25;
    const auto gameNumber = [](int i) {
        return Game{"c-" + std::to_string(i), "n" + std::to_string(i), i % 3 == 0 ? "acac" : "abab", i % 16, i % 11};
    };
    std::atomic<int> acknowledged = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = t * EACH; i < (t + 1) * EACH; ++i) {
                if (submit(f.port(), gameNumber(i).fields()).status == 200) ++acknowledged;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    ASSERT_EQ(acknowledged, THREADS * EACH);

    int64_t survivors = 0, days = 0, chiefs = 0;
    for (int i = 0; i < THREADS * EACH; ++i) {
        survivors += gameNumber(i).liveDays == 15;
        days += gameNumber(i).liveDays;
        chiefs += i % 3 == 0;
    }
    // One more game, alone: its answer holds all of them and itself.
    const nlohmann::json last = f.store({"c-last", "last", "cc", 15, 0});
    expectStatistics(last, 201, survivors + 1, static_cast<double>(days + 15) / 201.0, chiefs + 1);
    EXPECT_EQ(f.allPlayers().size(), 201u);
}

TEST_P(LeaderboardTest, EveryAcknowledgedSubmitSurvivesSigkill) {
    f.start();
    std::mutex mutex;
    std::set<std::string> acknowledged;
    std::atomic<bool> killed = false;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; !killed; ++i) {
                const Game g = game("k" + std::to_string(t) + "-" + std::to_string(i));
                if (submit(f.port(), g.fields()).status != 200) continue;
                std::lock_guard lock(mutex);
                acknowledged.insert(g.guid);
            }
        });
    }
    const auto count = [&] {
        std::lock_guard lock(mutex);
        return acknowledged.size();
    };
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (count() < 120 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    f.service().kill();  // SIGKILL while the threads keep submitting
    killed = true;
    for (std::thread& t : threads) t.join();
    ASSERT_GE(count(), 120u);

    f.start();
    std::set<std::string> stored;
    for (const Player& p : f.allPlayers()) stored.insert(p.guid);
    for (const std::string& guid : acknowledged) EXPECT_TRUE(stored.count(guid)) << guid << " was acknowledged and lost";
    EXPECT_GE(f.storedGames(), static_cast<int64_t>(acknowledged.size()));
}

TEST_P(LeaderboardTest, LogHoldsRequestsButNoFieldValuesOrPassword) {
    f.start();
    f.store({"guid-Xq7Zt", "Zq9名字", "abcdeabcde", 9, 3});
    fetch(f.port(), "startIndex=0&len=7");
    EXPECT_EQ(f.service().stop(), 0);
    const std::string log = f.service().log();
    EXPECT_NE(log.find("POST /game/kaldora/v1.1/submitPlayer.php 200 "), std::string::npos) << log;
    EXPECT_NE(log.find("GET /game/kaldora/v1.1/getPlayers.php 200 "), std::string::npos) << log;
    for (const char* value : {"guid-Xq7Zt", "Zq9", "abcdeabcde", "len=7"}) {
        EXPECT_EQ(log.find(value), std::string::npos) << value << " is in the log:\n" << log;
    }
    if (f.backend == Backend::Postgres) {
        EXPECT_EQ(log.find(PgCluster::shared().password()), std::string::npos) << log;
        EXPECT_NE(log.find("postgresql://kaldora:***@127.0.0.1:"), std::string::npos) << log;
    }
}

INSTANTIATE_TEST_SUITE_P(Sqlite, LeaderboardTest, ::testing::Values(Backend::Sqlite), backendName);
INSTANTIATE_TEST_SUITE_P(Postgres, LeaderboardTest, ::testing::Values(Backend::Postgres), backendName);

}  // namespace
}  // namespace leaderboard::testing
