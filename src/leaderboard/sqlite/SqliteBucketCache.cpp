#include "leaderboard/sqlite/SqliteBucketCache.hpp"

#include <algorithm>

namespace leaderboard::sqlite {

// A binary search: there are a thousand buckets for half a million players.
std::optional<BucketCounts::Place> BucketCounts::locate(int64_t skip) const {
    const auto end = std::upper_bound(ends.begin(), ends.end(), skip,
                                      [](int64_t s, const End& e) { return s < e.playersThrough; });
    if (end == ends.end()) return std::nullopt;
    const int64_t before = end == ends.begin() ? 0 : std::prev(end)->playersThrough;
    return Place{end->bucket, end->changedAt, skip - before};
}

BucketCache::BucketCache(size_t bucketsWithIds) : perPart_(std::max<size_t>(1, bucketsWithIds / PARTS)) {}

std::shared_ptr<const BucketCounts> BucketCache::countsAt(int64_t games) const {
    std::lock_guard lock(countsMutex_);
    return counts_ && counts_->games == games ? counts_ : nullptr;
}

// The number of stored games only grows, so the larger is the newer.
void BucketCache::keepCounts(std::shared_ptr<const BucketCounts> counts) {
    std::lock_guard lock(countsMutex_);
    if (!counts_ || counts->games > counts_->games) counts_ = std::move(counts);
}

std::shared_ptr<const BucketIds> BucketCache::ids(int64_t bucket, int64_t changedAt) const {
    const Part& p = part(bucket);
    std::lock_guard lock(p.mutex);
    const auto known = p.buckets.find(bucket);
    return known != p.buckets.end() && known->second.changedAt == changedAt ? known->second.ids : nullptr;
}

// Past the bound one bucket makes room for the next, so pages over a few
// more players than it holds still mostly find theirs.
void BucketCache::keepIds(int64_t bucket, int64_t changedAt, std::shared_ptr<const BucketIds> ids) {
    Part& p = part(bucket);
    std::lock_guard lock(p.mutex);
    const auto known = p.buckets.find(bucket);
    if (known != p.buckets.end()) {
        if (known->second.changedAt <= changedAt) known->second = {changedAt, std::move(ids)};
        return;
    }
    if (p.buckets.size() >= perPart_) p.buckets.erase(p.buckets.begin());
    p.buckets.emplace(bucket, Stamped{changedAt, std::move(ids)});
}

}  // namespace leaderboard::sqlite
