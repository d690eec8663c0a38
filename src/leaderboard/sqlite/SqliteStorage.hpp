#pragma once
// Storage in one SQLite file (WAL): one writer connection with group
// commit, a reader connection for each thread that reads, which never
// waits for the writer nor for another thread; what they know of the
// bucket counts for deep pages they share.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "leaderboard/PerThread.hpp"
#include "leaderboard/sqlite/SqliteBucketCache.hpp"
#include "leaderboard/sqlite/SqliteDb.hpp"
#include "leaderboard/sqlite/SqliteWriter.hpp"
#include "leaderboard/Storage.hpp"

namespace leaderboard {

class SqliteStorage : public Storage {
public:
    SqliteStorage(const std::string& path, const Settings& settings, const StorageNote& note = {});

    Statistics store(const Submission& game) override;
    void storeLater(const Submission& game, Stored done) override;
    std::vector<PlayerEntry> newestPlayers(int64_t skip, int count) override;
    StorageHealth health() override;

private:
    struct Reader {
        Reader(const std::string& path, int busyTimeoutMs, sqlite::BucketCache& cache);
        sqlite::Database db;
        sqlite::Statement begin;  // the statements of a deep page share one snapshot
        sqlite::Statement commit;
        sqlite::Statement newest;  // from the top, skipping rows
        sqlite::Statement newestBelow;  // below a game id, skipping rows
        sqlite::Statement newestFrom;  // from a game id down
        sqlite::Statement newestFromChecked;  // the same while a number of games is stored
        sqlite::Statement idsInBucket;
        sqlite::Statement buckets;
        sqlite::Statement games;
        sqlite::Statement counters;
        sqlite::BucketCache& cache;  // shared by all readers
        // The bucket counts this reader used last: while the number of
        // stored games stays theirs, so do they.
        std::shared_ptr<const sqlite::BucketCounts> counts;

        std::vector<PlayerEntry> rows(sqlite::Statement& query, int64_t skip, int count, int64_t below);
        std::vector<PlayerEntry> deepPage(int64_t skip, int count);
        std::vector<PlayerEntry> rememberedPage(int64_t skip, int count);
        // In the snapshot that has `stored` games.
        void countsAt(int64_t stored);
        std::shared_ptr<const sqlite::BucketIds> idsIn(const sqlite::BucketCounts::Place& place);
    };

    bool writable();

    std::string path_;
    sqlite::Writer writer_;
    sqlite::BucketCache buckets_;
    PerThread<Reader> readers_;
};

}  // namespace leaderboard
