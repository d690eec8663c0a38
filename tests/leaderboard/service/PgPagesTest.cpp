// The first pages of the fetch on PostgreSQL, which an instance answers
// from what it read last: its own games show at once, another instance's
// within a second.

#include <chrono>
#include <thread>

#include "Fixture.hpp"

namespace leaderboard::testing {
namespace {

class PgPagesTest : public ::testing::TestWithParam<Backend> {
protected:
    PgPagesTest() : f(GetParam()) {}

    static std::vector<std::string> firstPage(int port) {
        const nlohmann::json page = fetch(port).json();
        std::vector<std::string> guids;
        for (const auto& p : page.at("result")) guids.push_back(p.at("UserGUID"));
        return guids;
    }

    ServiceFixture f;
};

TEST_P(PgPagesTest, AnotherInstancesGamesShowWithinASecondAndOwnGamesAtOnce) {
    f.start();
    const std::unique_ptr<LeaderboardProcess> other = f.startAnother("other", {});
    f.store(Game{"first", "first", "ab", 3, 1});
    ASSERT_EQ(firstPage(f.port()), std::vector<std::string>{"first"});

    ASSERT_EQ(submit(other->port(), Game{"elsewhere", "elsewhere", "ab", 3, 1}.fields()).status, 200);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    // Every service thread may hold the page: ask more often than there are.
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(firstPage(f.port()), (std::vector<std::string>{"elsewhere", "first"})) << "fetch " << i;
    }

    f.store(Game{"here", "here", "ab", 3, 1});
    for (int i = 0; i < 64; ++i) {
        ASSERT_EQ(firstPage(f.port()), (std::vector<std::string>{"here", "elsewhere", "first"})) << "fetch " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Postgres, PgPagesTest, ::testing::Values(Backend::Postgres), backendName);

}  // namespace
}  // namespace leaderboard::testing
