#pragma once
// Which game is each player's newest, as the writer knows it. Rows of
// newest_games are found by game id, so the table needs no index on the
// player's id: its random keys cost a page written for nearly every game.
// The ids are kept by a hash of the player's id, and a hit is checked
// against the row, so two players sharing a hash cost a scan for the one
// that does not own the entry, never a wrong row. Changes of the open
// transaction are kept apart until it commits.

#include <tsl/robin_map.h>

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "leaderboard/sqlite/ShardedIdMap.hpp"
#include "leaderboard/sqlite/SqliteDb.hpp"

namespace leaderboard::sqlite {

class NewestIds {
public:
    struct Found {
        int64_t gameId = 0;  // 0: the player has no game
        bool keyed = true;  // whether the hash's entry is this player's (or free)
    };

    using Hash = uint64_t (*)(std::string_view guid);

    // `hash` is for tests that make players share hashes.
    explicit NewestIds(Database& db, Hash hash = defaultHash);
    static uint64_t defaultHash(std::string_view guid);

    // Reads every player's newest game id (within a transaction); there
    // are about `players` of them.
    void load(size_t players = 0);
    Found find(std::string_view guid);
    // The player's newest game is now `gameId`, in the open transaction.
    void set(std::string_view guid, int64_t gameId, bool keyed);
    // The open transaction committed, or rolled back.
    void keep();
    void drop() { pending_.clear(); }

private:
    bool holds(int64_t gameId, std::string_view guid);
    int64_t scan(std::string_view guid);

    Hash hash_;
    Statement all_;
    Statement guidOf_;
    Statement scan_;
    // Hash of the player's id: game id. Flat tables: a node per player
    // cost a cache miss on every look-up and an allocation on every insert.
    ShardedIdMap known_;
    tsl::robin_map<uint64_t, int64_t> pending_;  // a batch's few
};

}  // namespace leaderboard::sqlite
