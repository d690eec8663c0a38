/*
 * Keeps a count per address and a total in step under one mutex; each successful open() needs one
 * close() with the same address.
 */
#include "leaderboard/http/ConnectionTable.hpp"

namespace leaderboard {

bool ConnectionTable::open(const std::string& address, bool capped) {
    std::lock_guard lock(mutex_);
    size_t& count = byAddress_[address];
    // A refusal needs a count of at least 1, so it never leaves behind the zero entry operator[]
    // creates.
    if (capped && perAddress_ > 0 && count >= perAddress_) return false;
    ++count;
    ++open_;
    return true;
}

void ConnectionTable::close(const std::string& address) {
    std::lock_guard lock(mutex_);
    const auto it = byAddress_.find(address);
    if (it == byAddress_.end()) return;
    --open_;
    if (--it->second == 0) byAddress_.erase(it);
}

size_t ConnectionTable::size() const {
    std::lock_guard lock(mutex_);
    return open_;
}

}  // namespace leaderboard
