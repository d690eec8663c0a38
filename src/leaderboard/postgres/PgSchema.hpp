#pragma once
// The PostgreSQL schema, versioned in the table kaldora_schema.

#include "leaderboard/postgres/PgDb.hpp"

namespace leaderboard::postgres {

inline constexpr int STATISTICS_SHARDS = 32;
// Players are counted per bucket of 2^BUCKET_SHIFT consecutive game ids,
// each bucket spread over STATISTICS_SHARDS rows.
inline constexpr int BUCKET_SHIFT = 9;

// Brings the schema up to this program's version in one transaction. An
// advisory lock lets several instances start against one server at once.
void migrate(Connection& db);

}  // namespace leaderboard::postgres
