#pragma once
// The SQLite schema, versioned by PRAGMA user_version.

#include "leaderboard/sqlite/SqliteDb.hpp"

namespace leaderboard::sqlite {

// The newest games are counted per bucket of 2^9 consecutive game ids
// (newest_buckets), so that a page deep in the fetch is found by summing
// a few hundred counts and skipping within one bucket, instead of walking
// every row before it. The schema's SQL uses the same shift.
inline constexpr int BUCKET_SHIFT = 9;

// Brings the schema up to this program's version in one transaction;
// a database made by a newer program raises StorageError.
void migrate(Database& db);

}  // namespace leaderboard::sqlite
