/*
 * Answers from memory which game is a player's newest, confirming each hit with one row read. load
 * fills known_ from the table, and set records the open transaction's changes in pending_. keep
 * merges those after a commit; drop forgets them after a rollback.
 */
#include "leaderboard/sqlite/SqliteNewestIds.hpp"

#include <functional>
#include <optional>

namespace leaderboard::sqlite {

uint64_t NewestIds::defaultHash(std::string_view guid) { return std::hash<std::string_view>{}(guid); }

NewestIds::NewestIds(Database& db, Hash hash)
    : hash_(hash),
      all_(db.prepare("SELECT game_id, user_guid FROM newest_games")),
      guidOf_(db.prepare("SELECT user_guid = ?2 FROM newest_games WHERE game_id = ?1")),
      scan_(db.prepare("SELECT game_id FROM newest_games WHERE user_guid = ?1")) {}

// A hash seen twice keeps its first player; the other is found by a scan.
void NewestIds::load(size_t players) {
    ResetOnExit reset(all_);
    known_.clearFor(players);
    pending_.clear();
    while (all_.step()) known_.tryInsert(hash_(all_.columnText(1)), all_.columnInt(0));
}

NewestIds::Found NewestIds::find(std::string_view guid) {
    const uint64_t hash = hash_(guid);
    std::optional<int64_t> gameId;
    // The open transaction's id wins: the one in known_ may name a row it has already replaced.
    if (const auto entry = pending_.find(hash); entry != pending_.end()) gameId = entry->second;
    else gameId = known_.find(hash);
    // No entry means no player with this hash has a game, so no query is run; this holds only once
    // load has run.
    if (!gameId) return {};
    if (holds(*gameId, guid)) return {*gameId, true};
    return {scan(guid), false};
}

void NewestIds::set(std::string_view guid, int64_t gameId, bool keyed) {
    // When not keyed, the entry stays with the other player and this one is still found by scan.
    if (keyed) pending_[hash_(guid)] = gameId;
}

void NewestIds::keep() {
    for (const auto& [hash, gameId] : pending_) known_.assign(hash, gameId);
    pending_.clear();
}

bool NewestIds::holds(int64_t gameId, std::string_view guid) {
    ResetOnExit reset(guidOf_);
    guidOf_.bind(1, gameId).bind(2, guid);
    return guidOf_.step() && guidOf_.columnInt(0) == 1;
}

int64_t NewestIds::scan(std::string_view guid) {
    ResetOnExit reset(scan_);
    scan_.bind(1, guid);
    return scan_.step() ? scan_.columnInt(0) : 0;
}

}  // namespace leaderboard::sqlite
