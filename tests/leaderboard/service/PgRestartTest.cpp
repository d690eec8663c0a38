// The service on PostgreSQL while the server restarts under it.

#include <atomic>
#include <thread>

#include "Fixture.hpp"
#include "PgCluster.hpp"

namespace leaderboard::testing {
namespace {

class PgRestartTest : public ::testing::TestWithParam<Backend> {
protected:
    PgRestartTest() : f(GetParam()) {}
    ServiceFixture f;
};

// A restart closes every pooled connection while it sits idle; the next
// requests must find that out themselves, not by failing one request per
// connection.
TEST_P(PgRestartTest, NoRequestFailsAfterTheServerRestartsUnderAnIdlePool) {
    constexpr int POOL = 8;
    f.start({"--pg-connections", std::to_string(POOL)});
    // Enough at once that the pool opens all its connections.
    const auto submitTogether = [&](const std::string& prefix) {
        std::atomic<int> failed = 0;
        std::vector<std::thread> threads;
        for (int t = 0; t < 2 * POOL; ++t) {
            threads.emplace_back([&, t] {
                const Game g{prefix + std::to_string(t), "pg", "abab", 3, 1};
                if (submit(f.port(), g.fields()).status != 200) ++failed;
            });
        }
        for (std::thread& t : threads) t.join();
        return failed.load();
    };
    ASSERT_EQ(submitTogether("before-"), 0);

    PgCluster::shared().restart();

    std::vector<int> statuses;
    for (int i = 0; i < POOL; ++i) statuses.push_back(fetch(f.port()).status);
    for (int i = 0; i < POOL; ++i) statuses.push_back(healthz(f.port()).status);
    for (int i = 0; i < POOL; ++i) {
        statuses.push_back(submit(f.port(), Game{"after-" + std::to_string(i), "pg", "ab", 2, 0}.fields()).status);
    }
    EXPECT_EQ(statuses, std::vector<int>(statuses.size(), 200));
    EXPECT_EQ(submitTogether("together-"), 0);
    EXPECT_EQ(f.storedGames(), 2 * POOL + POOL + 2 * POOL);
}

INSTANTIATE_TEST_SUITE_P(Postgres, PgRestartTest, ::testing::Values(Backend::Postgres), backendName);

}  // namespace
}  // namespace leaderboard::testing
