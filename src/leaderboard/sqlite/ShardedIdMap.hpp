#pragma once
// A player-hash to game-id table in PARTS open-addressing tables, picked
// by the hash's top bits (each table places by its low bits). A table
// that fills up rehashes itself only: one insert moves at most a
// 1/PARTS share of the entries, where one table for all of them stopped
// every submit for about 60 ms per million players at each doubling.

#include <tsl/robin_map.h>

#include <array>
#include <cstdint>
#include <memory>
#include <optional>

namespace leaderboard::sqlite {

class ShardedIdMap {
public:
    static constexpr int PART_BITS = 10;
    static constexpr size_t PARTS = size_t{1} << PART_BITS;

    ShardedIdMap() : parts_(std::make_unique<std::array<Part, PARTS>>()) {}

    std::optional<int64_t> find(uint64_t hash) const {
        const Part& p = part(hash);
        const auto it = p.find(hash);
        if (it == p.end()) return std::nullopt;
        return it->second;
    }
    // Keeps the first id of a hash seen twice.
    void tryInsert(uint64_t hash, int64_t gameId) { part(hash).try_emplace(hash, gameId); }
    void assign(uint64_t hash, int64_t gameId) { part(hash).insert_or_assign(hash, gameId); }
    // Room for `entries` in all, spread evenly, so a load grows nothing.
    void clearFor(size_t entries) {
        for (Part& p : *parts_) {
            p.clear();
            p.reserve(entries / PARTS + 1);
        }
    }

private:
    using Part = tsl::robin_map<uint64_t, int64_t>;

    Part& part(uint64_t hash) { return (*parts_)[hash >> (64 - PART_BITS)]; }
    const Part& part(uint64_t hash) const { return (*parts_)[hash >> (64 - PART_BITS)]; }

    std::unique_ptr<std::array<Part, PARTS>> parts_;
};

}  // namespace leaderboard::sqlite
