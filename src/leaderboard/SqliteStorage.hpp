#pragma once
// Storage in one SQLite file (WAL): one writer connection with group
// commit, a pool of reader connections that never wait for it.

#include <memory>
#include <string>

#include "leaderboard/ConnectionPool.hpp"
#include "leaderboard/SqliteDb.hpp"
#include "leaderboard/SqliteWriter.hpp"
#include "leaderboard/Storage.hpp"

namespace leaderboard {

class SqliteStorage : public Storage {
public:
    SqliteStorage(const std::string& path, const Settings& settings);

    Statistics store(const Submission& game) override;
    void storeLater(const Submission& game, Stored done) override;
    std::vector<PlayerEntry> newestPlayers(int64_t skip, int count) override;
    StorageHealth health() override;

private:
    struct Reader {
        Reader(const std::string& path, int busyTimeoutMs);
        sqlite::Database db;
        sqlite::Statement newest;  // from the top, skipping rows
        sqlite::Statement newestBelow;  // below a game id, skipping rows
        sqlite::Statement buckets;
        sqlite::Statement games;
        sqlite::Statement players;

        std::vector<PlayerEntry> page(int64_t skip, int count);
    };

    template <typename Use>
    auto read(Use&& use);
    bool writable();

    std::string path_;
    sqlite::Writer writer_;
    ConnectionPool<Reader> readers_;
};

}  // namespace leaderboard
