#include "leaderboard/sqlite/SqliteSchema.hpp"

#include <array>
#include <string>

#include "leaderboard/Storage.hpp"

namespace leaderboard::sqlite {

namespace {

// Step N takes the schema from version N to N + 1. Steps are only ever
// appended.
constexpr std::array STEPS = {
    R"sql(
CREATE TABLE games (
    id INTEGER PRIMARY KEY,
    user_guid TEXT NOT NULL,
    username TEXT NOT NULL,
    actions TEXT NOT NULL,
    live_days INTEGER NOT NULL,
    live_players INTEGER NOT NULL,
    stored_at TEXT NOT NULL DEFAULT (strftime('%Y-%m-%dT%H:%M:%fZ', 'now'))
);
-- The newest game of each player, keyed by that game's id so that the fetch
-- walks the table backwards and stops after the page.
CREATE TABLE newest_games (
    game_id INTEGER PRIMARY KEY,
    user_guid TEXT NOT NULL UNIQUE,
    username TEXT NOT NULL,
    actions TEXT NOT NULL
);
-- One row: writes are serialised through one connection anyway.
CREATE TABLE statistics (
    id INTEGER PRIMARY KEY CHECK (id = 1),
    players INTEGER NOT NULL,
    survivors INTEGER NOT NULL,
    live_days_sum INTEGER NOT NULL,
    chiefs INTEGER NOT NULL
);
INSERT INTO statistics VALUES (1, 0, 0, 0, 0);
)sql",
    // How many players have a game, so that a fetch past the last one is
    // answered without walking the table.
    R"sql(
ALTER TABLE statistics ADD COLUMN newest_players INTEGER NOT NULL DEFAULT 0;
UPDATE statistics SET newest_players = (SELECT count(*) FROM newest_games) WHERE id = 1;
)sql",
    // Players per bucket of game ids (BUCKET_SHIFT), for pages at depth.
    R"sql(
CREATE TABLE newest_buckets (
    bucket INTEGER PRIMARY KEY,
    players INTEGER NOT NULL
);
INSERT INTO newest_buckets SELECT game_id >> 9, count(*) FROM newest_games GROUP BY game_id >> 9;
)sql",
    // Without the index on the player's id: the writer knows each player's
    // newest game id, and the index's random keys cost a page per game.
    // SQLite drops a UNIQUE constraint only by copying the table.
    R"sql(
CREATE TABLE newest_games_copy (
    game_id INTEGER PRIMARY KEY,
    user_guid TEXT NOT NULL,
    username TEXT NOT NULL,
    actions TEXT NOT NULL
);
INSERT INTO newest_games_copy SELECT game_id, user_guid, username, actions FROM newest_games;
DROP TABLE newest_games;
ALTER TABLE newest_games_copy RENAME TO newest_games;
)sql",
    // The number of games stored by the write that last changed a bucket,
    // so that readers keep the ids of the buckets a write leaves alone.
    R"sql(
ALTER TABLE newest_buckets ADD COLUMN changed_at INTEGER NOT NULL DEFAULT 0;
)sql",
};

}  // namespace

void migrate(Database& db) {
    db.exec("BEGIN IMMEDIATE");
    try {
        const int64_t version = db.queryInt("PRAGMA user_version");
        if (version > static_cast<int64_t>(STEPS.size())) {
            throw StorageError("the database has schema version " + std::to_string(version) +
                               ", newer than this program's " + std::to_string(STEPS.size()));
        }
        for (auto step = static_cast<size_t>(version); step < STEPS.size(); ++step) db.exec(STEPS[step]);
        db.exec("PRAGMA user_version = " + std::to_string(STEPS.size()));
        db.exec("COMMIT");
    } catch (...) {
        db.rollbackQuietly();
        throw;
    }
}

}  // namespace leaderboard::sqlite
