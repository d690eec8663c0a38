#include "leaderboard/postgres/PgSchema.hpp"

#include <array>
#include <string>

#include "leaderboard/Storage.hpp"

namespace leaderboard::postgres {

namespace {

// Any fixed number, the same in every instance.
constexpr const char* LOCK_SCHEMA = "SELECT pg_advisory_xact_lock(4606311)";

// Step N takes the schema from version N to N + 1. Steps are only ever
// appended.
constexpr std::array STEPS = {
    R"sql(
CREATE TABLE games (
    id BIGINT GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    user_guid TEXT NOT NULL,
    username TEXT NOT NULL,
    actions TEXT NOT NULL,
    live_days SMALLINT NOT NULL,
    live_players SMALLINT NOT NULL,
    stored_at TIMESTAMPTZ NOT NULL DEFAULT now()
);
CREATE TABLE newest_games (
    user_guid TEXT PRIMARY KEY,
    game_id BIGINT NOT NULL,
    username TEXT NOT NULL,
    actions TEXT NOT NULL
);
CREATE INDEX newest_games_by_game ON newest_games (game_id DESC);
-- The counters are spread over 32 rows and summed on reading: with one row,
-- every insert would queue for that row's lock, whatever the number of
-- instances.
CREATE TABLE statistics_shards (
    shard SMALLINT PRIMARY KEY,
    players BIGINT NOT NULL DEFAULT 0,
    survivors BIGINT NOT NULL DEFAULT 0,
    live_days_sum BIGINT NOT NULL DEFAULT 0,
    chiefs BIGINT NOT NULL DEFAULT 0
);
INSERT INTO statistics_shards (shard) SELECT generate_series(0, 31);
)sql",
    // How many players have a game, so that a fetch past the last one is
    // answered without walking the table.
    R"sql(
ALTER TABLE statistics_shards ADD COLUMN newest_players BIGINT NOT NULL DEFAULT 0;
UPDATE statistics_shards SET newest_players = (SELECT count(*) FROM newest_games) WHERE shard = 0;
)sql",
    // Players per bucket of 512 game ids (BUCKET_SHIFT), for pages at depth.
    // A trigger keeps them, as it sees the game id a player's row leaves.
    // Each change goes to a shard picked at random: every new game lands in
    // the newest bucket, whose single row would queue all submits.
    R"sql(
CREATE TABLE newest_buckets (
    bucket BIGINT NOT NULL,
    shard SMALLINT NOT NULL,
    players BIGINT NOT NULL,
    PRIMARY KEY (bucket, shard)
);
INSERT INTO newest_buckets SELECT game_id >> 9, 0, count(*) FROM newest_games GROUP BY game_id >> 9;
CREATE FUNCTION count_newest_bucket() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    pick SMALLINT := floor(random() * 32);
BEGIN
    IF TG_OP = 'UPDATE' AND OLD.game_id >> 9 = NEW.game_id >> 9 THEN
        RETURN NULL;
    END IF;
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        INSERT INTO newest_buckets VALUES (OLD.game_id >> 9, pick, -1)
        ON CONFLICT (bucket, shard) DO UPDATE SET players = newest_buckets.players - 1;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        INSERT INTO newest_buckets VALUES (NEW.game_id >> 9, pick, 1)
        ON CONFLICT (bucket, shard) DO UPDATE SET players = newest_buckets.players + 1;
    END IF;
    RETURN NULL;
END
$$;
CREATE TRIGGER newest_games_buckets AFTER INSERT OR UPDATE OF game_id OR DELETE ON newest_games
    FOR EACH ROW EXECUTE FUNCTION count_newest_bucket();
)sql",
    // A connection that names its shard (kaldora.shard) counts there: its
    // own transactions follow one another, so it waits for no other
    // connection's lock on the row. Random shards met in a third of all
    // submits at 32 connections. Others still pick at random.
    R"sql(
CREATE OR REPLACE FUNCTION count_newest_bucket() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    pick SMALLINT := coalesce(nullif(current_setting('kaldora.shard', true), '')::smallint,
                              floor(random() * 32)::smallint);
BEGIN
    IF TG_OP = 'UPDATE' AND OLD.game_id >> 9 = NEW.game_id >> 9 THEN
        RETURN NULL;
    END IF;
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        INSERT INTO newest_buckets VALUES (OLD.game_id >> 9, pick, -1)
        ON CONFLICT (bucket, shard) DO UPDATE SET players = newest_buckets.players - 1;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        INSERT INTO newest_buckets VALUES (NEW.game_id >> 9, pick, 1)
        ON CONFLICT (bucket, shard) DO UPDATE SET players = newest_buckets.players + 1;
    END IF;
    RETURN NULL;
END
$$;
)sql",
    // A version per bucket (the sum over its shards' rows), raised by every
    // change of its rows, also a player's newer game in the same bucket: an
    // instance keeps a bucket's game ids while its version stays.
    R"sql(
ALTER TABLE newest_buckets ADD COLUMN version BIGINT NOT NULL DEFAULT 0;
CREATE OR REPLACE FUNCTION count_newest_bucket() RETURNS trigger LANGUAGE plpgsql AS $$
DECLARE
    pick SMALLINT := coalesce(nullif(current_setting('kaldora.shard', true), '')::smallint,
                              floor(random() * 32)::smallint);
BEGIN
    IF TG_OP = 'UPDATE' AND OLD.game_id >> 9 = NEW.game_id >> 9 THEN
        INSERT INTO newest_buckets VALUES (NEW.game_id >> 9, pick, 0, 1)
        ON CONFLICT (bucket, shard) DO UPDATE SET version = newest_buckets.version + 1;
        RETURN NULL;
    END IF;
    IF TG_OP IN ('UPDATE', 'DELETE') THEN
        INSERT INTO newest_buckets VALUES (OLD.game_id >> 9, pick, -1, 1)
        ON CONFLICT (bucket, shard) DO UPDATE
            SET players = newest_buckets.players - 1, version = newest_buckets.version + 1;
    END IF;
    IF TG_OP IN ('INSERT', 'UPDATE') THEN
        INSERT INTO newest_buckets VALUES (NEW.game_id >> 9, pick, 1, 1)
        ON CONFLICT (bucket, shard) DO UPDATE
            SET players = newest_buckets.players + 1, version = newest_buckets.version + 1;
    END IF;
    RETURN NULL;
END
$$;
)sql",
};

int64_t currentVersion(Connection& db) {
    db.exec("CREATE TABLE IF NOT EXISTS kaldora_schema (version INTEGER NOT NULL)");
    const Result version = db.exec("SELECT version FROM kaldora_schema");
    if (version.rows() > 0) return version.integer(0, 0);
    db.exec("INSERT INTO kaldora_schema VALUES (0)");
    return 0;
}

}  // namespace

void migrate(Connection& db) {
    db.exec("BEGIN");
    try {
        db.exec(LOCK_SCHEMA);
        const int64_t version = currentVersion(db);
        if (version > static_cast<int64_t>(STEPS.size())) {
            throw StorageError("the database has schema version " + std::to_string(version) +
                               ", newer than this program's " + std::to_string(STEPS.size()));
        }
        for (auto step = static_cast<size_t>(version); step < STEPS.size(); ++step) db.exec(STEPS[step]);
        db.exec("UPDATE kaldora_schema SET version = " + std::to_string(STEPS.size()));
        db.exec("COMMIT");
    } catch (...) {
        try {
            if (db.usable()) db.exec("ROLLBACK");
        } catch (const StorageError&) {
            // the first error is the one worth reporting
        }
        throw;
    }
}

}  // namespace leaderboard::postgres
