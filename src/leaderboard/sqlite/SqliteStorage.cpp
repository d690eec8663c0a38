#include "leaderboard/sqlite/SqliteStorage.hpp"

#include <sys/statvfs.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#include "leaderboard/sqlite/SqliteSchema.hpp"

namespace leaderboard {

namespace {

constexpr uint64_t MIN_FREE_BYTES = 1 << 20;
// The readers keep the ids of this many buckets at most (a KiB each at
// most: 16 MiB, all of them up to eight million players).
constexpr size_t MAX_BUCKETS_WITH_IDS = 16384;
static_assert(sqlite::BUCKET_SHIFT <= 16, "a game id's offset in its bucket fits in 16 bits");

int64_t idAt(int64_t bucket, uint16_t offset) { return (bucket << sqlite::BUCKET_SHIFT) + offset; }

// The writer creates the file; its folder (the data folder) may be new.
// A file that is not there, or empty, becomes a new database: said, so
// that a wrong path or a lost file does not pass for an empty leaderboard.
const std::string& prepared(const std::string& path, const StorageNote& note) {
    const std::filesystem::path parent = std::filesystem::path(path).parent_path();
    std::error_code ec;
    if (!parent.empty()) std::filesystem::create_directories(parent, ec);
    if (ec) throw StorageError("cannot create " + parent.string() + ": " + ec.message());
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (note && ec) note("no database at " + path + ": making a new one");
    else if (note && size == 0) note(path + " is an empty file: making a new database in it");
    return path;
}

}  // namespace

SqliteStorage::Reader::Reader(const std::string& path, int busyTimeoutMs, sqlite::BucketCache& bucketCache)
    : db(path, busyTimeoutMs),
      begin(db.prepare("BEGIN")),
      commit(db.prepare("COMMIT")),
      newest(db.prepare("SELECT user_guid, username, actions FROM newest_games ORDER BY game_id DESC "
                        "LIMIT ?1 OFFSET ?2")),
      newestBelow(db.prepare("SELECT user_guid, username, actions FROM newest_games WHERE game_id < ?3 "
                             "ORDER BY game_id DESC LIMIT ?1 OFFSET ?2")),
      newestFrom(db.prepare("SELECT user_guid, username, actions FROM newest_games WHERE game_id <= ?3 "
                            "ORDER BY game_id DESC LIMIT ?1 OFFSET ?2")),
      // The count's row is the outer loop: when games were stored since,
      // no row of the page is read. As a condition on each row it let a
      // failed check walk every row below the page (14 ms at 700,000).
      newestFromChecked(db.prepare("SELECT g.user_guid, g.username, g.actions "
                                   "FROM statistics AS k CROSS JOIN newest_games AS g "
                                   "WHERE k.id = 1 AND k.players = ?3 AND g.game_id <= ?2 "
                                   "ORDER BY g.game_id DESC LIMIT ?1")),
      idsInBucket(db.prepare("SELECT game_id FROM newest_games WHERE game_id >= ?1 AND game_id < ?2 "
                             "ORDER BY game_id DESC")),
      buckets(db.prepare("SELECT bucket, players, changed_at FROM newest_buckets ORDER BY bucket DESC")),
      games(db.prepare("SELECT players FROM statistics WHERE id = 1")),
      counters(db.prepare("SELECT players, newest_players FROM statistics WHERE id = 1")),
      cache(bucketCache) {
    db.exec("PRAGMA query_only = 1");
    // Pages are read with read calls, not through a mapping of the file:
    // every stored game resets a reader's cache, and reading the pages
    // again through a mapping cost more beside a stream of submits (the
    // figures in bench/README.md).
    db.exec("PRAGMA mmap_size = 0");
}

std::vector<PlayerEntry> SqliteStorage::Reader::rows(sqlite::Statement& query, int64_t skip, int count,
                                                     int64_t below) {
    sqlite::ResetOnExit reset(query);
    query.bind(1, int64_t{count}).bind(2, skip);
    if (below) query.bind(3, below);
    std::vector<PlayerEntry> entries;
    entries.reserve(static_cast<size_t>(count));
    while (query.step()) entries.push_back({query.columnText(0), query.columnText(1), query.columnText(2)});
    return entries;
}

// Another reader may have read them already in a snapshot as new.
void SqliteStorage::Reader::countsAt(int64_t stored) {
    if (counts && counts->games == stored) return;
    if ((counts = cache.countsAt(stored))) return;
    sqlite::ResetOnExit reset(buckets);
    auto read = std::make_shared<sqlite::BucketCounts>();
    read->games = stored;
    int64_t through = 0;
    while (buckets.step()) {
        through += buckets.columnInt(1);
        read->ends.push_back({buckets.columnInt(0), through, buckets.columnInt(2)});
    }
    cache.keepCounts(read);
    counts = std::move(read);
}

// In the reader's snapshot, whose counts gave the bucket's stamp.
std::shared_ptr<const sqlite::BucketIds> SqliteStorage::Reader::idsIn(const sqlite::BucketCounts::Place& place) {
    if (auto known = cache.ids(place.bucket, place.changedAt)) return known;
    sqlite::ResetOnExit reset(idsInBucket);
    const int64_t first = place.bucket << sqlite::BUCKET_SHIFT;
    idsInBucket.bind(1, first).bind(2, (place.bucket + 1) << sqlite::BUCKET_SHIFT);
    auto ids = std::make_shared<sqlite::BucketIds>();
    while (idsInBucket.step()) ids->push_back(static_cast<uint16_t>(idsInBucket.columnInt(0) - first));
    cache.keepIds(place.bucket, place.changedAt, ids);
    return ids;
}

// With the counts and the ids of the page's bucket at hand, a deep page
// is one statement, which reads nothing when games were stored since (or
// the page is empty: then the way below says so).
std::vector<PlayerEntry> SqliteStorage::Reader::rememberedPage(int64_t skip, int count) {
    if (!counts) return {};
    const std::optional<sqlite::BucketCounts::Place> place = counts->locate(skip);
    if (!place) return {};
    const std::shared_ptr<const sqlite::BucketIds> ids = cache.ids(place->bucket, place->changedAt);
    if (!ids || place->skip >= static_cast<int64_t>(ids->size())) return {};
    sqlite::ResetOnExit reset(newestFromChecked);
    newestFromChecked.bind(1, int64_t{count})
        .bind(2, idAt(place->bucket, (*ids)[static_cast<size_t>(place->skip)]))
        .bind(3, counts->games);
    std::vector<PlayerEntry> entries;
    while (newestFromChecked.step()) {
        entries.push_back(
            {newestFromChecked.columnText(0), newestFromChecked.columnText(1), newestFromChecked.columnText(2)});
    }
    return entries;
}

// A deep page starts from the bucket that holds its first row, so it skips
// at most a bucket's worth of rows. Past the last player it is empty,
// found without walking the table.
std::vector<PlayerEntry> SqliteStorage::Reader::deepPage(int64_t skip, int count) {
    if (std::vector<PlayerEntry> page = rememberedPage(skip, count); !page.empty()) return page;
    struct Snapshot {
        Reader& r;
        explicit Snapshot(Reader& reader) : r(reader) {
            sqlite::ResetOnExit reset(r.begin);
            r.begin.step();
        }
        ~Snapshot() {
            try {
                sqlite::ResetOnExit reset(r.commit);
                r.commit.step();
            } catch (const StorageError&) {
                r.db.rollbackQuietly();
            }
        }
    } snapshot(*this);
    int64_t stored = 0;
    int64_t players = 0;
    {
        sqlite::ResetOnExit reset(counters);
        if (!counters.step()) throw StorageError("sqlite: the statistics row is missing");
        stored = counters.columnInt(0);
        players = counters.columnInt(1);
    }
    if (skip >= players) return {};
    countsAt(stored);
    const std::optional<sqlite::BucketCounts::Place> place = counts->locate(skip);
    if (!place) return {};
    const std::shared_ptr<const sqlite::BucketIds> ids = idsIn(*place);
    if (place->skip < static_cast<int64_t>(ids->size()))
        return rows(newestFrom, 0, count, idAt(place->bucket, (*ids)[static_cast<size_t>(place->skip)]));
    // The counts are off: walk.
    return rows(newestBelow, place->skip, count, (place->bucket + 1) << sqlite::BUCKET_SHIFT);
}

SqliteStorage::SqliteStorage(const std::string& path, const Settings& settings, const StorageNote& note)
    : path_(path),
      writer_(prepared(path, note), settings, note),
      buckets_(MAX_BUCKETS_WITH_IDS),
      readers_([this, path, timeout = settings.busyTimeoutMs] {
          return std::make_unique<Reader>(path, timeout, buckets_);
      }) {}

// Reads may work while writes fail. After a write failed on the disk (full,
// or an I/O error), a write that changes nothing tells whether it was more
// than a passing fault; as it may fit in room the failed one left in the
// log, a nearly full disk counts as failing too. Other failures (a
// constraint, a damaged file) only a stored game can clear.
bool SqliteStorage::writable() {
    struct statvfs disk {};
    const std::string folder = std::filesystem::path(path_).parent_path().string();
    const bool room = statvfs(folder.empty() ? "." : folder.c_str(), &disk) != 0 ||
                      static_cast<uint64_t>(disk.f_bavail) * disk.f_frsize >= MIN_FREE_BYTES;
    return room && writer_.probe();
}

Statistics SqliteStorage::store(const Submission& game) { return writer_.store(game); }

void SqliteStorage::storeLater(const Submission& game, Stored done) { writer_.storeLater(game, std::move(done)); }

// The first bucket's worth of rows is as cheap to skip as to look up.
// A failed SQLite read leaves the connection usable.
std::vector<PlayerEntry> SqliteStorage::newestPlayers(int64_t skip, int count) {
    Reader& r = readers_.get();
    if (skip >= (int64_t{1} << sqlite::BUCKET_SHIFT)) return r.deepPage(skip, count);
    return r.rows(r.newest, skip, count, 0);
}

StorageHealth SqliteStorage::health() {
    try {
        Reader& r = readers_.get();
        const int64_t games = [&] {
            sqlite::ResetOnExit reset(r.games);
            if (!r.games.step()) throw StorageError("sqlite: the statistics row is missing");
            return r.games.columnInt(0);
        }();
        const bool ok = !writer_.failing() || (writer_.failureMayPass() && writable());
        return {"sqlite", ok, games};
    } catch (const std::exception&) {
        return {"sqlite", false, 0};
    }
}

}  // namespace leaderboard
