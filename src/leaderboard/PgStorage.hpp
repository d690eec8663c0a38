#pragma once
// Storage in PostgreSQL, for several service instances behind a load
// balancer: each instance keeps a pool of connections; a game and its share
// of the statistics go in with one statement, so one round trip and one
// transaction per submit.

#include <atomic>
#include <string>

#include "leaderboard/ConnectionPool.hpp"
#include "leaderboard/PgDb.hpp"
#include "leaderboard/Storage.hpp"

namespace leaderboard {

class PgStorage : public Storage {
public:
    PgStorage(const std::string& url, const Settings& settings);

    Statistics store(const Submission& game) override;
    std::vector<PlayerEntry> newestPlayers(int64_t skip, int count) override;
    StorageHealth health() override;

private:
    using Retry = ConnectionPool<postgres::Connection>::Retry;

    template <typename Use>
    auto withConnection(Use&& use, Retry retry);
    // Keeps track of whether writes fail.
    template <typename Use>
    auto write(Use&& use);

    ConnectionPool<postgres::Connection> pool_;
    std::atomic<bool> failing_ = false;
};

}  // namespace leaderboard
