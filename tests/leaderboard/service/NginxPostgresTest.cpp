// Three instances on one PostgreSQL behind the shipped nginx, the way to
// grow past one machine.

#include <libpq-fe.h>
#include <signal.h>

#include <atomic>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <thread>

#include "Fixture.hpp"
#include "Nginx.hpp"

namespace leaderboard::testing {
namespace {

// How many games each player has in the database, read there directly.
std::map<std::string, int> gamesPerPlayer(const std::string& url) {
    PGconn* db = PQconnectdb(url.c_str());
    std::map<std::string, int> games;
    PGresult* r = PQexec(db, "SELECT user_guid, count(*) FROM games GROUP BY user_guid");
    for (int i = 0; i < PQntuples(r); ++i) games[PQgetvalue(r, i, 0)] = std::stoi(PQgetvalue(r, i, 1));
    PQclear(r);
    PQfinish(db);
    return games;
}

// Submits from several threads through nginx while one instance is killed:
// every acknowledged game is stored exactly once, none twice; nginx routes
// around the dead instance; the instances left answer the same fetch.
TEST(NginxPostgresTest, ThreeInstancesLoseNothingWhenOneIsKilledMidLoad) {
    if (!std::filesystem::exists(Nginx::PROGRAM)) GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh installs it)";
    ServiceFixture f(Backend::Postgres);
    const std::vector<std::string> args = {"--trusted-proxy", "127.0.0.1", "--threads", "8", "--pg-connections", "4"};
    std::vector<std::unique_ptr<LeaderboardProcess>> instances;
    for (const char* name : {"first", "second", "third"}) instances.push_back(f.startAnother(name, args));
    Nginx nginx(f.folder, {instances[0]->port(), instances[1]->port(), instances[2]->port()}, 600'000);
    // Its workers start after the master returns: the first answer says they run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (healthz(nginx.port()).status != 200 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    constexpr int THREADS = 8;
    constexpr int PER_THREAD = 60;
    std::mutex mutex;
    std::set<std::string> acknowledged;
    std::map<int, int> failures;  // status: count
    std::atomic<int> sent = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < PER_THREAD; ++i) {
                const std::string guid = "t" + std::to_string(t) + "-" + std::to_string(i);
                const HttpAnswer answer = submit(nginx.port(), Game{guid, "三人", "abab", 4, 2}.fields());
                ++sent;
                std::lock_guard lock(mutex);
                if (answer.status == 200) acknowledged.insert(guid);
                else ++failures[answer.status];
            }
        });
    }
    // The kill comes a third of the way in, once the instance's log shows it
    // stored games (nginx spread the load). Its log is written by a thread
    // of its own, so lines not yet written when it is killed are lost: the
    // log is read before the kill, not after.
    const std::string storedLine = "POST /game/kaldora/v1.1/submitPlayer.php 200";
    const auto lastKill = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((sent < THREADS * PER_THREAD / 3 || instances[1]->log().find(storedLine) == std::string::npos) &&
           std::chrono::steady_clock::now() < lastKill)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EXPECT_NE(instances[1]->log().find(storedLine), std::string::npos) << "nginx sent the second instance no submit";
    instances[1]->kill();
    for (std::thread& t : threads) t.join();

    // Only the submits in flight at the kill fail, as unavailable (nginx
    // repeats no submit that reached an instance), and the few it sends there
    // before it counts the instance down: a client whose submit failed may
    // send again at once, and nginx takes the instance out only after
    // max_fails (3) failures, so up to that many more.
    int failed = 0;
    for (const auto& [status, count] : failures) {
        EXPECT_EQ(status, 503) << count << " submits failed so\n" << nginx.errors();
        failed += count;
    }
    constexpr int MAX_FAILS = 3;  // deploy/nginx.conf's upstream servers
    EXPECT_LE(failed, THREADS + MAX_FAILS) << nginx.errors();
    const std::map<std::string, int> stored = gamesPerPlayer(f.database);
    for (const std::string& guid : acknowledged) EXPECT_EQ(stored.count(guid) ? stored.at(guid) : 0, 1) << guid;
    for (const auto& [guid, count] : stored) EXPECT_EQ(count, 1) << guid << " stored more than once";

    for (int i = 0; i < 20; ++i) EXPECT_EQ(fetch(nginx.port()).status, 200);
    const std::string page = "startIndex=0&len=50";
    const nlohmann::json first = fetch(instances[0]->port(), page).json();
    EXPECT_EQ(first.at("result").size(), 50u);
    EXPECT_EQ(fetch(instances[2]->port(), page).json(), first);
    const HttpAnswer health = healthz(instances[2]->port());
    EXPECT_EQ(health.json().at("storage").at("games"), static_cast<int64_t>(stored.size())) << health.body;
}

}  // namespace
}  // namespace leaderboard::testing
