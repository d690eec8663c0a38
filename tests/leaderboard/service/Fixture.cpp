#include "Fixture.hpp"

#include <fstream>
#include <map>

#include "PgCluster.hpp"

namespace leaderboard::testing {

std::vector<std::pair<std::string, std::string>> Game::fields() const {
    return {{"username", name},
            {"actions", actions},
            {"liveDays", std::to_string(liveDays)},
            {"livePlayers", std::to_string(livePlayers)},
            {"userGuid", guid}};
}

ServiceFixture::ServiceFixture(Backend b) : backend(b) {
    folder = temp_.path.string();
    std::ofstream(folder + "/words.json") << R"(["坏蛋", "bad"])";
    database = backend == Backend::Sqlite ? "sqlite:" + folder + "/leaderboard.db" : PgCluster::shared().createDatabase();
}

LeaderboardProcess& ServiceFixture::start(const std::vector<std::string>& extraArgs) {
    service_.reset();
    service_ = startAnother("service", extraArgs);
    return *service_;
}

std::unique_ptr<LeaderboardProcess> ServiceFixture::startAnother(const std::string& name,
                                                                 const std::vector<std::string>& extraArgs) {
    std::vector<std::string> args = {"--listen",       "127.0.0.1:0", "--db",           database,
                                     "--threads",      "32",          "--fetch-limit",  "0",
                                     "--submit-limit", "0",           "--healthz-limit", "0"};
    args.insert(args.end(), extraArgs.begin(), extraArgs.end());
    return std::make_unique<LeaderboardProcess>(
        serviceBinary(), args, std::map<std::string, std::string>{{"KALDORA_WORD_LIST", folder + "/words.json"}},
        folder + "/" + name + ".log");
}

nlohmann::json ServiceFixture::store(const Game& game) {
    const HttpAnswer answer = submit(port(), game.fields());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.json();
}

std::vector<Player> ServiceFixture::allPlayers() {
    std::vector<Player> players;
    for (size_t start = 0;; start += 50) {
        const HttpAnswer page = fetch(port(), "startIndex=" + std::to_string(start) + "&len=50");
        EXPECT_EQ(page.status, 200) << page.body;
        const nlohmann::json result = page.json().value("result", nlohmann::json::array());
        for (const auto& p : result) players.push_back({p.at("UserGUID"), p.at("Username"), p.at("Actions")});
        if (result.size() < 50) return players;
    }
}

int64_t ServiceFixture::storedGames() {
    const HttpAnswer answer = healthz(port());
    EXPECT_EQ(answer.status, 200) << answer.body;
    return answer.json().at("storage").at("games").get<int64_t>();
}

std::string backendName(const ::testing::TestParamInfo<Backend>& info) {
    return info.param == Backend::Sqlite ? "Sqlite" : "Postgres";
}

}  // namespace leaderboard::testing
