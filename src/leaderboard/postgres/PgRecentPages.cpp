/*
 * Looks pages up by skip and count and stores them; a pointer from find() must not be used after
 * the next keep().
 */
#include "leaderboard/postgres/PgRecentPages.hpp"

#include <utility>

namespace leaderboard::postgres {

const std::vector<PlayerEntry>* RecentPages::find(int64_t skip, int count, uint64_t writes, Clock::time_point now) const {
    const auto known = pages_.find(key(skip, count));
    if (known == pages_.end() || known->second.writes != writes || now - known->second.readAt >= MAX_AGE) return nullptr;
    return &known->second.rows;
}

void RecentPages::keep(int64_t skip, int count, uint64_t writes, Clock::time_point readAt, std::vector<PlayerEntry> rows) {
    // Rereading a page already held replaces it alone; only a new page empties a full map.
    if (pages_.size() >= MAX_PAGES && !pages_.contains(key(skip, count))) pages_.clear();
    pages_.insert_or_assign(key(skip, count), Page{writes, readAt, std::move(rows)});
}

}  // namespace leaderboard::postgres
