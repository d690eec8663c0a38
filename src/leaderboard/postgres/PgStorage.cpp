#include "leaderboard/postgres/PgStorage.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <random>

#include "leaderboard/postgres/PgSchema.hpp"

namespace leaderboard {

namespace {

// The sums read the snapshot from before this statement's own update (a
// data-modifying WITH is not visible to the main query), so the game's own
// share is added on top.
constexpr const char* STORE_GAME = R"sql(
WITH game AS (
    INSERT INTO games (user_guid, username, actions, live_days, live_players)
    VALUES ($1::text, $2::text, $3::text, $4::smallint, $5::smallint)
    RETURNING id
), newest AS (
    INSERT INTO newest_games (user_guid, game_id, username, actions)
    SELECT $1::text, id, $2::text, $3::text FROM game
    ON CONFLICT (user_guid) DO UPDATE
        SET game_id = EXCLUDED.game_id, username = EXCLUDED.username, actions = EXCLUDED.actions
        WHERE newest_games.game_id < EXCLUDED.game_id
    RETURNING (xmax = 0) AS added  -- a new row, not an update of the player's row
), counted AS (
    UPDATE statistics_shards
    SET players = players + 1, survivors = survivors + $6::int,
        live_days_sum = live_days_sum + $4::smallint, chiefs = chiefs + $7::int,
        newest_players = newest_players + (SELECT count(*) FROM newest WHERE added)
    WHERE shard = current_setting('kaldora.shard')::smallint
)
SELECT sum(players) + 1, sum(survivors) + $6::int, sum(live_days_sum) + $4::smallint, sum(chiefs) + $7::int
FROM statistics_shards
)sql";

constexpr const char* NEWEST_PLAYERS =
    "SELECT user_guid, username, actions FROM newest_games ORDER BY game_id DESC LIMIT $1::bigint OFFSET $2::bigint";

// A deep page starts below the bucket that holds its first row, found from
// bucket counts this instance keeps. The first column says how many games
// were stored: when that is not the number the counts were read at ($4),
// the page is not read (a null row), since the counts may be out of date;
// $4 < 0 reads it anyway.
constexpr const char* NEWEST_PLAYERS_BELOW = R"sql(
SELECT k.games, g.user_guid, g.username, g.actions
FROM (SELECT coalesce(sum(players), 0) AS games FROM statistics_shards) k
LEFT JOIN LATERAL (
    SELECT user_guid, username, actions FROM newest_games
    WHERE game_id < $3::bigint AND ($4::bigint < 0 OR k.games = $4::bigint)
    ORDER BY game_id DESC LIMIT $1::bigint OFFSET $2::bigint
) g ON true
)sql";
// The same from a game id down, and the ids of one bucket's players.
constexpr const char* NEWEST_PLAYERS_FROM = R"sql(
SELECT k.games, g.user_guid, g.username, g.actions
FROM (SELECT coalesce(sum(players), 0) AS games FROM statistics_shards) k
LEFT JOIN LATERAL (
    SELECT user_guid, username, actions FROM newest_games
    WHERE game_id <= $2::bigint AND k.games = $3::bigint
    ORDER BY game_id DESC LIMIT $1::bigint
) g ON true
)sql";
// A bucket's ids with its version, in one snapshot.
constexpr const char* IDS_IN_BUCKET = R"sql(
SELECT v.version, n.game_id
FROM (SELECT coalesce(sum(version), 0) AS version FROM newest_buckets WHERE bucket = $3::bigint) v
LEFT JOIN LATERAL (
    SELECT game_id FROM newest_games
    WHERE game_id >= $1::bigint AND game_id < $2::bigint
    ORDER BY game_id DESC
) n ON true
)sql";
constexpr const char* BUCKET_COUNTS = R"sql(
SELECT (SELECT coalesce(sum(players), 0) FROM statistics_shards), bucket, sum(players), sum(version)
FROM newest_buckets GROUP BY bucket HAVING sum(players) > 0 ORDER BY bucket DESC
)sql";
// Skipping up to a bucket's worth of rows costs no more than finding them.
constexpr int64_t SHALLOW_SKIP = int64_t{1} << postgres::BUCKET_SHIFT;
// The ids of this many buckets at most are kept, for all connections
// (16 MiB, all of them up to two million players).
constexpr size_t MAX_BUCKETS_WITH_IDS = 4096;

constexpr const char* COUNT_GAMES = "SELECT coalesce(sum(players), 0) FROM statistics_shards";

// A write that changes nothing, to tell whether writes work again.
constexpr const char* PROBE_WRITE = "UPDATE statistics_shards SET players = players WHERE shard = 0";

int randomShard() {
    thread_local std::minstd_rand engine{std::random_device{}()};
    return std::uniform_int_distribution<int>(0, postgres::STATISTICS_SHARDS - 1)(engine);
}

// Each connection counts its games in a shard of its own (the pool's
// connections take the shards in turn, from a random one so that several
// instances spread out): rows two transactions both update make one wait
// for the other's commit.
int nextShard() {
    static std::atomic<int> next{randomShard()};
    return next++ % postgres::STATISTICS_SHARDS;
}

std::unique_ptr<postgres::Connection> connect(const std::string& url) {
    auto db = std::make_unique<postgres::Connection>(url);
    // A stuck server must not hold the worker threads for ever.
    db->exec("SET statement_timeout = '10s'");
    db->exec("SET kaldora.shard = " + std::to_string(nextShard()));
    db->prepare("store_game", STORE_GAME);
    db->prepare("newest_players", NEWEST_PLAYERS);
    db->prepare("newest_players_below", NEWEST_PLAYERS_BELOW);
    db->prepare("newest_players_from", NEWEST_PLAYERS_FROM);
    db->prepare("ids_in_bucket", IDS_IN_BUCKET);
    db->prepare("bucket_counts", BUCKET_COUNTS);
    db->prepare("count_games", COUNT_GAMES);
    db->prepare("probe_write", PROBE_WRITE);
    return db;
}

// The rows of a page read with the number of games: a null row is no row.
std::vector<PlayerEntry> pageRows(const postgres::Result& r) {
    std::vector<PlayerEntry> players;
    for (int i = 0; i < r.rows(); ++i) {
        if (!r.isNull(i, 1)) players.push_back({r.text(i, 1), r.text(i, 2), r.text(i, 3)});
    }
    return players;
}

}  // namespace

PgStorage::PgStorage(const std::string& url, const Settings& settings)
    : pool_(static_cast<size_t>(settings.pgConnections), [url] { return connect(url); },
            [](postgres::Connection& c) { return c.stillOpen(); }, [](const postgres::Connection& c) { return c.usable(); }) {
    postgres::Connection first(url);
    postgres::migrate(first);
}

template <typename Use>
auto PgStorage::withConnection(Use&& use, Retry retry) {
    return pool_.with(std::forward<Use>(use), retry);
}

template <typename Use>
auto PgStorage::write(Use&& use) {
    try {
        auto result = withConnection(std::forward<Use>(use), Retry::No);
        failing_ = false;
        // The game count changed: a game's own statistics need not count
        // the games committed beside it on other connections.
        ++writesDone_;
        return result;
    } catch (const StorageError& e) {
        lastingFailure_ = e.lasting();
        failing_ = true;
        ++writesDone_;
        throw;
    }
}

Statistics PgStorage::store(const Submission& game) {
    const std::array<std::string, 7> params = {
        game.userGuid,
        game.username,
        game.actions,
        std::to_string(game.liveDays),
        std::to_string(game.livePlayers),
        game.survived() ? "1" : "0",
        game.hidFood() ? "1" : "0",
    };
    const Statistics statistics = write([&](postgres::Connection& db) {
        const postgres::Result r = db.run("store_game", params);
        return Statistics{r.integer(0, 0), r.integer(0, 1), r.integer(0, 2), r.integer(0, 3)};
    });
    return statistics;
}

PgStorage::Buckets::Place PgStorage::Buckets::locate(int64_t skip) const {
    for (const Count& c : counts) {
        if (skip < c.players) return {c.bucket, skip, c.version};
        skip -= c.players;
    }
    return {-1, 0, 0};
}

// One connection reads the counts for all: after a write every
// connection's next deep page finds them out of date at once, and each
// reading them (buckets times shards rows) cost more than the pages. A
// caller whose counts were replaced meanwhile takes the new ones.
std::shared_ptr<const PgStorage::Buckets> PgStorage::loadBuckets(postgres::Connection& db, const Buckets* seen) {
    std::unique_lock lock(bucketsMutex_);
    bucketsLoaded_.wait(lock, [&] { return !loadingBuckets_; });
    if (buckets_ && buckets_.get() != seen) return buckets_;
    loadingBuckets_ = true;
    lock.unlock();
    std::shared_ptr<Buckets> buckets;
    try {
        buckets = readBuckets(db);
    } catch (...) {
        lock.lock();
        loadingBuckets_ = false;
        bucketsLoaded_.notify_all();
        throw;
    }
    lock.lock();
    buckets_ = buckets;
    loadingBuckets_ = false;
    bucketsLoaded_.notify_all();
    return buckets;
}

std::shared_ptr<PgStorage::Buckets> PgStorage::readBuckets(postgres::Connection& db) {
    const postgres::Result r = db.run("bucket_counts", {});
    auto buckets = std::make_shared<Buckets>();
    for (int i = 0; i < r.rows(); ++i) {
        buckets->games = r.integer(i, 0);
        buckets->counts.push_back({r.integer(i, 1), r.integer(i, 2), r.integer(i, 3)});
    }
    return buckets;
}

// Ids read at another version than the counts' are kept for later, but
// do not serve this page: the counts are out of date.
std::shared_ptr<const std::vector<int64_t>> PgStorage::idsIn(postgres::Connection& db, int64_t bucket,
                                                             int64_t version) {
    {
        std::lock_guard lock(idsMutex_);
        if (const auto known = ids_.find(bucket); known != ids_.end() && known->second.version == version) {
            return known->second.ids;
        }
    }
    const std::array<std::string, 3> params = {std::to_string(bucket << postgres::BUCKET_SHIFT),
                                               std::to_string((bucket + 1) << postgres::BUCKET_SHIFT),
                                               std::to_string(bucket)};
    const postgres::Result r = db.run("ids_in_bucket", params);
    const int64_t read = r.integer(0, 0);
    auto ids = std::make_shared<std::vector<int64_t>>();
    for (int i = 0; i < r.rows(); ++i) {
        if (!r.isNull(i, 1)) ids->push_back(r.integer(i, 1));
    }
    std::lock_guard lock(idsMutex_);
    const auto known = ids_.find(bucket);
    if (known == ids_.end()) {
        if (ids_.size() >= MAX_BUCKETS_WITH_IDS) ids_.clear();
        ids_.emplace(bucket, VersionedIds{read, ids});
    } else if (known->second.version < read) {
        known->second = {read, ids};
    }
    return read == version ? ids : nullptr;
}

// With the counts in hand a deep page is one round trip. Were games stored
// since they were read, they are read again and the page follows them
// without a further check: under a stream of submits they would never be
// quite current, and the page is then as old as one statement.
std::vector<PlayerEntry> PgStorage::deepPage(postgres::Connection& db, int64_t skip, int count) {
    std::shared_ptr<const Buckets> buckets;
    {
        std::lock_guard lock(bucketsMutex_);
        buckets = buckets_;
    }
    if (buckets) {
        if (Page page = pageFrom(db, *buckets, skip, count)) return std::move(*page);
    }
    return *pageBelow(db, *loadBuckets(db, buckets.get()), skip, count, false);
}

PgStorage::Page PgStorage::pageFrom(postgres::Connection& db, const Buckets& buckets, int64_t skip, int count) {
    const auto [bucket, offset, version] = buckets.locate(skip);
    if (bucket < 0) return pageBelow(db, buckets, skip, count, true);
    const std::shared_ptr<const std::vector<int64_t>> ids = idsIn(db, bucket, version);
    if (!ids) return std::nullopt;
    if (offset >= static_cast<int64_t>(ids->size())) return pageBelow(db, buckets, skip, count, true);  // off: walk
    const std::array<std::string, 3> params = {std::to_string(count), std::to_string((*ids)[static_cast<size_t>(offset)]),
                                               std::to_string(buckets.games)};
    const postgres::Result r = db.run("newest_players_from", params);
    if (r.integer(0, 0) != buckets.games) return std::nullopt;
    return pageRows(r);
}

PgStorage::Page PgStorage::pageBelow(postgres::Connection& db, const Buckets& buckets, int64_t skip, int count,
                                     bool checked) {
    const auto [bucket, offset, version] = buckets.locate(skip);
    const int64_t below = bucket < 0 ? -1 : (bucket + 1) << postgres::BUCKET_SHIFT;
    const std::array<std::string, 4> params = {std::to_string(count), std::to_string(offset), std::to_string(below),
                                               std::to_string(checked ? buckets.games : -1)};
    const postgres::Result r = db.run("newest_players_below", params);
    if (checked && r.integer(0, 0) != buckets.games) return std::nullopt;
    return pageRows(r);
}

std::vector<PlayerEntry> PgStorage::newestPlayers(int64_t skip, int count) {
    if (skip < SHALLOW_SKIP) return shallowPage(skip, count);
    return withConnection([&](postgres::Connection& db) { return deepPage(db, skip, count); },
                          Retry::OnBrokenConnection);
}

// The writes counted before the statement is sent: one that ends while it
// runs makes the page stale for the next call.
std::vector<PlayerEntry> PgStorage::shallowPage(int64_t skip, int count) {
    postgres::RecentPages& recent = recentPages_.get();
    const auto now = postgres::RecentPages::Clock::now();
    const uint64_t writes = writesDone_.load();
    if (const std::vector<PlayerEntry>* page = recent.find(skip, count, writes, now)) return *page;
    std::vector<PlayerEntry> players = withConnection([&](postgres::Connection& db) {
        const std::array<std::string, 2> params = {std::to_string(count), std::to_string(skip)};
        const postgres::Result r = db.run("newest_players", params);
        std::vector<PlayerEntry> rows;
        rows.reserve(static_cast<size_t>(r.rows()));
        for (int i = 0; i < r.rows(); ++i) rows.push_back({r.text(i, 0), r.text(i, 1), r.text(i, 2)});
        return rows;
    }, Retry::OnBrokenConnection);
    recent.keep(skip, count, writes, now, players);
    return players;
}

// The last check answers while it is fresh, or while another check runs,
// but only if it began after every write of this instance that had ended
// when this call came: else it may miss a game already acknowledged, and
// this call checks on its own.
StorageHealth PgStorage::health() {
    const auto now = std::chrono::steady_clock::now();
    const uint64_t writes = writesDone_.load();
    {
        std::lock_guard lock(healthMutex_);
        const bool covers = health_ && healthWrites_ >= writes;
        if (covers && (now - healthAt_ < HEALTH_TTL || checksRunning_ > 0)) return *health_;
        ++checksRunning_;
    }
    const StorageHealth checked = checkHealth();
    std::lock_guard lock(healthMutex_);
    --checksRunning_;
    if (!health_ || writes > healthWrites_ || (writes == healthWrites_ && now > healthAt_)) {
        health_ = checked;
        healthAt_ = now;
        healthWrites_ = writes;
    }
    return checked;
}

StorageHealth PgStorage::checkHealth() {
    try {
        const int64_t games = withConnection([](postgres::Connection& db) {
            return db.run("count_games", {}).integer(0, 0);
        }, Retry::OnBrokenConnection);
        // Reads may work while writes fail (a full disk): then try one that
        // changes nothing, unless the failure was one that only a stored
        // game can show gone.
        if (failing_ && lastingFailure_) return {"postgresql", false, games};
        if (failing_) write([](postgres::Connection& db) { return db.run("probe_write", {}).rows(); });
        return {"postgresql", true, games};
    } catch (const std::exception&) {
        return {"postgresql", false, 0};
    }
}

}  // namespace leaderboard
