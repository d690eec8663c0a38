#pragma once
// The first pages of the fetch (the game asks for the newest ten) as one
// thread last read them from PostgreSQL, so that most fetches cost no
// round trip. A page answers while this instance has written nothing
// since it was read, and for MAX_AGE at most: games stored through other
// instances show within that time, as in /healthz.

#include <chrono>
#include <cstdint>
#include <unordered_map>
#include <vector>

#include "leaderboard/Storage.hpp"

namespace leaderboard::postgres {

class RecentPages {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr auto MAX_AGE = std::chrono::seconds(1);

    // The page read when `writes` of this instance had ended, if still good.
    const std::vector<PlayerEntry>* find(int64_t skip, int count, uint64_t writes, Clock::time_point now) const;
    // `readAt`: when its statement was sent.
    void keep(int64_t skip, int count, uint64_t writes, Clock::time_point readAt, std::vector<PlayerEntry> rows);

private:
    static constexpr size_t MAX_PAGES = 256;  // of the 25,600 shallow ones; past it they start again
    struct Page {
        uint64_t writes;
        Clock::time_point readAt;
        std::vector<PlayerEntry> rows;
    };
    static uint64_t key(int64_t skip, int count) {
        return (static_cast<uint64_t>(skip) << 32) | static_cast<uint32_t>(count);
    }

    std::unordered_map<uint64_t, Page> pages_;
};

}  // namespace leaderboard::postgres
