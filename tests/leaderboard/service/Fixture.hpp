#pragma once
// A service under test: a temporary folder with a word list and (for
// SQLite) the database, the real executable started on a free port, and
// the helpers most tests share.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ChildProcess.hpp"
#include "LeaderboardProcess.hpp"
#include "TestHttp.hpp"

namespace leaderboard::testing {

using test_support::LeaderboardProcess;
using test_support::ProgramRun;
using test_support::runLogged;

// The path of the service executable under test.
inline std::string serviceBinary() { return KALDORA_LEADERBOARD_BINARY; }

enum class Backend { Sqlite, Postgres };

struct Game {
    std::string guid;
    std::string name;
    std::string actions;
    int liveDays = 1;
    int livePlayers = 0;

    std::vector<std::pair<std::string, std::string>> fields() const;
};

struct Player {
    std::string guid;
    std::string name;
    std::string actions;
    bool operator==(const Player&) const = default;
};

class ServiceFixture {
public:
    explicit ServiceFixture(Backend backend);

    // Starts (or restarts) the service on the same database. Rate limits are
    // off unless `extraArgs` sets them: every test client is 127.0.0.1.
    LeaderboardProcess& start(const std::vector<std::string>& extraArgs = {});
    // One more instance on the same database, with a log of its own (the
    // name tells it apart); the caller owns it.
    std::unique_ptr<LeaderboardProcess> startAnother(const std::string& name,
                                                     const std::vector<std::string>& extraArgs = {});
    LeaderboardProcess& service() { return *service_; }
    int port() const { return service_->port(); }

    // Stores the game; fails the test unless it is acknowledged.
    nlohmann::json store(const Game& game);
    // Every stored player, page by page, in the order of the fetch.
    std::vector<Player> allPlayers();
    int64_t storedGames();

    Backend backend;
    std::string folder;
    std::string database;

private:
    test_support::TempDir temp_;  // removed after the service is gone
    std::unique_ptr<LeaderboardProcess> service_;
};

std::string backendName(const ::testing::TestParamInfo<Backend>& info);

}  // namespace leaderboard::testing
