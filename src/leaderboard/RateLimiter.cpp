#include "leaderboard/RateLimiter.hpp"

#include <algorithm>
#include <cmath>
#include <iterator>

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
// busy addresses at once), it starts afresh so memory stays bounded.
void RateLimiter::makeRoom(Shard& shard, std::chrono::steady_clock::time_point now) {
    if (shard.buckets.size() < maxPerShard_) return;
    for (auto it = shard.buckets.begin(); it != shard.buckets.end();) {
        refill(it->second, now);
        it = it->second.tokens >= capacity_ ? shard.buckets.erase(it) : std::next(it);
    }
    if (shard.buckets.size() >= maxPerShard_) shard.buckets.clear();
}

}  // namespace leaderboard
