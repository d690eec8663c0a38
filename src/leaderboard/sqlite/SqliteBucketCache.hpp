#pragma once
// What the SQLite readers know of the bucket counts, shared by all of
// them: the counts as of a number of stored games, and each bucket's game
// ids as of the last write that changed that bucket. A write touches the
// newest bucket and the buckets its players' older games leave, so the
// ids of every other bucket stay good across it: a reader checks a
// bucket's stamp (the number of games stored by the write that last
// changed it) against the counts of its own snapshot.

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <unordered_map>
#include <vector>

namespace leaderboard::sqlite {

struct BucketCounts {
    struct End {
        int64_t bucket;
        int64_t playersThrough;  // in this bucket and the newer ones
        int64_t changedAt;       // the bucket's stamp
    };
    struct Place {
        int64_t bucket;
        int64_t changedAt;
        int64_t skip;  // within the bucket
    };

    int64_t games = -1;  // stored when these counts were read
    std::vector<End> ends;  // newest bucket first

    // Where the page that skips `skip` players starts (none: past the end).
    std::optional<Place> locate(int64_t skip) const;
};

// A bucket's game ids, newest first, as offsets in their bucket: two bytes
// an id instead of eight.
using BucketIds = std::vector<uint16_t>;

class BucketCache {
public:
    // Room for the ids of this many buckets (a KiB each at most).
    explicit BucketCache(size_t bucketsWithIds);

    // The counts last kept, if they are those of `games` stored games.
    std::shared_ptr<const BucketCounts> countsAt(int64_t games) const;
    // Keeps counts read from a snapshot, unless newer ones are kept.
    void keepCounts(std::shared_ptr<const BucketCounts> counts);

    // The bucket's ids as of its stamp, if kept.
    std::shared_ptr<const BucketIds> ids(int64_t bucket, int64_t changedAt) const;
    void keepIds(int64_t bucket, int64_t changedAt, std::shared_ptr<const BucketIds> ids);

private:
    static constexpr size_t PARTS = 64;  // locks, so readers seldom meet on one
    struct Stamped {
        int64_t changedAt;
        std::shared_ptr<const BucketIds> ids;
    };
    struct Part {
        mutable std::mutex mutex;
        std::unordered_map<int64_t, Stamped> buckets;
    };
    Part& part(int64_t bucket) const { return parts_[static_cast<uint64_t>(bucket) % PARTS]; }

    const size_t perPart_;
    mutable std::mutex countsMutex_;
    std::shared_ptr<const BucketCounts> counts_;
    mutable std::array<Part, PARTS> parts_;
};

}  // namespace leaderboard::sqlite
