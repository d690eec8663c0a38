#include "leaderboard/RateLimiter.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <vector>

namespace leaderboard {

RateLimiter::RateLimiter(int perMinute, size_t maxClients, Clock clock)
    : capacity_(perMinute),
      perSecond_(perMinute / 60.0),
      maxPerShard_(std::max<size_t>(1, maxClients / SHARDS)),
      clock_(std::move(clock)) {}

bool RateLimiter::allow(std::string_view client) {
    if (capacity_ <= 0) return true;
    const auto now = clock_();
    Shard& shard = shards_[std::hash<std::string_view>{}(client) % SHARDS];
    std::lock_guard lock(shard.mutex);
    auto it = shard.buckets.find(std::string(client));
    if (it == shard.buckets.end()) {
        makeRoom(shard, now);
        it = shard.buckets.emplace(std::string(client), Bucket{capacity_, now}).first;
    }
    Bucket& bucket = it->second;
    refill(bucket, now);
    if (bucket.tokens < 1.0) return false;
    bucket.tokens -= 1.0;
    return true;
}

int RateLimiter::retryAfterSeconds() const {
    return perSecond_ <= 0 ? 0 : static_cast<int>(std::ceil(1.0 / perSecond_));
}

void RateLimiter::refill(Bucket& bucket, std::chrono::steady_clock::time_point now) const {
    const double seconds = std::chrono::duration<double>(now - bucket.updated).count();
    bucket.tokens = std::min(capacity_, bucket.tokens + seconds * perSecond_);
    bucket.updated = now;
}

// A full bucket holds nothing worth remembering: forgetting it gives the
// client the same allowance it has anyway. If the shard is still full (many
// busy addresses at once), the quarter of it with the most allowance left
// is forgotten: they lose the least, and a throttled client, with the
// least, stays throttled however many new addresses come by.
void RateLimiter::makeRoom(Shard& shard, std::chrono::steady_clock::time_point now) {
    if (shard.buckets.size() < maxPerShard_) return;
    for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
        refill(it->second, now);
        it = it->second.tokens >= capacity_ ? shard.buckets.erase(it) : std::next(it);
    }
    if (shard.buckets.size() < maxPerShard_) return;
    using Entry = decltype(shard.buckets)::iterator;
    std::vector<Entry> entries;
    entries.reserve(shard.buckets.size());
    for (auto it = shard.buckets.begin(); it != shard.buckets.end(); ++it) entries.push_back(it);
    const size_t forget = std::max<size_t>(1, entries.size() / 4);
    const auto most = [](const Entry& a, const Entry& b) { return a->second.tokens > b->second.tokens; };
    std::nth_element(entries.begin(), entries.begin() + static_cast<std::ptrdiff_t>(forget - 1), entries.end(), most);
    for (size_t i = 0; i < forget; ++i) shard.buckets.erase(entries[i]);
}

}  // namespace leaderboard
