#pragma once
// Storage in PostgreSQL, for several service instances behind a load
// balancer: each instance keeps a pool of connections; a game and its share
// of the statistics go in with one statement, so one round trip and one
// transaction per submit.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "leaderboard/postgres/ConnectionPool.hpp"
#include "leaderboard/postgres/PgDb.hpp"
#include "leaderboard/postgres/PgRecentPages.hpp"
#include "leaderboard/PerThread.hpp"
#include "leaderboard/Storage.hpp"

namespace leaderboard {

class PgStorage : public Storage {
public:
    PgStorage(const std::string& url, const Settings& settings);

    Statistics store(const Submission& game) override;
    // The first pages come from what this thread read last while it is
    // good (RecentPages): at most a second old, and never older than this
    // instance's last write.
    std::vector<PlayerEntry> newestPlayers(int64_t skip, int count) override;
    // The last check's answer for up to HEALTH_TTL, so that a load
    // balancer's checks, or a flood of /healthz, cost one round trip a
    // second at most while nothing is stored; a write of this instance,
    // failed or not, makes the next call check again, even while another
    // check runs (another instance's games show within the second).
    StorageHealth health() override;

    static constexpr auto HEALTH_TTL = std::chrono::seconds(1);

private:
    StorageHealth checkHealth();
    using Retry = ConnectionPool<postgres::Connection>::Retry;

    // The players per bucket (newest first) as they were when `games`
    // games were stored: each game stored changes that number. With each
    // bucket its version, which tells whether its game ids known from
    // before still hold.
    struct Buckets {
        struct Count {
            int64_t bucket;
            int64_t players;
            int64_t version;
        };
        struct Place {
            int64_t bucket;  // -1: the page is past the last player
            int64_t offset;  // the rows before the page's first row in it
            int64_t version;
        };
        int64_t games = -1;
        std::vector<Count> counts;

        // The bucket that holds the page's first row.
        Place locate(int64_t skip) const;
    };
    // The game ids (newest first) of the buckets paged into, so a page
    // starts at its first row instead of skipping up to it.
    struct VersionedIds {
        int64_t version;
        std::shared_ptr<const std::vector<int64_t>> ids;
    };
    using Page = std::optional<std::vector<PlayerEntry>>;  // none: games were stored since the counts

    // Newer counts than `seen` (none: any).
    std::shared_ptr<const Buckets> loadBuckets(postgres::Connection& db, const Buckets* seen);
    static std::shared_ptr<Buckets> readBuckets(postgres::Connection& db);
    std::shared_ptr<const std::vector<int64_t>> idsIn(postgres::Connection& db, int64_t bucket, int64_t version);
    std::vector<PlayerEntry> shallowPage(int64_t skip, int count);
    std::vector<PlayerEntry> deepPage(postgres::Connection& db, int64_t skip, int count);
    Page pageFrom(postgres::Connection& db, const Buckets& buckets, int64_t skip, int count);
    Page pageBelow(postgres::Connection& db, const Buckets& buckets, int64_t skip, int count, bool checked);

    template <typename Use>
    auto withConnection(Use&& use, Retry retry);
    // Keeps track of whether writes fail.
    template <typename Use>
    auto write(Use&& use);

    ConnectionPool<postgres::Connection> pool_;
    std::atomic<bool> failing_ = false;
    std::atomic<bool> lastingFailure_ = false;
    std::mutex healthMutex_;
    std::optional<StorageHealth> health_;
    std::chrono::steady_clock::time_point healthAt_;
    uint64_t healthWrites_ = 0;  // writes ended before health_'s check began
    int checksRunning_ = 0;
    std::atomic<uint64_t> writesDone_ = 0;  // this instance's writes ended, failed or not
    std::mutex bucketsMutex_;
    std::condition_variable bucketsLoaded_;
    bool loadingBuckets_ = false;
    std::shared_ptr<const Buckets> buckets_;  // the last read, shared by all connections
    std::mutex idsMutex_;
    std::unordered_map<int64_t, VersionedIds> ids_;  // by bucket
    PerThread<postgres::RecentPages> recentPages_{[] { return std::make_unique<postgres::RecentPages>(); }};
};

}  // namespace leaderboard
