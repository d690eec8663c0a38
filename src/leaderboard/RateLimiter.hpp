#pragma once
// Requests per minute per client address, as a token bucket: a client may
// spend a whole minute's allowance at once and then gets it back evenly.

#include <array>
#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

namespace leaderboard {

class RateLimiter {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // perMinute 0: every request is allowed. At most about `maxClients`
    // addresses are remembered.
    explicit RateLimiter(int perMinute, size_t maxClients = 100'000,
                         Clock clock = [] { return std::chrono::steady_clock::now(); });

    // Takes one request from the client's allowance; false when none is left.
    bool allow(std::string_view client);

    // Whole seconds until the next request would be allowed again.
    int retryAfterSeconds() const;

private:
    struct Bucket {
        double tokens;
        std::chrono::steady_clock::time_point updated;
    };
    struct Shard {
        std::mutex mutex;
        std::unordered_map<std::string, Bucket> buckets;
    };
    static constexpr size_t SHARDS = 16;

    void refill(Bucket& bucket, std::chrono::steady_clock::time_point now) const;
    void makeRoom(Shard& shard, std::chrono::steady_clock::time_point now);

    const double capacity_;
    const double perSecond_;
    const size_t maxPerShard_;
    const Clock clock_;
    std::array<Shard, SHARDS> shards_;
};

}  // namespace leaderboard
