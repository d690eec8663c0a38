#pragma once
// The open connections counted per client address, so that one address
// cannot take the whole table: past its share its new connections are
// closed at once. Touched when a connection opens and when it closes,
// never per request.

#include <cstddef>
#include <mutex>
#include <string>
#include <unordered_map>

namespace leaderboard {

class ConnectionTable {
public:
    // `perAddress` 0: no share.
    explicit ConnectionTable(size_t perAddress) : perAddress_(perAddress) {}

    // Counts a connection of `address`; false (and nothing counted) when the
    // address holds its share already. A `capped` false (a trusted proxy,
    // which carries many clients) is never refused.
    bool open(const std::string& address, bool capped);
    void close(const std::string& address);
    size_t size() const;

private:
    const size_t perAddress_;
    mutable std::mutex mutex_;
    std::unordered_map<std::string, size_t> byAddress_;
    size_t open_ = 0;
};

}  // namespace leaderboard
