// The service behind the shipped nginx configuration (deploy/nginx.conf),
// when nginx is installed.

#include <filesystem>
#include <thread>

#include "Fixture.hpp"
#include "Nginx.hpp"

namespace leaderboard::testing {
namespace {

// nginx keeps its upstream connections open between requests; spaced
// submits land on connections that have been idle for a while. None may
// be lost because the service closed one as nginx reused it.
TEST(NginxTest, SubmitsSpacedOutThroughNginxAreAllStored) {
    if (!std::filesystem::exists(Nginx::PROGRAM)) GTEST_SKIP() << "nginx is not installed (scripts/install-deps.sh installs it)";
    ServiceFixture f(Backend::Sqlite);
    f.start({"--trusted-proxy", "127.0.0.1"});
    Nginx nginx(f.folder, {f.port()});
    // Its workers start after the master returns: the first answer says they run.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (healthz(nginx.port()).status != 200 && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));

    constexpr int SUBMITS = 70;
    std::vector<int> failures;
    for (int i = 0; i < SUBMITS; ++i) {
        if (i > 0) std::this_thread::sleep_for(std::chrono::seconds(2));
        const HttpAnswer answer = submit(nginx.port(), Game{"via-nginx-" + std::to_string(i), "nginx", "ab", 2, 1}.fields());
        if (answer.status != 200) failures.push_back(answer.status);
    }
    EXPECT_TRUE(failures.empty()) << failures.size() << " of " << SUBMITS << " submits failed, the first with "
                                  << (failures.empty() ? 0 : failures.front()) << "\n" << nginx.errors();
    EXPECT_EQ(f.storedGames(), SUBMITS);
}

}  // namespace
}  // namespace leaderboard::testing
