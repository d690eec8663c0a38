#pragma once
// Storage in one SQLite file (WAL): one writer connection with group
// commit, a reader connection for each thread that reads, which never
// waits for the writer nor for another thread.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "leaderboard/PerThread.hpp"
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
        Reader(const std::string& path, int busyTimeoutMs);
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
        // The bucket counts (bucket, players; newest first) as they were
        // when `bucketsAt` games were stored: each game stored changes that
        // number, so while it stays, so do the counts.
        int64_t bucketsAt = -1;
        struct BucketEnd {
            int64_t bucket;
            int64_t playersThrough;  // in this bucket and the newer ones
        };
        std::vector<BucketEnd> bucketEnds;
        // The game ids (newest first) of the buckets read since then, so a
        // page starts at its first row instead of skipping up to it. Kept as
        // offsets in their bucket: two bytes an id instead of eight.
        using BucketIds = std::vector<uint16_t>;
        std::unordered_map<int64_t, BucketIds> bucketIds;

        std::vector<PlayerEntry> rows(sqlite::Statement& query, int64_t skip, int count, int64_t below);
        std::vector<PlayerEntry> deepPage(int64_t skip, int count);
        std::vector<PlayerEntry> rememberedPage(int64_t skip, int count);
        void loadBuckets(int64_t games);
        struct Place {
            int64_t bucket;
            int64_t skip;  // within the bucket
        };
        // Where the page that skips `skip` players starts (none: past the end).
        std::optional<Place> locate(int64_t skip) const;
        const BucketIds& idsIn(int64_t bucket);
    };

    bool writable();

    std::string path_;
    sqlite::Writer writer_;
    PerThread<Reader> readers_;
};

}  // namespace leaderboard
