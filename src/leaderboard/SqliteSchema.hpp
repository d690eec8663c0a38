#pragma once
// The SQLite schema, versioned by PRAGMA user_version.

#include "leaderboard/SqliteDb.hpp"

namespace leaderboard::sqlite {

// Brings the schema up to this program's version in one transaction;
// a database made by a newer program raises StorageError.
void migrate(Database& db);

}  // namespace leaderboard::sqlite
