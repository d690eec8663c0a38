#pragma once
// The PostgreSQL schema, versioned in the table kaldora_schema.

#include "leaderboard/PgDb.hpp"

namespace leaderboard::postgres {

inline constexpr int STATISTICS_SHARDS = 32;

// Brings the schema up to this program's version in one transaction. An
// advisory lock lets several instances start against one server at once.
void migrate(Connection& db);

}  // namespace leaderboard::postgres
